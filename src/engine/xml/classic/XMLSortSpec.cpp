/*
 * Writes a sort order as a list element with three on/off attributes and one child for each entry,
 * in the order of the specification. GenerateSort builds the list and passes the entries to
 * AppendEntry, which takes the type word from GetSortType and then adds the fields, the value list
 * and the language.
 */
#include "engine/xml/classic/XMLSortSpec.h"

#include "basekit/locale/Locale.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLValueList.h"

namespace Zelto {
namespace {

bool IsPredefined(const DBSortSpec::Entry& entry) { return entry.order == DBSortSpec::Entry::SortOrder::kPredefined; }

void AppendEntry(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* list, const DBFileUser& file,
                 const DBSortSpec::Entry& entry, bool tableIds) {
    TF_XML_Result* node = results->AppendChild(kTFXML_Sort, {}, list);
    results->SetAttribute(sTypeAttr, XMLSortSpec::GetSortType(entry), node);
    const auto appendField = [&](XMLWord role, const DBFieldSpec& field) {
        TF_XML_Result* holder = results->AppendChild(role, {}, node);
        // The holder is already appended here, so a predefined order without a field still has its
        // primary field element, left empty.
        if (IsPredefined(entry) && field.IsEmpty()) return;
        XMLField(results, DBField(file, field))
            .GetNode(holder, DBTableAlias(file, field.GetTableKey()), false, 1, true, tableIds);
    };
    appendField(sPrimaryFieldElem, entry.field);
    if (!entry.summaryField.IsEmpty()) appendField(sSummaryFieldElem, entry.summaryField);
    if (entry.HasValueList()) XMLValueList(results, DBValueList(file, entry.valueList)).GetNode(node, true);
    // A language is written only if one is set and the primary field is not a container.
    if (entry.language != LocaleType::kNone && DBField(file, entry.field).GetDataType() != DBDataType::kContainer) {
        results->SetAttribute(sSortLanguageAttr, Locale::GetNonLocalizedName(entry.language),
                              results->AppendChild(sOverrideLanguageElem, {}, node));
    }
}

}  // namespace

// The order of the tests decides: predefined wins over a value list, and a value list wins over
// the direction. A descending entry with a value list is therefore written as custom.
XMLWord XMLSortSpec::GetSortType(const DBSortSpec::Entry& entry) {
    if (IsPredefined(entry)) return sPredefinedVal;
    if (entry.HasValueList()) return sCustomVal;
    return entry.IsDescending() ? sDescendingVal : sAscendingVal;
}

TF_XML_Result* XMLSortSpec::GenerateSort(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                                         const DBFileUser& file, const DBSortSpec& sort, bool inEffect, bool tableIds) {
    TF_XML_Result* list = results->AppendChild(sSortList, {}, parent, nullptr, true);
    // An order in effect but without entries is marked off. The entries below do not depend on
    // `inEffect`.
    results->SetAttribute(sValueAttr, GetStateValue(inEffect && !sort.empty()), list);
    results->SetAttribute(kTFXML_Maintain, GetStateValue(sort.GetMaintain()), list);
    results->SetAttribute(kTFXML_BlanksLast, GetStateValue(sort.GetBlanksLast()), list);
    for (const DBSortSpec::Entry& entry : sort) AppendEntry(results, list, file, entry, tableIds);
    return list;
}

}  // namespace Zelto
