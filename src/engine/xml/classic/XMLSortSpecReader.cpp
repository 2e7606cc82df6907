/*
 * Rebuilds a sort order from its list element. GetSortSpec reads the options and passes each sort
 * child to GetSortEntry, which gathers the parts in a local entry and adds it only once it is
 * known to be usable. The name-based reader supplies the steps that turn names into field and
 * value list keys through the file's catalogs. Unknown elements are logged and skipped.
 */
#include "engine/xml/classic/XMLSortSpecReader.h"

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/xml/classic/Vocabulary.h"

#include <algorithm>

namespace Zelto {

void XMLSortSpecReader::GetSortSpec(const TF_XML_Result* sortList, DBSortSpec& sort) {
    sort.SetFlags(0);
    // The two tests differ on purpose in their fallback: a word that is neither on nor off leaves
    // maintain on and blanks last off.
    sort.SetMaintain(mResults->GetAttribute(kTFXML_Maintain, sortList) != sOffVal);
    sort.SetBlanksLast(mResults->GetAttribute(kTFXML_BlanksLast, sortList) == sOnVal);
    for (const TF_XML_Result* child = mResults->GetFirstChild(sortList); child; child = child->next) {
        if (child->name == kTFXML_Sort) {
            GetSortEntry(sort, child);
        } else {
            LogError(sortList->name, Error::kInvalidName, child->name);
        }
    }
}

void XMLSortSpecReader::GetSortEntry(DBSortSpec& sort, const TF_XML_Result* node) {
    DBSortSpec::Entry entry;
    GetSortOrder(node, entry.order);
    bool hasField = false;
    for (const TF_XML_Result* child = node->FirstChild(); child; child = child->next) {
        if (child->name == sPrimaryFieldElem) {
            hasField = GetSortEntryFieldSpec(child, entry.field);
            // An unusable primary field ends the reading, so the children after it are neither
            // read nor logged.
            if (!hasField) break;
        } else if (child->name == sSummaryFieldElem) {
            // The results of this step and the two below are ignored, since these parts are
            // optional and the entry remains valid without them.
            GetSortEntryFieldSpec(child, entry.summaryField);
        } else if (child->name == sValueListElem) {
            GetSortEntryValueListKey(child, entry.valueList);
        } else if (child->name == sOverrideLanguageElem) {
            GetSortEntryLocaleOverride(child, entry.language);
        } else {
            LogError(node->name, Error::kInvalidName, child->name);
        }
    }
    // Without a field, an entry survives only as a predefined order, and only when the reader was
    // given such an order. The entry is then built anew on the reader's occurrence with a null
    // field key, which drops a summary field, value list or language read before.
    if (!hasField) {
        if (entry.order != SortOrder::kPredefined || !mPredefinedOrder) return;
        entry = DBSortSpec::Entry({mOccurrence, KNull}, SortOrder::kPredefined);
        entry.values = mPredefinedOrder->GetAsView();
    }
    sort.AddEntry(std::move(entry));
}

// A missing type returns false and leaves `order` as it was. An unknown word is logged but still
// returns true, with the value list order as the fallback.
bool XMLSortSpecReader::GetSortOrder(const TF_XML_Result* entry, SortOrder& order) {
    using Name = std::pair<XMLWord, SortOrder>;
    static constexpr Name kOrders[] = {{sAscendingVal, SortOrder::kAscending},
                                       {sDescendingVal, SortOrder::kDescending},
                                       {sCustomVal, SortOrder::kByValueList},
                                       {sPredefinedVal, SortOrder::kPredefined}};
    const TF_XML_Result* type = mResults->FindAttribute(sTypeAttr, entry);
    if (!type) {
        LogError(entry->name, Error::kDataMissing, sTypeAttr);
        return false;
    }
    const Name* known = std::ranges::find(kOrders, type->value.view(), &Name::first);
    if (known == std::end(kOrders)) LogError(sTypeAttr, Error::kInvalidName, type->value);
    order = known == std::end(kOrders) ? SortOrder::kByValueList : known->second;
    return true;
}

bool XMLSortSpecReader::GetSortEntryLocaleOverride(const TF_XML_Result* node, LocaleType& language) {
    const TF_XML_Result* name = mResults->FindAttribute(sSortLanguageAttr, node);
    if (!name) {
        LogError(node->name, Error::kDataMissing, sSortLanguageAttr);
        return false;
    }
    const LocaleType named = Locale::GetTypeFromNonLocalizedName(name->value);
    // An unknown name leaves `language` untouched, so the entry keeps the value it had.
    if (named == LocaleType::kNone) return false;
    language = named;
    return true;
}

// Returns the first field child and passes over other elements without logging them; null when
// there is none.
const TF_XML_Result* XMLSortSpecReader::FindFieldElement(const TF_XML_Result* node) {
    const TF_XML_Result* child = node->FirstChild();
    while (child && child->name != sFieldElem) child = child->next;
    return child;
}

// True means that a field element was present; the outcome of the name lookups is not part of the
// answer.
bool XMLNameBasedSortSpecReader::GetSortEntryFieldSpec(const TF_XML_Result* node, DBFieldSpec& field) {
    const TF_XML_Result* element = FindFieldElement(node);
    if (!element) return false;
    // The table comes first because the field name is looked up in that table's own catalog.
    const HBAbstractKey table =
        mFile.GetTableAliasCatalog().GetKeyByName(mResults->GetAttribute(sTableAliasAttr, element));
    field.Set(table, mFile.GetFieldCatalog(table).GetKeyByName(mResults->GetAttribute(sNameAttr, element)));
    return true;
}

bool XMLNameBasedSortSpecReader::GetSortEntryValueListKey(const TF_XML_Result* node, HBAbstractKey& valueList) {
    return mFile.GetValueListCatalog().GetKeyByName(mResults->GetAttribute(sNameAttr, node), valueList);
}

}  // namespace Zelto
