#pragma once

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBFileRefCatalog;
class DBFileReference;

/// The transfer of external data sources: one "ExternalDataSource" element per source under
/// "ExternalDataSourceCatalog", with the paths of another database file, or the DSN, filter and sign-in of an ODBC
/// source, or the organisation of a studio source. An ODBC password travels scrambled, never as its text; a studio
/// source's static token never travels. Sources travel without owner id.
class ObjectTransferExternalDataSources : public ObjectTransferMemberBase {
public:
    ObjectTransferExternalDataSources();
    ~ObjectTransferExternalDataSources() override;

    /// The document form of an ODBC password: Base64 of the scrambled UTF-8 text.
    static unistring EncodePassword(const unistring& password);
    /// The reverse; the empty text for one that is no such form.
    static unistring DecodePassword(const unistring& encoded);
    /// Token information as the document carries it: without the member "StaticToken" and what follows it.
    static unistring WithoutStaticToken(const unistring& information);

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_ExternalDataSourceCatalog_Tag); }
    /// Writes the source of the catalog member key. False in every case: callers do not look at it.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Reads one source, opening the catalog when it is not open (and committing it afterwards). False only without
    /// an element.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Rewrites the source of replacement key B.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;

    /// The child of the source's kind; nothing for a source that does not exist or of no known kind.
    void XMLSerialize_ExternalReference(TF_XML_Results& xml, TF_XML_Result* element, const DBFileReference& reference,
                                        std::u16string_view kind);
    /// Reads that child by the element's "type"; a studio source's settings are not read.
    void XMLDeserialize_ExternalReference(TF_XML_Results& xml, const TF_XML_Result* element,
                                          DBFileReference& reference);

private:
    void ReadMember(TF_XML_Results& xml, TF_XML_Result* element, DBFileRefCatalog& catalog);
    void SerializeODBC(TF_XML_Results& xml, TF_XML_Result* element, const DBFileReference& reference);
    void DeserializeODBC(TF_XML_Results& xml, const TF_XML_Result* element, DBFileReference& reference);
};

}  // namespace Zelto
