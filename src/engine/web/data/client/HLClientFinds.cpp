/*
 * Runs finds and sorts from JSON texts and picks the portals that a read returns. A find goes from
 * text to parsed requests, then into the window's find requests through the same field writer that
 * edits records, and after a commit the window's data entry performs it. A sort is resolved
 * against the file's catalogs in full before the cursor's set is touched. The portal list is
 * matched by elimination: each portal takes its name and ranges out of working copies, and
 * whatever remains at the end is an error.
 */
#include "engine/web/data/client/HLClient.h"

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/cursor/DBRequestCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/HLSession.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/json/DataAPIVocabulary.h"
#include "engine/web/data/json/XWBJSON.h"

#include <algorithm>

namespace Zelto {

namespace {

/// The portal range parameters: "offset." or "limit." followed by a portal's object or occurrence name.
constexpr std::string_view kOffsetPrefix = TFXWB::PORTAL_OFFSET_PROPERTY_PREFIX;
constexpr std::string_view kLimitPrefix = TFXWB::PORTAL_LIMIT_PROPERTY_PREFIX;

// One operator of a query; the criterion is `before`, the value and `after` joined in that order.
struct QueryOperator {
    std::string_view name;
    std::string_view before;
    std::string_view after;
};

// Searched from the top by exact name. An operator added here is picked up by ApplyOpToFieldValue
// without further change.
constexpr QueryOperator kQueryOperators[] = {
    {TFXWB::CONTAINS_OP, TFXWB::STAR, TFXWB::STAR}, {TFXWB::EQUAL_OP, TFXWB::EQ, ""},
    {TFXWB::NOTEQUAL_OP, TFXWB::EQEQ, ""},          {TFXWB::BEGINSWITH_OP, "", TFXWB::STAR},
    {TFXWB::ENDSWITH_OP, TFXWB::STAR, ""},          {TFXWB::GREATERTHAN_OP, TFXWB::GT, ""},
    {TFXWB::GREATEREQUAL_OP, TFXWB::GTE, ""},       {TFXWB::LESSTHAN_OP, TFXWB::LT, ""},
    {TFXWB::LESSEQUAL_OP, TFXWB::LTE, ""},
};

/// The layout's portals in pre-order, the order of an answer.
std::vector<PortalLayoutObject*> GatherPortals(const TFLayout& layout) {
    std::vector<PortalLayoutObject*> portals;
    const LayoutObjectStore& store = layout.GetObjectStore(false);
    for (LayoutObject* object :
         store.GetRoot().GetPreorderFilteredList(TypeLayoutObjectVisitor{LayoutObjectType::kPortal})) {
        // The cast relies on the visitor above, which lets through objects of the portal type
        // alone.
        portals.push_back(static_cast<PortalLayoutObject*>(object));
    }
    return portals;
}

/// Takes the entry `prefix` + `name` out of `params` when its value is a whole number.
bool TakeRangeParameter(std::map<std::string, std::string>& params, std::string_view prefix, const std::string& name,
                        int64_t& number) {
    const auto found = params.find(std::string(prefix) + name);
    // An entry whose value is not a whole number is left in the map like one that matches no
    // portal, so "abc" as an offset ends in the error for leftovers in GetPortalObjectList.
    if (found == params.end() || !HLUtils::ReadWholeSigned(found->second, number)) return false;
    params.erase(found);
    return true;
}

/// Removes one occurrence of `name` from the requested names; whether there was one.
bool TakeRequestedName(std::vector<std::string>& names, const std::string& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return false;
    // One occurrence is removed per call, so a name that is listed twice needs two portals to
    // match it.
    names.erase(found);
    return true;
}

}  // namespace

DBError HLClient::PerformFindUsingQueryParams(HLResultSetSpec& spec) {
    TFWindowModel* window = spec.session->getWindowModel();
    TFFileUser& file = *spec.session->getFileUser();
    // The layout must be shown first, because the find below takes its layout from the window.
    if (DBError error = GotoLayoutByName(window, file, spec.layoutName)) return error;
    return PerformFindUsingQueryParams(spec, spec.queryText, window->GetLayout(), file, window);
}

DBError HLClient::PerformFindUsingQueryParams(const HLResultSetSpec& spec, const std::string& queryText,
                                              const TFLayout& layout, TFFileUser& file, TFWindowModel* window) {
    std::vector<HLFindRequest> requests;
    // A text that cannot be parsed returns before the window is touched: its earlier requests and
    // found set stay, unlike after a failure in the find itself.
    if (DBError error = ParseQueryFields(queryText, requests)) return error;
    return PerformFindUsingFieldValues(spec, std::move(requests), layout, file, window);
}

DBError HLClient::ParseQueryFields(const std::string& queryText, std::vector<HLFindRequest>& requests) {
    return TFXWB::XWBJSON::ParseJSONQueryFieldValues(queryText, requests);
}

DBError HLClient::PerformFindUsingFieldValues(const HLResultSetSpec& spec, std::vector<HLFindRequest> requests,
                                              const TFLayout& layout, TFFileUser& file, TFWindowModel* window) {
    // The window may have served a find before: its requests would join these.
    window->GetFindRequests()->ClearSet();
    // One cursor serves all the requests; each Create in the loop gives it a new request to write
    // into.
    DBRequestCursor& requestCursor = window->GetRequestCursor();
    // The find's requests are its own: they do not join a client transaction of the session.
    DBTransaction transaction(true);
    DBError error;
    for (HLFindRequest& request : requests) {
        error = requestCursor.Create(transaction, nullptr, false);
        if (!error) {
            std::vector<HLPortalData> noPortals;
            // The request cursor stands in for a record cursor here, which lets find criteria use
            // the same name parsing and field checks as record edits. There are no portal rows to
            // write, and the check that refuses fields inside portals is off.
            error = SetRecordFields(spec, layout, file, requestCursor, transaction, request.criteria, noPortals,
                                    request.omit, false, false, nullptr);
        }
        // A written criterion is held by the request cursor from now on.
        request.criteria.clear();
        if (error) {
            // One bad request gives up all of them, also those already written, and the error
            // keeps the commit and the find below from running.
            transaction.Abort();
            break;
        }
    }
    // The requests are committed before the find, which takes them from the window and not from an
    // argument.
    if (!error) error = transaction.Commit(nullptr, false, false);
    if (!error) error = window->GetDataEntryModel().FindRecords(false, false);
    // The earlier found set is not kept on failure, so a caller that misses the error sees no
    // records instead of those of another find.
    if (error) window->GetFoundSet()->ExcludeAll();
    return error;
}

std::string HLClient::ApplyOpToFieldValue(const std::string& op, const std::string& value) {
    for (const QueryOperator& entry : kQueryOperators) {
        if (entry.name == op) return std::string(entry.before) + value + std::string(entry.after);
    }
    return {};
}

DBError HLClient::ApplySort(TFFileUser& file, DBRecordCursor* cursor, const std::string& sortText) {
    std::vector<HLSortFieldSpec> fields;
    if (DBError error = TFXWB::XWBJSON::ParseJSONSortFieldValues(file, sortText, fields)) return error;

    // The whole order is gathered before anything is sorted; a name that is missing in the third
    // entry therefore leaves the records in their present order.
    DBSortSpec order;
    for (const HLSortFieldSpec& field : fields) {
        // A field without a table name belongs to the occurrence that the cursor reads.
        HBAbstractKey occurrence = cursor->GetTableKey();
        if (!field.tableName.empty() &&
            !file.GetTableAliasCatalog().GetKeyByName(unistring::FromUTF8(field.tableName), occurrence)) {
            return Error::kTableMissing;
        }
        HBAbstractKey fieldKey;
        if (!file.GetFieldCatalog(occurrence).GetKeyByName(unistring::FromUTF8(field.fieldName), fieldKey)) {
            const std::string name =
                field.tableName.empty() ? field.fieldName : field.tableName + "::" + field.fieldName;
            return HLUtils::FieldMissing(name);
        }
        DBSortSpec::Entry entry(DBFieldSpec(occurrence, fieldKey, 1));
        // Records that an earlier entry leaves together have the same value of its field, which a later entry of that
        // field cannot order: a request that names a field many times sorts as by its first.
        const auto ordersByValue = [&](const DBSortSpec::Entry& earlier) {
            // With City, Name and City descending, the third entry is dropped. With City by value
            // list and then City, both stay, since an order by value list can leave different
            // values of the field together.
            return earlier.field == entry.field && earlier.order != DBSortSpec::Entry::SortOrder::kByValueList;
        };
        if (std::ranges::any_of(order.GetEntries(), ordersByValue)) continue;
        entry.summaryField = DBFieldSpec(KUnknown, KUnknown, 1);
        entry.valueList = KNull;
        entry.language = LocaleType::kNone;
        // A direction that is neither of the two tested here keeps the order that a new entry
        // starts with.
        if (field.sortOrder == HLSortFieldSpec::kDescend) {
            entry.order = DBSortSpec::Entry::SortOrder::kDescending;
        } else if (field.sortOrder == HLSortFieldSpec::kByValueList) {
            HBAbstractKey valueList;
            if (!file.GetValueListCatalog().GetKeyByName(unistring::FromUTF8(field.valueListName), valueList)) {
                return Error::kValueListMissing;
            }
            entry.order = DBSortSpec::Entry::SortOrder::kByValueList;
            entry.valueList = valueList;
        }
        order.AddEntry(std::move(entry));
    }
    // A text that names no fields is a success and leaves the set as it is, without a call to
    // Sort.
    if (order.GetEntries().empty()) return {};
    return cursor->GetRowSet()->Sort(order, true, true, true);
}

DBError HLClient::GetPortalObjectList(const TFLayout& layout, TFFileUser& file, const RequestParams& requestParams,
                                      const std::string& portalNames, std::vector<HLPortalInfo>& portals) {
    const std::vector<PortalLayoutObject*> objects = GatherPortals(layout);

    std::vector<std::string> requested;
    if (!portalNames.empty()) {
        if (DBError error = ParsePortalNameParam(portalNames, requested)) return error;
    }
    // Whether a list was given is told by the text, not by the names in it: "[]" is a list of
    // none, which selects no portal, while an empty text selects them all.
    const bool listed = !portalNames.empty();
    // Taken before the loop, which shortens `requested` as portals match.
    const size_t requestedCount = requested.size();

    // Working copies, since matched entries are erased and the request's own parameters must stay.
    // Keys are copied as they come and later compared with lower-cased portal names, so the name
    // in a key has to be in lower case to match.
    std::map<std::string, std::string> offsets;
    std::map<std::string, std::string> limits;
    for (const auto& [key, value] : requestParams) {
        if (key.starts_with(kOffsetPrefix)) offsets.emplace(key, value);
        if (key.starts_with(kLimitPrefix)) limits.emplace(key, value);
    }

    // Counted apart from `portals`, which may already hold entries of the caller.
    size_t appended = 0;
    for (PortalLayoutObject* portal : objects) {
        // A portal passed over here takes no name and no range, so a request that addresses only
        // such a portal ends in kRelatedTablesMissing.
        if (portal->HasFlag(ObjectFlag::kFillerColumn) || portal->UseCurrentFoundSet()) continue;
        const std::string objectName = HLUtils::LowerCaseASCII(portal->GetObjectName().ToUTF8());
        const std::string tableName =
            HLUtils::LowerCaseASCII(DBTableAlias(file, portal->GetTableAliasKey()).GetName().ToUTF8());

        HLPortalInfo info;
        info.portalObject = portal;
        bool matchedByObjectName = false;
        if (!offsets.empty()) {
            // The object name is tried before the occurrence name. A range given by occurrence
            // goes to the first portal in layout order that takes it, and a second portal on that
            // occurrence no longer finds it.
            if (!objectName.empty() && TakeRangeParameter(offsets, kOffsetPrefix, objectName, info.rowOffset)) {
                matchedByObjectName = true;
            } else {
                TakeRangeParameter(offsets, kOffsetPrefix, tableName, info.rowOffset);
            }
        }
        if (!limits.empty()) {
            if (objectName.empty() || !TakeRangeParameter(limits, kLimitPrefix, objectName, info.rowLimit)) {
                // A portal whose offset came by object name does not take a limit by occurrence
                // name. For a portal "lines" on the occurrence "items", "offset.lines" and
                // "limit.items" do not combine: the limit waits for another portal on "items", or
                // is left over as an error.
                if (!matchedByObjectName) TakeRangeParameter(limits, kLimitPrefix, tableName, info.rowLimit);
            }
        }

        bool selected = !listed;
        if (listed) {
            // An occurrence name selects only a portal without an object name; a named portal has
            // to be asked for by its own name.
            selected = TakeRequestedName(requested, objectName) ||
                       (objectName.empty() && TakeRequestedName(requested, tableName));
        }
        // The ranges were taken before this test, so a range for a portal that exists but was not
        // asked for is dropped without an error.
        if (!selected) continue;
        portals.push_back(info);
        ++appended;
    }

    // Fewer portals than names means that some name matched none. The portals found so far have
    // been appended by then, so the list is complete only when no error is returned.
    if (listed && appended != requestedCount) return Error::kRelatedTablesMissing;
    if (!offsets.empty() || !limits.empty()) return Error::kRelatedTablesMissing;
    return {};
}

DBError HLClient::ParsePortalNameParam(const std::string& text, std::vector<std::string>& names) {
    // The outermost brackets delimit the list; text before the first "[" and after the last "]" is
    // ignored.
    const size_t open = text.find('[');
    const size_t close = text.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return Error::kInvalidName;

    const std::string inside = text.substr(open + 1, close - open - 1);
    size_t start = 0;
    // The test includes the end itself, so that an empty list still runs once and leaves by the
    // break. After the last piece `start` is one past the end, which stops the loop.
    while (start <= inside.size()) {
        size_t comma = inside.find(',', start);
        if (comma == std::string::npos) comma = inside.size();
        const std::string piece = inside.substr(start, comma - start);
        start = comma + 1;
        // A blank piece is accepted only at the end: "[]" gives no names and ["a",] gives one,
        // while the gap in ["a",,"b"] falls through to kInvalidName.
        if (piece.find_first_not_of(" \t\r\n") == std::string::npos && comma == inside.size()) break;
        const size_t first = piece.find('"');
        const size_t last = piece.rfind('"');
        // Equal positions mean a single quote mark. Names read before a malformed piece remain in
        // `names`.
        if (first == std::string::npos || first == last) return Error::kInvalidName;
        // The name is what stands between the first and the last quote mark of the piece: the
        // piece "Lines" with a leading blank has them at 1 and 7, so five characters are taken
        // from 2 on. Lower case matches the names that GetPortalObjectList compares with.
        names.push_back(HLUtils::LowerCaseASCII(piece.substr(first + 1, last - first - 1)));
    }
    return {};
}

}  // namespace Zelto
