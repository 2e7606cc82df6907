#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of custom menu sets.
class ObjectTransferMenuSets : public ObjectTransferCatalogBase {
public:
    ObjectTransferMenuSets() : ObjectTransferCatalogBase(kObjectTransferType_MenuSets) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_CustomMenuSetCatalog_Tag); }
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;
};

}  // namespace Zelto
