#pragma once

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBAuthFile;
class DBAuthFileCatalog;

/// The transfer of the files authorised to use this one, and of the tokens by which this file proves itself: one
/// "Authorization" element each, with its proof in hexadecimal. The file's authorisation of itself is read only when a
/// template is made into a file. A patch's replace rewrites an entry in place.
class ObjectTransferAuthFile : public ObjectTransferMemberBase {
public:
    ObjectTransferAuthFile();
    ~ObjectTransferAuthFile() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_FileAuthCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    /// Rewrites the entry on replacement key B from an "Authorization" element.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;

private:
    Error ObtainNewMember(TF_XML_Results& xml, const TF_XML_Result* element, DBAuthFile& member);
};

}  // namespace Zelto
