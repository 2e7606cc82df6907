#include "engine/xml/transfer/catalogs/ObjectTransferRelationships.h"

#include <array>

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

namespace {

struct SortOrderName {
    uint16_t order;
    XMLEngineWord name;
};

constexpr std::array kSortOrderNames = {
    SortOrderName{0, kXMLEngine_Ascending_Value},
    SortOrderName{1, kXMLEngine_Descending_Value},
    SortOrderName{2, kXMLEngine_Custom_Value},
    SortOrderName{4, kXMLEngine_Custom_Value},
};

}  // namespace

uint16_t ObjectTransferRelationships::GetSortOrder(const unistring& name) {
    for (const SortOrderName& entry : kSortOrderNames) {
        if (name.CaseInsensitiveEqual(entry.name)) return entry.order;
    }
    return 0;
}

unistring ObjectTransferRelationships::GetSortOrderValue(uint16_t order) {
    for (const SortOrderName& entry : kSortOrderNames) {
        if (entry.order == order) return unistring(entry.name);
    }
    return unistring(kXMLEngine_Unknown_Value);
}

bool ObjectTransferRelationships::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of relationships.
    TransferNotBuilt("ObjectTransferRelationships::CallSerializeToXML");
}

bool ObjectTransferRelationships::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of relationships.
    TransferNotBuilt("ObjectTransferRelationships::CallDeserializeFromXML");
}

Error ObjectTransferRelationships::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of relationships.
    TransferNotBuilt("ObjectTransferRelationships::Replace");
}

}  // namespace Zelto
