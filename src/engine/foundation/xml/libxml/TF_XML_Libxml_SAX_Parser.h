#pragma once

#include "engine/foundation/xml/libxml/EntityBudget.h"
#include "engine/foundation/xml/libxml/LibxmlFile.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_Parser.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_SAX_Handler.h"

namespace Zelto {

/// The event parser: reports a document to a handler, in one call or a stretch at a time, and builds no tree.
class TF_XML_Libxml_SAX_Parser final : public TF_XML_Libxml_Parser {
public:
    explicit TF_XML_Libxml_SAX_Parser(TF_XML* owner) : TF_XML_Libxml_Parser(owner, kSAX) {}

    Error Initialize(const RefCountedObjPtr<TF_XML_Settings>& settings) override;
    void Shutdown() override;
    /// True only once `Parse` has run.
    bool IsValid() const override { return mInitialised && mContext; }

    void SetSAXHandler(TF_XML_SAX_Handler* handler) override;
    Error Parse(const Input& input, const RefCountedObjPtr<TF_XML_Errors>& errors) override;
    /// Lets a handler end a running `Parse`.
    void StopParse();

    /// A pull parse by stretches is pushed the document a few kilobytes at a time, so that nothing that the handler is
    /// not told of, such as a long run of comments, piles up in memory; another reads libxml2's nodes, which keep
    /// such a run until the next element.
    bool ParseFirst(const Input& input) override;
    /// Reports one node, or the events of the next few kilobytes of a document that is pushed.
    bool ParseNext() override;
    void ParseReset() override;

    Error ParseElements(const Input& input, const RefCountedObjPtr<TF_XML_Results>& tree,
                        ElementStream& stream) override;

private:
    /// Reads node by node, with libxml2's nodes of each element that is built whole.
    Error ParseElementsByNode(const Source& source, const RefCountedObjPtr<TF_XML_Results>& tree,
                              ElementStream& stream) const;
    static void OnStreamMessage(void* failed, xmlError* error);

    /// The pull parse by nodes.
    bool OpenReader(const Source& source);
    bool ReadNode();
    bool ReportNode();
    bool ReportElement();
    /// Ends a pull parse at an entity that the document uses, and tells the handler which.
    bool FailOnEntity(const char* name);
    static void OnReaderMessage(void* parser, xmlError* error);
    /// The pull parse by stretches.
    bool OpenPush(const Source& source);
    bool PushStretch();
    /// The next bytes of the source into `chunk`: how many, 0 at its end and -1 when it cannot be read.
    int ReadPushedBytes(char* chunk, int size);
    /// Ends a pull parse whose file failed, which libxml2 would take for one that ends, and tells the handler why.
    bool FailRead(const LibxmlFile::Watch& files);

    TF_XML_SAX_Handler* mHandler = nullptr;
    TF_XML_Libxml_SAX_Handler mBridge;
    LibxmlContext mContext;

    Input mPullInput;  ///< Holds the bytes that the pull parse reads, so it comes first.
    bool mLongTexts =
        false;  ///< Whether the pull parse takes texts of any length, bounding the depth of elements itself.
    LibxmlReader mReader;
    EntityBudget mEntityBudget;
    LibxmlInputBuffer mPushFile;
    std::string_view mPushBytes;  ///< The rest of a buffer source.
    TF_XML_Libxml_SAX_Handler mPushBridge;
    LibxmlEventContext mPushContext;
    bool mPushedAny = false;
};

}  // namespace Zelto
