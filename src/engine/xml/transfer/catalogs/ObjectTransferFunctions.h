#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of custom functions.
class ObjectTransferFunctions : public ObjectTransferCatalogBase {
public:
    ObjectTransferFunctions() : ObjectTransferCatalogBase(kObjectTransferType_Functions) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_CustomFunctionsCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;
};

}  // namespace Zelto
