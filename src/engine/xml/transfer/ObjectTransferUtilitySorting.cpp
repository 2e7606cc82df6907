// Sort specifications, the order in which a catalog lists its members, and a catalog's custom order, in transfer
// documents.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include <algorithm>
#include <memory>

#include "basekit/text/Unicode.h"
#include "datacore/catalog/DBCatalog.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferRelationships.h"
#include "strings/storage.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using Entry = DBSortSpec::Entry;
using SortOrder = Entry::SortOrder;

/// The order numbers of the document: an entry's direction bit, and the value-list order.
constexpr uint32_t kAscendingOrder = 0;
constexpr uint32_t kDescendingOrder = 1;
constexpr uint32_t kCustomOrder = 2;
/// What a catalog lists its members in when the document does not say.
constexpr uint32_t kDefaultOrdering = 1;

std::u16string_view TrueOrFalse(bool value) { return value ? kXMLEngine_True_Value : kXMLEngine_False_Value; }

/// A field of a sort entry, in an element of its own.
void EmbedSortField(IObjectTransfer* transfer, TF_XML_Results& xml, Node* sort, std::u16string_view tag,
                    const DBFieldSpec& field, const DBFileUser& file) {
    if (field.IsEmpty()) return;
    ObjectTransferUtility::EmbedFieldReference(transfer, xml, xml.AddChild(tag, {}, sort), field, file, true, false);
}

bool RenumbersMembers(uint32_t mode) {
    return mode == ObjectTransferProcessingMode::kAddonInstall || mode == ObjectTransferProcessingMode::kAddonUpdate;
}

}  // namespace

Node* ObjectTransferUtility::EmbedSortSpecification(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                    const DBSortSpec& sort, const DBFileUser& file) {
    if (!element) return nullptr;
    Node* specification = xml.AddChild(kXMLEngine_SortSpecification_Tag, {}, element);
    if (!specification) return nullptr;
    xml.SetAttribute(kXMLEngine_maintain_Attribute, TrueOrFalse(sort.GetMaintain()), specification);
    xml.SetAttribute(kXMLEngine_blanksLast_Attribute, TrueOrFalse(sort.GetBlanksLast()), specification);
    xml.SetAttribute(kXMLEngine_value_Attribute, TrueOrFalse(!sort.empty()), specification);
    if (sort.empty()) return specification;

    Node* list = xml.AddChild(kXMLEngine_SortList_Tag, {}, specification);
    // Each entry goes first, so the last is written first.
    for (auto entry = sort.GetEntries().rbegin(); entry != sort.GetEntries().rend(); ++entry) {
        Node* node = xml.AddChild(kXMLEngine_Sort_Tag, {}, list);
        const uint32_t order =
            entry->HasValueList() ? kCustomOrder : (entry->IsDescending() ? kDescendingOrder : kAscendingOrder);
        xml.SetAttribute(kXMLEngine_type_Attribute, ObjectTransferRelationships::GetSortOrderValue(order), node);
        EmbedLanguageReference(transfer, xml, node, entry->language);
        if (entry->HasValueList())
            EmbedValueListReference(transfer, xml, node, &entry->valueList, file.GetValueListCatalog());
        EmbedSortField(transfer, xml, node, kXMLEngine_SummaryField_Tag, entry->summaryField, file);
        EmbedSortField(transfer, xml, node, kXMLEngine_PrimaryField_Tag, entry->field, file);
    }
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(static_cast<int32_t>(sort.size())), list);
    return specification;
}

DBSortSpec ObjectTransferUtility::ExtractSortSpecification(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                           Node* element, const HBAbstractKey& occurrence,
                                                           const DBFileUser& file, const unistring& ownerID,
                                                           Unresolved unresolved) {
    DBSortSpec sort;
    const Node* specification = element ? xml.GetNextChildByName(kXMLEngine_SortSpecification_Tag, element) : nullptr;
    if (!specification) return sort;
    sort.SetMaintain(IsTrue(xml, specification, kXMLEngine_maintain_Attribute));
    sort.SetBlanksLast(IsTrue(xml, specification, kXMLEngine_blanksLast_Attribute));
    if (!IsTrue(xml, specification, kXMLEngine_value_Attribute)) return sort;

    const Node* list = xml.GetNextChildByName(kXMLEngine_SortList_Tag, specification);
    // Every entry that stands in the list is read, whatever its count says.
    if (!list) return sort;
    DBFieldCatalog& fields = file.GetFieldCatalog(occurrence);
    const auto name = [&](std::u16string_view tag, const Node* parent, const HBAbstractKey& found) {
        if (unresolved != Unresolved::kNamed) return;
        NameUnresolvedReference(xml, xml.GetNextChildByName(tag, parent), found != KNull && found != KUnknown);
    };
    for (Node* node = xml.GetNextChildByName(kXMLEngine_Sort_Tag, list); node;
         node = xml.GetNextChildByName(kXMLEngine_Sort_Tag, list, node)) {
        Entry entry;
        entry.valueList = ExtractValueListReference(transfer, xml, node, file.GetValueListCatalog());
        name(kXMLEngine_ValueListReference_Tag, node, entry.valueList);
        entry.language = ExtractLanguageReference(transfer, xml, node);
        for (Node* child = xml.GetFirstChild(node); child; child = child->next) {
            if (child->name.CaseInsensitiveEqual(kXMLEngine_PrimaryField_Tag)) {
                entry.SetFieldSpec(ExtractFieldReference(transfer, xml, child, fields, ownerID));
                name(kXMLEngine_FieldReference_Tag, child, entry.GetFieldSpec().GetFieldKey());
            } else if (child->name.CaseInsensitiveEqual(kXMLEngine_SummaryField_Tag)) {
                entry.summaryField = ExtractFieldReference(transfer, xml, child, fields, ownerID);
                name(kXMLEngine_FieldReference_Tag, child, entry.summaryField.GetFieldKey());
            }
        }
        switch (ObjectTransferRelationships::GetSortOrder(xml.GetAttribute(kXMLEngine_type_Attribute, node))) {
            case kDescendingOrder: entry.order = SortOrder::kDescending; break;
            case kCustomOrder:
                // The value list orders the records only when the entry says so.
                if (entry.HasValueList()) entry.order = SortOrder::kByValueList;
                break;
            default: entry.order = SortOrder::kAscending; break;
        }
        sort.AddEntry(std::move(entry));
    }
    return sort;
}

