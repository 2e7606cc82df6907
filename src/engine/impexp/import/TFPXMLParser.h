#pragma once

#include "basekit/io/UniversalPath.h"
#include "datacore/store/DBError.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/impexp/import/TFSaxHandler.h"

namespace Zelto {

/// Reads a TFPXMLRESULT document: once whole, to check it and count, and then a node at a time. It also fetches and
/// transforms documents, into temporary files that go with it. The details of a failure are left in the state.
class TFPXMLParser {
public:
    explicit TFPXMLParser(XMLParseState& state);
    TFPXMLParser(const TFPXMLParser&) = delete;
    TFPXMLParser& operator=(const TFPXMLParser&) = delete;
    ~TFPXMLParser();

    Error DownloadURLToFile(const unistring& url, const unistring& extension, bool checkCertificates,
                            UniversalPath& file);
    /// Replaces `document` by the result of the stylesheet, a path or a URL. kXSLTransformFailed; or why the
    /// stylesheet, or what it imports or includes, could not be fetched, where its answer was past its bound or its
    /// server's certificate was refused.
    DBError ApplyTransformation(UniversalPath& document, const unistring& stylesheet);
    /// Makes the document the one to walk. When it is ill-formed, kXMLParseFailed; or kImportXMLUnreadable for the
    /// result of a transformation.
    Error ValidationPass(const UniversalPath& document);

    int64_t GetFieldCount() const { return mHandler.GetFieldCount(); }
    int64_t GetRecordCount() const { return mHandler.GetRowCount(); }
    /// Whether the document names a stylesheet, which is never applied for that.
    bool GetApplyStyleSheet() const { return mHandler.HasStylesheetInstruction(); }

    /// The next read starts from the top.
    void Restart();
    bool GetNextFieldDef(unistring& name, DBDataType& type, int16_t& repetitions);
    /// Goes to the next row.
    bool StartRecordData();
    /// The texts of the row's next column, one for each DATA and at least one, valid until the next read; null when
    /// the row has no more.
    const std::vector<unistring>* GetNextColumn();
    /// What the document's DATABASE declares of its dates and times, once the walk has passed it; empty otherwise.
    const unistring& GetDateFormat() const { return mHandler.GetDateFormat(); }
    const unistring& GetTimeFormat() const { return mHandler.GetTimeFormat(); }
    /// Why a walk has stopped before the end of the document.
    const Error& GetWalkError() const { return mWalkError; }

private:
    using Event = TFSaxHandler::Event;

    /// kNone at the end of the document, and after a failure.
    Event NextEvent();
    Error GetParseError() const { return mTransformed ? Error::kImportXMLUnreadable : Error::kXMLParseFailed; }
    const UniversalPath& MakeTemporaryFile(const unistring& extension);

    XMLParseState& mState;
    TFSaxHandler mHandler;
    TF_XML mToolkit;
    RefCountedObjPtr<TF_XML_Parser> mParser;
    UniversalPathList mTemporaryFiles;
    UniversalPath mDocument;
    bool mTransformed = false;
    bool mWalkOpen = false;
    bool mWalkEnded = false;
    bool mInRow = false;
    Error mWalkError;
};

}  // namespace Zelto
