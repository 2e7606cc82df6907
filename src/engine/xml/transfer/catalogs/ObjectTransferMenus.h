#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of custom menus.
class ObjectTransferMenus : public ObjectTransferCatalogBase {
public:
    ObjectTransferMenus() : ObjectTransferCatalogBase(kObjectTransferType_Menus) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_CustomMenuCatalog_Tag); }
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    Error PrecreateCatalogMember(HBAbstractKey& key) override;
};

}  // namespace Zelto
