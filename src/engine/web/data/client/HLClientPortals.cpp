#include "engine/web/data/client/HLClient.h"

#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "engine/session/TFFileUser.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/json/DataAPIVocabulary.h"

#include <algorithm>
#include <set>

namespace Zelto {

namespace {

/// Without a limit in the request, a portal gives at most so many rows of a record.
constexpr int64_t kDefaultPortalRowLimit = 50;

/// Where the rows of one portal start, how many related records count, and how many rows are read.
struct PortalRange {
    int64_t foundCount = 0;
    int64_t limit = 0;
};

/// Moves `rows` onto the first row to read and works out the range. `rows` stands before the first related record.
PortalRange PositionPortalRows(DBRecordCursor& rows, const HLPortalInfo& request, const PortalLayoutObject& portal) {
    PortalRange range;
    if (!rows.GetRowSet()) return range;
    const int64_t total = rows.GetRowCount();

    if (request.rowOffset > 0) {
        range.foundCount = rows.Offset(request.rowOffset) ? total : 0;
    } else {
        const int64_t initialRow = portal.GetInitialRow();
        rows.Offset(initialRow);
        range.foundCount = initialRow >= 2 ? std::max<int64_t>(total - initialRow + 1, 0) : total;
    }

    if (request.rowLimit > 0) {
        // The rows left from the cursor's row on, counted in the whole related set: the found count may already
        // leave out the rows before the portal's initial row.
        const int64_t row = rows.GetRowOffset();
        range.limit = row == 0 ? 0 : std::min(request.rowLimit, total - row + 1);
    } else {
        const bool scrolls = portal.HasPortalFlag(PortalLayoutObject::kPortalFlagVerticalScroll);
        range.limit = std::min<int64_t>(kDefaultPortalRowLimit, scrolls ? range.foundCount : portal.GetRowCount());
    }
    range.limit = std::max<int64_t>(range.limit, 0);
    return range;
}

std::string BaseNameOfTableFile(const DBTableAlias& occurrence) {
    const DBFileUser* file = occurrence.GetBaseTableFile();
    if (!file || file->GetPath().IsEmpty()) return {};
    return file->GetPath().GetBasename().ToUTF8();
}

}  // namespace

DBError HLClient::GetPortalNameValues(TFFileUser& file, const TFLayout& layout, const DBRecordCursor& record,
                                      HLPortalInfo& portal, std::vector<HLPortalEntry>& portalData,
                                      std::vector<HLRelatedSetSpec>& relatedSets, uint32_t dateFormats) {
    if (!record.IsValidRowKey()) return Error::kRecordMissing;
    PortalLayoutObject& object = *portal.portalObject;

    const std::shared_ptr<DBRelatedSet> related =
        DBRelatedSet::Create(record, object.GetTableAliasKey(), object.GetSortSpec(false), object.GetFilterCalc());
    DBRecordCursor rows(related);
    const PortalRange range = PositionPortalRows(rows, portal, object);

    HLPortalEntry entry;
    HLUtils::GetPortalTableName(&file, &object, entry.first);
    entry.second.reserve(static_cast<size_t>(range.limit));
    if (range.foundCount >= 1 && rows.IsValidRowKey()) {
        for (int64_t count = 0; count < range.limit; ++count) {
            HLPortalRow row;
            GetPortalRows(file, layout, record, rows, portal, row, dateFormats);
            FieldValue modId;
            modId.text = GetCurrentRecordModId(rows);
            row.second.emplace_back(TFXWB::MOD_ID_PROPERTY, std::vector<FieldValue>{modId});
            entry.second.push_back(std::move(row));
            if (!rows.GetNext()) break;
        }
    }

    const DBTableAlias occurrence(related->GetFileUser(), related->GetTableKey());
    HLRelatedSetSpec spec;
    spec.databaseName = BaseNameOfTableFile(occurrence);
    spec.tableOccurrenceName = occurrence.GetName().ToUTF8();
    spec.portalObjectName = object.GetObjectName().ToUTF8();
    spec.foundCount = static_cast<uint64_t>(range.foundCount);
    // The rows that the answer carries, which an offset without a limit may leave below the limit.
    spec.returnedCount = entry.second.size();
    relatedSets.push_back(std::move(spec));

    portalData.push_back(std::move(entry));
    return {};
}

DBError HLClient::GetPortalRows(TFFileUser& file, const TFLayout& layout, const DBRecordCursor& record,
                                DBRecordCursor& row, HLPortalInfo& portal, HLPortalRow& out, uint32_t dateFormats) {
    const PortalLayoutObject& object = *portal.portalObject;
    const DBCursor& cursor = DBCursor::Choose(record, &row, object.GetTableAliasKey());
    out.first = GetCurrentRecordId(cursor);

    DBData::Temp buffer = DBData::GetTempDBData();
    std::set<std::string> namesRead;
    for (LayoutObject* member : object.GetPreorderFilteredList(TypeLayoutObjectVisitor{LayoutObjectType::kField})) {
        const auto& field = static_cast<const FieldLayoutObject&>(*member);
        DBFieldSpec spec = field.GetFieldSpec();
        const std::string name = spec.GetName(file, DBFieldSpec::NameForm::kQualified).ToUTF8();
        if (!namesRead.insert(name).second) continue;
        // One repetition is keyed by the whole name, several by the name without its "[n]" and each with its "(n)".
        const auto repetitions = static_cast<int16_t>(field.GetRepetitionCount());
        GetFieldValues(file, layout, cursor, repetitions, field.GetField(), spec,
                       repetitions == 1 ? name : GetRelatedFieldName(file, spec), out.second, *buffer,
                       kOutputByFieldName, dateFormats);
    }
    return {};
}

DBError HLClient::GetRelatedCursor(DBFieldSpec& spec, FieldLayoutObject* object, DBRecordCursor& record,
                                   DBRecordCursor& result) {
    if (record.IsSameTableAlias(spec)) {
        result = record;
        return {};
    }
    if (!object) return Error::kFieldMissing;
    const PortalLayoutObject* portal = object->GetOwningPortal();
    const HBAbstractKey occurrence = portal ? portal->GetTableAliasKey() : spec.GetTableKey();
    result.SetRelatedSet(DBRelatedSet::Create(record, occurrence));
    return {};
}

}  // namespace Zelto