Node* ObjectTransferUtility::EmbedSortOrder(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                            DBCatalog& catalog) {
    if (!element || !transfer) return nullptr;
    uint32_t ordering;
    // The order of fields is a preference of the file, not the catalog's own.
    if (catalog.GetCatalogName() == Localized(StringId::kCatalogOfFields)) {
        ordering = catalog.GetFileUser().GetPreferences().fieldOrdering;
    } else {
        DBCatalog::OrderingID id;
        bool ascending;
        catalog.GetDefaultOrdering(id, ascending);
        ordering = static_cast<uint32_t>(id);
    }
    return xml.AddChild(kXMLEngine_SortOrder_Tag, unistring::NumToString(ordering), element);
}

uint32_t ObjectTransferUtility::ExtractSortOrder(IObjectTransfer*, TF_XML_Results& xml, Node* element, DBCatalog&) {
    const Node* order = element ? xml.GetNextChildByName(kXMLEngine_SortOrder_Tag, element) : nullptr;
    const unistring text = order ? xml.GetNodeValueWithoutCDATAIfPresent(order) : unistring();
    if (text.empty()) return kDefaultOrdering;
    return static_cast<uint32_t>(text.StringToNum());
}

Node* ObjectTransferUtility::EmbedCustomList(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                             DBCatalog& catalog) {
    if (!element || !transfer) return nullptr;
    Node* list = xml.AddChild(kXMLEngine_CustomOrderList_Tag, {}, element);
    std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(DBCatalog::OrderingID::kCustom);
    if (!members) return list;
    while (members->Next()) {
        unistring key;
        DBKeyToUnistring(members->GetCurrentKey(), key);
        xml.AppendChild(kXMLEngine_key_Attribute, key, list);
    }
    return list;
}

std::vector<HBAbstractKey> ObjectTransferUtility::ExtractCustomList(IObjectTransfer*, TF_XML_Results& xml,
                                                                    Node* element, DBCatalog&) {
    std::vector<HBAbstractKey> keys;
    const Node* list = element ? xml.GetNextChildByName(kXMLEngine_CustomOrderList_Tag, element) : nullptr;
    for (const Node* child = xml.GetFirstChild(list); child; child = child->next) {
        if (!child->name.CaseInsensitiveEqual(kXMLEngine_key_Attribute)) continue;
        keys.push_back(
            HBAbstractKey::FromSerial(Unicode::StringToNumber(xml.GetNodeValueWithoutCDATAIfPresent(child))));
    }
    return keys;
}

std::vector<HBAbstractKey> ObjectTransferUtility::GetCustomListForNewFile(const std::vector<HBAbstractKey>& keys,
                                                                          uint32_t mode, const HBAbstractKey& baseKey,
                                                                          const HBAbstractKey& keyAfter) {
    if (keys.empty() || !RenumbersMembers(mode)) return keys;
    // The members are made anew in ascending order of their keys, each right after the one before.
    std::vector<HBAbstractKey> sorted = keys;
    std::ranges::sort(sorted);
    const uint64_t start = keyAfter != KBegin ? keyAfter.GetSerialKeyValue() : baseKey.GetSerialKeyValue();
    std::vector<HBAbstractKey> renumbered;
    renumbered.reserve(keys.size());
    for (const HBAbstractKey& key : keys) {
        const auto rank = static_cast<uint64_t>(std::ranges::lower_bound(sorted, key) - sorted.begin());
        renumbered.push_back(HBAbstractKey::FromSerial(start + rank + 1));
    }
    return renumbered;
}

}  // namespace Zelto
