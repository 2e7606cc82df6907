/*
 * Cuts lists of record ids down to those that meet a term or may be viewed. Narrow asks an index
 * for candidates where PrefersIndex expects that to pay, and otherwise has KeepIf read the records
 * one by one. KeepIf moves the one shared cursor, and Meets and the view check read whatever
 * record it stands on, so a search serves one caller at a time.
 */
#include "datacore/records/find/TableSearch.h"

#include <algorithm>

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/find/RecordProgress.h"

namespace Zelto {
namespace {

/// So few records are read in less time than it takes to ask an index.
constexpr int64_t kFewRecords = 8;
/// Reading a record costs about as much as passing over this many entries of an index.
constexpr int64_t kEntriesPerRecord = 32;

}  // namespace

TableSearch::TableSearch(const DBFileUser& file, const HBAbstractKey& table, RecordReader::Sight sight,
                         bool withoutIndexes)
    : mCursor(RecordReader::MakeCursor(file, table, file.GetTableProxy(table), sight)),
      mWithoutIndexes(withoutIndexes) {}

Error TableSearch::GetField(const HBAbstractKey& key, const FieldPlan*& field) const {
    field = GetPlan().Find(key);
    // `field` is also set when the error is kWrongFieldType or kFieldAccessDenied, so callers must
    // go by the error and not by the pointer.
    if (!field) return GetPlan().GetStatus() ? GetPlan().GetStatus() : Error::kFieldMissing;
    if (field->source == FieldPlan::Source::kSummary) return Error::kWrongFieldType;
    const bool readable = RecordReader::Of(mCursor).Rights().GetLevel(*field) >= DBAccessLevel::kReadOnly;
    return readable ? Error::kNone : Error::kFieldAccessDenied;
}

bool TableSearch::PrefersIndex(const FieldPlan& field, const FindTerm& term, const DBRidList& records) const {
    if (mWithoutIndexes || term.ranges.empty() || !field.IsIndexable()) return false;
    const int64_t count = records.GetCount();
    if (count <= kFewRecords) return false;
    // A range may cover most of the table, which is a waste when few records are left to choose from.
    const auto isOneKey = [](const KeyRange& range) { return range.high == KeyRange::After(range.low); };
    // Single keys always go to the index. For wider ranges, 100 records weigh as much as 3,200
    // entries, so the index is used only if the table has no more rows than that.
    return std::ranges::all_of(term.ranges, isOneKey) || count * kEntriesPerRecord >= GetTable().GetRowCount();
}

Error TableSearch::Narrow(const FieldPlan& field, const FindTerm& term, DBRidList& records) {
    DBRidList meeting;
    // If Collect fails to deliver, the records are read instead, just as if there were no index.
    const bool indexed = PrefersIndex(field, term, records) &&
                         GetTable().GetView().Collect(field.GetIndexSpec(term.kind), term.ranges, meeting);
    meeting = indexed ? meeting & records : records;
    if (!indexed || term.test) {
        if (Error error = KeepIf(meeting, [&] { return Meets(field, term); })) return error;
    }
    // `records` is changed only here, so an error above leaves it whole.
    term.negated ? records -= meeting : records = meeting;
    return {};
}

bool TableSearch::Meets(const FieldPlan& field, const FindTerm& term) {
    const DBData::Temp value = DBData::GetTempDBData();
    for (int16_t repetition = 1; field.HasRepetition(repetition); ++repetition) {
        // Skipped repetitions cannot meet the term. A field that has only such repetitions
        // therefore fails it, and passes when the term is negated.
        if (RecordReader::Of(mCursor).ReadField(*value, field, repetition) || value->IsEmpty()) continue;
        bool hasKey = term.ranges.empty();
        if (!hasKey) {
            field.tree.ForEachKey(term.kind, *value, [&](std::string_view key) {
                hasKey = hasKey || std::ranges::any_of(term.ranges, [&](auto& range) { return range.Contains(key); });
            });
        }
        // Key and test must hold for the same repetition; one repetition's key does not combine
        // with another's test.
        if (hasKey && (!term.test || term.test(*value))) return true;
    }
    return false;
}

Error TableSearch::KeepViewable(DBRidList& records) {
    RecordReader& reader = RecordReader::Of(mCursor);
    if (reader.GetSight() == RecordReader::Sight::kInternal || records.IsClear()) return {};
    // When the account may view every row, no record needs to be read.
    if (reader.Rights().GetAccess().GetRowAccessLevel(DBAccess::Selector::kView) == DBAccess::RowLevel::kAll) return {};
    return KeepIf(records, [&] { return reader.Allows(DBAccess::Selector::kView); });
}

Error TableSearch::KeepIf(DBRidList& records, const std::function<bool()>& wanted) {
    DBRidList kept;
    RecordProgress progress(records.GetCount());
    for (const DBRecordId id : records) {
        if (!progress.Step()) return Error::kUserCanceled;
        RecordReader::MoveTo(mCursor, id);
        std::string_view image;
        // A record that cannot be read must not pass for one that does not match.
        const Error error = RecordReader::Of(mCursor).ReadImage(image);
        // A record that has gone is merely left out; any other error ends the search, with
        // `records` unchanged.
        if (error && error != Error::kRecordMissing) return error;
        if (!error && wanted()) kept.Set(id);
    }
    records = std::move(kept);
    return {};
}

}  // namespace Zelto
