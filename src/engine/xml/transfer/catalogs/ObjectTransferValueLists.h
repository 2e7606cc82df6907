#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of value lists.
class ObjectTransferValueLists : public ObjectTransferCatalogBase {
public:
    ObjectTransferValueLists() : ObjectTransferCatalogBase(kObjectTransferType_ValueLists) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_ValueListCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;

protected:
    explicit ObjectTransferValueLists(uint16_t type) : ObjectTransferCatalogBase(type) {}
};

}  // namespace Zelto
