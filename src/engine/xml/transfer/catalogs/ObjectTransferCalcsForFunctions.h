#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of the calculations of custom functions.
class ObjectTransferCalcsForFunctions : public ObjectTransferCatalogBase {
public:
    ObjectTransferCalcsForFunctions() : ObjectTransferCatalogBase(kObjectTransferType_CalcsForFunctions) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_CalcsForCustomFunctions_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;
};

}  // namespace Zelto
