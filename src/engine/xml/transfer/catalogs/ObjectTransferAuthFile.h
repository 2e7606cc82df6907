#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of the files authorised to use this one.
class ObjectTransferAuthFile : public ObjectTransferCatalogBase {
public:
    ObjectTransferAuthFile() : ObjectTransferCatalogBase(kObjectTransferType_AuthFile) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_FileAuthCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;
};

}  // namespace Zelto
