/*
 * Splits typed text into terms and finds the records of one table that hold each term in at least
 * one of the added fields. ParseString has to fill the terms before Run, which otherwise ends with
 * kFindCriteriaEmpty. Run gives each term a find of its own and hands the records found to the
 * next one, so the result shrinks term by term.
 */
#include "datacore/records/find/DBQuickFind.h"

#include <algorithm>

#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/find/DBFind.h"
#include "datacore/records/find/DBFindCriterion.h"
#include "datacore/records/find/TableSearch.h"
#include "datacore/records/table/DBTableMgr.h"
#include "datacore/records/table/RelationGraph.h"

namespace Zelto {
namespace {

/// The criterion that looks for a term in a field; empty when the field cannot hold it.
unistring MakeCriterion(const unistring& term, DBDataType type, const Locale& from, const Locale& to) {
    if (type == DBDataType::kContainer) return {};
    if (DBMetaTree::IsQuantity(type)) {
        DBData value;
        value.SetAsText(term, from, type);
        // Digits can be picked out of any word, and a bare number be read as an hour.
        const FixPt::State state = FixPt(term, from).GetState();
        const bool isNumber = state == FixPt::State::kValid;
        // The two flags must differ: a number field takes only a valid number, a date or time
        // field anything but one. So "12" is looked for in number fields and passed over for date
        // fields.
        if (!value.IsValid() || isNumber == IsDateOrTimeType(type)) return {};
        return DBFindCriterion::Translate(term, type, from, to);
    }
    unistring literal;
    for (const char16_t unit : term) literal.append(1, u'\\').push_back(unit);
    return literal;
}

}  // namespace

void DBQuickFind::AddFieldSpec(const DBFieldSpec& field) {
    const auto isSame = [&](const DBFieldSpec& other) { return other.IsSameField(field); };
    if (std::ranges::none_of(mFields, isSame)) mFields.push_back(field);
}

Error DBQuickFind::ParseString(const unistring& text) {
    mTerms.assign(1, {});
    bool quoted = false;
    for (const char16_t unit : text) {
        if (unit == u'"') quoted = !quoted;
        const bool endsTerm = unit == u'"' || (!quoted && Unicode::IsSpace(unit));
        // A quote ends a term whether it opens or closes: ab"c d" gives "ab", "c d" and an empty
        // term, which is erased below.
        endsTerm ? mTerms.push_back({}) : mTerms.back().push_back(unit);
    }
    std::erase_if(mTerms, [](const unistring& term) { return !term.ContainsNonSpace(); });
    return mTerms.empty() ? Error::kFindCriteriaEmpty : Error::kNone;
}

Error DBQuickFind::Run(DBRidList& found) const {
    if (mTerms.empty()) return Error::kFindCriteriaEmpty;
    const auto graph = DBTableMgr::Of(mFile).GetGraph();
    std::vector<std::pair<DBFieldSpec, DBDataType>> fields;
    for (const DBFieldSpec& spec : mFields) {
        if (spec.GetTableKey() != mTable && graph->FindPath(mTable, spec.GetTableKey()).empty()) continue;
        const TableSearch search(mFile, spec.GetTableKey(), RecordReader::Sight::kAccount);
        const FieldPlan* field = nullptr;
        if (!search.GetField(spec.GetFieldKey(), field) && !field->definition.IsGlobal())
            fields.emplace_back(spec, field->type);
    }
    if (fields.empty()) return Error::kFindCriteriaEmpty;

    found = mFile.GetTableProxy(mTable).GetMasterRecList();
    for (const unistring& term : mTerms) {
        DBFind find(mFile, mTable);
        for (const auto& [spec, type] : fields) {
            find.AddRow().OnlyAdd(spec).SetCriterion(MakeCriterion(term, type, mLocale, mFile.GetLocale()));
        }
        // What earlier terms left becomes the candidates, and `found` is empty again for this
        // term's result.
        const DBRidList candidates = std::exchange(found, {});
        const Error error = find.Run(found, &candidates);
        // No field could hold the term.
        if (error && error != Error::kFindCriteriaEmpty) return error;
    }
    return {};
}

}  // namespace Zelto
