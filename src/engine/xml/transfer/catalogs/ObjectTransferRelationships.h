#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of relationships.
class ObjectTransferRelationships : public ObjectTransferCatalogBase {
public:
    ObjectTransferRelationships() : ObjectTransferCatalogBase(kObjectTransferType_Relationships) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_RelationshipCatalog_Tag); }
    /// The sort order of a relationship side by its name, ignoring case: 0 ascending, 1 descending, 2 custom;
    /// 0 for any other text.
    static uint16_t GetSortOrder(const unistring& name);
    /// The name of a sort order: 2 and 4 are both custom; "Unknown" for any other number.
    static unistring GetSortOrderValue(uint16_t order);
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
};

}  // namespace Zelto
