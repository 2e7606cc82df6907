#include "engine/web/data/client/HLClient.h"

#include "datacore/calc/DBData.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/schema/DBField.h"
#include "datacore/store/Keys.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/ObjectFlags.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/HLSavedCursorState.h"
#include "engine/web/data/HLSession.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/json/DataAPIVocabulary.h"

#include <algorithm>
#include <unordered_set>

namespace Zelto {

namespace {

/// The records of a range read without a limit.
constexpr long long kDefaultRangeLimit = 100;
/// The records of a batch of a saved cursor when the count is negative.
constexpr long long kDefaultBatchSize = 5000;

std::vector<LayoutObject*> FieldObjects(const TFLayout& layout) {
    return layout.GetObjectStore().GetRoot().GetPreorderFilteredList(TypeLayoutObjectVisitor{LayoutObjectType::kField});
}

std::string FieldObjectName(const TFFileUser& file, const TFLayout& layout, const FieldLayoutObject& object) {
    const DBFieldSpec& spec = object.GetFieldSpec();
    if (spec.GetTableKey() != layout.GetTableAliasKey()) return HLClient::GetRelatedFieldName(file, spec);
    return HLClient::GetFieldName(object.GetField(), spec, &object).ConvertToStdString();
}

long long SetSize(const DBCursor& cursor) { return cursor.GetRowSet() ? cursor.GetRowCount() : 0; }

long long DefaultCount(const DBCursor& cursor) { return std::min(SetSize(cursor), kDefaultRangeLimit); }

long long ToCount(uint64_t limit) { return static_cast<long long>(std::min<uint64_t>(limit, INT64_MAX)); }

}  // namespace

DBError HLClient::GotoLayoutByName(TFWindowModel* window, TFFileUser& file, const std::string& name) {
    unistring text(name);
    HLUtils::DecodeFromHTML(text);
    const M_DBNameList* names = file.GetLayoutCatalog().GetNameList();
    HBAbstractKey key;
    if (!window || !names || !names->GetKeyByName(text, key)) return Error::kLayoutMissing;
    return window->GotoLayout(key, true);
}

DBError HLClient::GetLayoutRowsByCursor(HLResultSetSpec& spec, HLSavedCursorState* state) {
    if (!spec.session || !state) return Error::kUnknown;
    TFWindowModel* window = spec.session->getWindowModel();
    TFFileUser* file = spec.session->getFileUser();
    if (!window || !file) return Error::kUnknown;
    if (DBError error = GotoLayoutByName(window, *file, spec.layoutName)) return error;
    const TFLayout& layout = window->GetLayout();
    state->SetRecordCursorPtr(new DBRecordCursor(*file, layout.GetTableAliasKey(), KBegin));
    return GetCursorValuesForLayout(spec, *file, window, layout, state, state->queryText, state->sortText);
}

DBError HLClient::GetCursorValuesForLayout(const HLResultSetSpec& spec, TFFileUser& file, TFWindowModel* window,
                                           const TFLayout& layout, HLSavedCursorState* state,
                                           const std::string& queryText, const std::string& sortText) {
    if (!queryText.empty()) {
        if (DBError error = PerformFindUsingQueryParams(spec, queryText, layout, file, window)) return error;
    }
    DBRecordCursor* cursor = state ? state->GetRecordCursorPtr() : nullptr;
    if (!cursor) return Error::kUnknown;
    if (!sortText.empty()) {
        if (DBError error = ApplySort(file, cursor, sortText)) return error;
    }
    cursor->Set(KBegin);
    return {};
}

DBError HLClient::ContinueFetchWithSavedCursorState(TFFileUser& file, TFWindowModel* window, HLSavedCursorState& state,
                                                    std::vector<RecordData>& records, long long count) {
    DBRecordCursor* cursor = state.GetRecordCursorPtr();
    if (!cursor || !window) return Error::kUnknown;
    DBError result;
    const long long batch = count < 0 ? kDefaultBatchSize : count;
    cursor->BeginIteration();
    // The count comes from the host; the set bounds what can be read.
    records.reserve(records.size() + static_cast<size_t>(std::min(batch, SetSize(*cursor))));
    for (long long i = 0; i < batch; ++i) {
        if (!cursor->GetNext()) {
            // Staying on the last record, so that later batches find nothing after it.
            if (cursor->GetRowKey() == KEnd) cursor->GetPrev();
            break;
        }
        if (!cursor->IsValidRowKey()) {
            result = Error::kUnknown;
            break;
        }
        RecordData& record = records.emplace_back();
        GetCurrentRecordDataWithFieldNameCache(file, window->GetLayout(), *cursor, state.portals, record,
                                               state.fieldNameCache, kOutputByFieldId, 0);
    }
    cursor->EndIteration();
    return result;
}

DBError HLClient::GetFieldNameValuesForLayout(TFFileUser& file, const TFLayout& layout, DBRecordCursor* cursor,
                                              const RequestParams& requestParams, const std::string& queryText,
                                              const std::string& portalNames, std::vector<RecordData>& records,
                                              uint64_t recordId, uint64_t offset, uint64_t limit,
                                              bool nextWhenNotOnRecord, bool skipSort, uint32_t dateFormats) {
    const auto zapierParam = requestParams.find(TFXWB::ZAPIER_PROPERTY);
    const bool zapier = zapierParam != requestParams.end() && zapierParam->second == TFXWB::PROPERTY_Y;
    if (recordId != 0 && offset != 0) return Error::kParameterInvalid;
    if (!cursor) return Error::kUnknown;

    DBError pending;
    if (const auto sort = requestParams.find(TFXWB::SORT_PROPERTY); sort != requestParams.end() && !skipSort) {
        pending = ApplySort(file, cursor, sort->second);
    }

    long long count = 0;
    if (recordId == 0 && offset == 0) {
        cursor->Get(1);
        count = limit != 0 ? ToCount(limit) : DefaultCount(*cursor);
        if (limit != 0) AdjustRange(count, *cursor);
        const long long size = SetSize(*cursor);
        if (zapier && size > count) {
            cursor->Get(0);
            cursor->Offset(size - count + 1);
        }
    } else {
        if (recordId != 0) {
            HBAbstractKey key;
            key.SetSerialKeyValue(recordId);
            cursor->Set(key);
        } else {
            cursor->Get(0);
            cursor->Offset(ToCount(offset));
        }
        count = limit != 0 ? ToCount(limit) : DefaultCount(*cursor);
        AdjustRange(count, *cursor);
        if (!cursor->IsOnRecord()) {
            if (nextWhenNotOnRecord) {
                if (!cursor->GetNext()) return pending;
                if (limit != 0) {
                    count = ToCount(limit);
                    AdjustRange(count, *cursor);
                }
            } else if (offset != 0 && !queryText.empty()) {
                count = 0;
            } else {
                pending.KeepFirst(Error::kRecordMissing);
            }
        }
    }
    if (pending) return pending;

    std::vector<HLPortalInfo> portals;
    if (DBError error = GetPortalObjectList(layout, file, requestParams, portalNames, portals)) return error;

    DBError result;
    std::vector<std::string> fieldNameCache;
    const size_t first = records.size();
    cursor->BeginIteration();
    if (count > 0) records.reserve(first + static_cast<size_t>(std::min(count, SetSize(*cursor))));
    for (long long i = 0; i < count; ++i) {
        if (!cursor->IsValidRowKey()) {
            result = Error::kUnknown;
            break;
        }
        RecordData& record = records.emplace_back();
        GetCurrentRecordDataWithFieldNameCache(file, layout, *cursor, portals, record, fieldNameCache,
                                               kOutputByFieldName, dateFormats);
        cursor->GetNext();
    }
    cursor->EndIteration();
    // The Zapier form answers the last records of the set, the last first.
    if (zapier) std::reverse(records.begin() + static_cast<std::ptrdiff_t>(first), records.end());
    return result;
}

void HLClient::AdjustRange(long long& limit, const DBCursor& cursor) {
    const long long size = SetSize(cursor);
    const long long row = cursor.GetRowOffset();
    const long long left = row > 0 ? size - row + 1 : size;
    if (limit > left) limit = left;
}

void HLClient::GetCurrentRecordDataWithFieldNameCache(TFFileUser& file, const TFLayout& layout,
                                                      const DBRecordCursor& cursor, std::vector<HLPortalInfo>& portals,
                                                      RecordData& record, std::vector<std::string>& fieldNameCache,
                                                      HLDataOutputMode mode, uint32_t dateFormats) {
    AddRecordId(cursor, record.recordMetaData);
    AddModId(cursor, record.recordMetaData);
    DBData buffer(file);
    std::unordered_set<std::string> read;
    record.fieldData.reserve(fieldNameCache.size());
    const bool tableView = layout.IsViewStyleEnabled(TFLayout::ViewStyle::kTable);
    size_t slot = 0;
    for (LayoutObject* object : FieldObjects(layout)) {
        auto& field = static_cast<FieldLayoutObject&>(*object);
        DBFieldSpec spec = field.GetFieldSpec();
        if (spec.GetFieldKey() == KUnknown) continue;
        if (tableView && field.HasFlag(ObjectFlag::kHiddenColumn)) continue;

        std::string name;
        if (mode == kOutputByFieldId) {
            name = std::to_string(spec.GetFieldKey().GetSerialKeyValue());
        } else if (slot < fieldNameCache.size()) {
            name = fieldNameCache[slot];
        } else {
            name = FieldObjectName(file, layout, field);
            fieldNameCache.push_back(name);
        }
        ++slot;
        // Portal fields belong to the rows of their portal, and the first object of a name wins.
        if (field.GetOwningPortal()) continue;
        if (!read.insert(name).second) continue;
        GetFieldValues(file, layout, cursor, static_cast<int16_t>(field.GetRepetitionCount()), field.GetField(), spec,
                       name, record.fieldData, buffer, mode, dateFormats);
    }
    for (HLPortalInfo& portal : portals) {
        GetPortalNameValues(file, layout, cursor, portal, record.portalData, record.relatedSets, dateFormats);
    }
}

DBError HLClient::GoToRecord(DBCursor& cursor, const std::string& recordId) {
    HBAbstractKey key;
    HLUtils::ConvertRecordIdStringToDbRowKey(recordId, key);
    cursor.Set(key);
    return cursor.IsOnRecord() ? DBError() : DBError(Error::kRecordMissing);
}

std::string HLClient::GetCurrentRecordId(const DBCursor& cursor) {
    return std::to_string(cursor.GetRowKey().GetSerialKeyValue());
}

std::string HLClient::GetCurrentRecordModId(const DBCursor& cursor) {
    return std::to_string(GetCurrentRecordModIdAsULongLong(cursor));
}

unsigned long long HLClient::GetCurrentRecordModIdAsULongLong(const DBCursor& cursor) {
    return cursor.GetModCount().GetSerialKeyValue();
}

void HLClient::AddRecordId(const DBCursor& cursor, std::vector<std::pair<RecordMetaDataType, std::string>>& metaData) {
    metaData.emplace_back(kRecordMetaDataRecordId, GetCurrentRecordId(cursor));
}

void HLClient::AddModId(const DBCursor& cursor, std::vector<std::pair<RecordMetaDataType, std::string>>& metaData) {
    metaData.emplace_back(kRecordMetaDataModId, GetCurrentRecordModId(cursor));
}

}  // namespace Zelto
