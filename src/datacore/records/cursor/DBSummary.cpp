/*
 * Computes summary fields over the whole of a cursor's set, one of its groups or a single row.
 * DBSummary::GetData finds the field, checks rights and circularity, and passes related fields on
 * to a set of their own. SetSummaries then turns the level into a range of row numbers and has a
 * Summarizer add up the records. Finished summarizers are kept with the set's rows under a stamp,
 * so that later calls can reuse or extend them.
 */
#include "datacore/records/cursor/DBSummary.h"

#include <algorithm>

#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "datacore/records/cursor/RecordReader.h"
#include "datacore/records/cursor/Summarizer.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/sets/RowSequence.h"
#include "datacore/records/storage/TableStore.h"
#include "datacore/records/table/TableView.h"

namespace Zelto {

using Definition = DBField::SummaryDef;

/// One summary field over the rows of a cursor's set.
class SetSummaries {
public:
    // Lives for one Get and holds references to the cursor and the plan's field. The reader must
    // have rows to summarize, since the pointer is followed unchecked.
    SetSummaries(const DBRecordCursor& cursor, const FieldPlan& field, int16_t repetition, bool postpone,
                 bool recompute)
        : mCursor(cursor),
          mSet(*RecordReader::Of(cursor).GetRowsToSummarize()),
          mField(field),
          mRepetition(repetition),
          mPostpone(postpone),
          mRecompute(recompute) {}

    Error Get(DBData& value, uint16_t level) {
        const Definition& definition = mField.summary;
        const bool isFraction = definition.operation == Definition::Operation::kFraction;
        const bool isRunning = definition.Has(Definition::kRunning) && !isFraction;
        // Without a level, only fractions and running summaries depend on the row. The others mean
        // the whole set.
        if (level == DBSummary::kNoLevel && !isFraction && !isRunning) level = DBSummary::kGrandTotal;

        const Range part = GetRange(level);
        // The value was cleared by the caller, so a row or group that does not exist reads as
        // empty without an error. An empty set still goes on, since its grand total may have a
        // result.
        if (part.IsEmpty() && level != DBSummary::kGrandTotal) return {};
        if (!isFraction && (!isRunning || level == DBSummary::kGrandTotal)) return Summarize(part, false, value);

        const bool byGroup = definition.Has(isFraction ? Definition::kVariant : Definition::kRestartPerGroup);
        const uint16_t groupLevel = byGroup && level != DBSummary::kGrandTotal ? GetAuxLevel() : 0;
        // A group that is wider than those which restart the summary is summarized whole.
        const Range whole =
            GetRange(level != DBSummary::kNoLevel && groupLevel != 0 ? std::max(level, groupLevel) : groupLevel);
        // Runs from the start of the whole to the end of the part: for a group of rows 4 to 6
        // within rows 1 to 10, it covers 1 to 6.
        if (isRunning) return Summarize({whole.first, part.last}, true, value);

        // A part of 30 in a total of 120 gives 0.25. If either side is empty, so is the fraction.
        DBData total;
        if (Error error = Summarize(whole, false, total)) return error;
        if (Error error = Summarize(part, false, value)) return error;
        value.IsEmpty() || total.IsEmpty() ? value.Clear()
                                           : value.SetAsNumber(value.GetAsNumber() / total.GetAsNumber());
        return {};
    }

private:
    /// Row numbers, both included.
    struct Range {
        int64_t first = 1;
        int64_t last = 0;
        bool IsEmpty() const { return last < first; }
    };

    /// The whole set, the cursor's row, or its group; empty when there is no such thing.
    Range GetRange(uint16_t level) const {
        const int64_t row = level == DBSummary::kGrandTotal ? 0 : mCursor.GetRowOffset();
        const auto guard = mSet.Access();
        const RowSequence& rows = mSet.Rows();
        if (level == DBSummary::kGrandTotal) return {1, rows.GetCount()};
        const int64_t offset = rows.GetOffset(mCursor.GetRecordId(), row);
        // Offset 0 means that the row is not in the set, and a level beyond the sort order names
        // no group. Both give the empty range 1 to 0.
        if (offset == 0 || (level != DBSummary::kNoLevel && level > rows.GetLevelCount())) return {};
        if (level == DBSummary::kNoLevel) return {offset, offset};
        const auto [first, last] = rows.GetGroup(offset, level);
        return {first, last};
    }

    // The sort order may name the field through the cursor's own occurrence where the definition
    // names another of the same base table, so both are tried. 0 means that the set is not sorted
    // by it.
    uint16_t GetAuxLevel() const {
        const DBSortSpec order = mCursor.GetSortSpec();
        DBFieldSpec aux = mField.summary.auxField;
        if (const uint16_t level = order.FindEntryLevel(aux)) return level;
        const bool isOwn = aux.GetTableKey() == KUnknown || mCursor.IsSameBaseTable(aux.GetTableKey());
        return isOwn ? order.FindEntryLevel({mCursor.GetTableKey(), aux.GetFieldKey()}) : 0;
    }

    /// Goes on from what is kept for the same first row, so that a running summary costs one record a row.
    Error Summarize(const Range& range, bool running, DBData& value) const {
        const RecordReader::Sight sight = RecordReader::Of(mCursor).GetSight();
        // A running summary leaves its last row out of the key, so that all rows with the same
        // start share one entry. The sight is part of the key because an internal cursor may see
        // records that the account may not.
        const RowSequence::SummaryKey key{mField.id, mRepetition, range.first, running ? 0 : range.last,
                                          sight == RecordReader::Sight::kInternal};
        const TableStore* table = ReadsOnlyOwnTable() ? &RecordReader::Of(mCursor).View().GetStore() : nullptr;
        auto guard = mSet.Access();
        const RowSequence::Stamp stamp = mSet.Rows().GetStamp(table);
        const Summarizer* kept = mRecompute ? nullptr : mSet.Rows().FindSummary(key, stamp);
        // Row numbers count from 1: five records kept from row 1 answer for rows 1 to 5, as 1 + 5
        // = 5 + 1.
        if (kept && range.first + kept->GetRecordCount() == range.last + 1) {
            kept->GetResult(value);
            return {};
        }
        // Leaves the value empty and reports no error. What is already kept has been given out
        // above, even when postponing.
        if (mPostpone) return {};
        // With five records kept, rows 1 to 6 need only the sixth, but rows 1 to 3 start afresh,
        // because a record cannot be taken out again.
        const bool goesOn = kept && range.first + kept->GetRecordCount() <= range.last;
        // Extends a copy, since the kept one belongs to the set, and does so before the guard is
        // let go, while `kept` is still valid.
        auto summarizer =
            goesOn ? std::make_shared<Summarizer>(*kept) : std::make_shared<Summarizer>(mField, mRepetition);
        std::vector<DBRecordId> records = mSet.Rows().GetIds(range.first + summarizer->GetRecordCount(), range.last);
        // The records are read without the guard, since reading them may lead back to this set.
        guard.unlock();

        // Only a list cares about the order, and that of the ids is the fastest to read.
        if (mField.summary.operation != Definition::Operation::kList) std::ranges::sort(records);
        DBRecordCursor walker =
            RecordReader::MakeCursor(mCursor.GetFileUser(), mCursor.GetTableKey(), mCursor.GetTableProxy(), sight);
        if (Error error = summarizer->Add(walker, records)) return error;
        summarizer->GetResult(value);
        guard.lock();
        // Kept under the stamp from before the reading, so that a change made meanwhile does not
        // make an old result pass for a new one.
        mSet.Rows().KeepSummary(stamp, key, std::move(summarizer));
        return {};
    }

    /// Whether what is summarized is stored in the records' own table, or is their global, and every record is seen as
    /// it is, so that the summary changes with that table alone.
    bool ReadsOnlyOwnTable() const {
        RecordReader& reader = RecordReader::Of(mCursor);
        if (reader.GetSight() != RecordReader::Sight::kInternal && !reader.Rights().ReadsAll()) return false;
        const auto isStored = [&reader](const DBFieldSpec& spec) {
            const FieldPlan* field = reader.Plan().Find(spec.GetFieldKey());
            return field && (field->source == FieldPlan::Source::kCell || field->source == FieldPlan::Source::kGlobal);
        };
        // A weighted average also reads its weights, so these must be stored in the table as well.
        const Definition& definition = mField.summary;
        const bool weighted =
            definition.operation == Definition::Operation::kAverage && definition.Has(Definition::kVariant);
        return isStored(definition.field) && (!weighted || isStored(definition.auxField));
    }

    const DBRecordCursor& mCursor;
    DBRowSet& mSet;
    const FieldPlan& mField;
    int16_t mRepetition;
    bool mPostpone;
    bool mRecompute;
};

namespace {

/// Marks a summary as being computed on this thread, which finds one that depends on itself.
class SummaryInProgress {
public:
    // The objects form a stack through mOuter, so they must end in the reverse order of their
    // making, as local variables do.
    explicit SummaryInProgress(const FieldPlan& field) : mField(field), mOuter(std::exchange(sInnermost, this)) {}
    ~SummaryInProgress() { sInnermost = mOuter; }

    bool IsCircular() const {
        // Starts at mOuter, since the object itself would always match. If A summarizes a
        // calculation that needs B, and B needs A, the second A finds the first.
        for (const SummaryInProgress* outer = mOuter; outer; outer = outer->mOuter) {
            if (&outer->mField == &mField) return true;
        }
        return false;
    }

private:
    static inline thread_local const SummaryInProgress* sInnermost = nullptr;

    const FieldPlan& mField;
    const SummaryInProgress* mOuter;
};

}  // namespace

Error DBSummary::GetData(DBData& value, const DBCursor& cursor, const DBFieldSpec& spec, uint16_t level,
                         bool mayPostpone, bool recompute) {
    value.Clear();
    const auto* records = dynamic_cast<const DBRecordCursor*>(&cursor);
    if (!records || !records->HasTable()) return Error::kRecordMissing;
    RecordReader& reader = RecordReader::Of(*records);
    // The level refers to groups of the cursor's own set, so the related records are summarized as
    // a grand total.
    if (!reader.IsOwn(cursor.GetTableKey(), spec.GetTableKey())) {
        Error error;
        DBRecordCursor related(DBRelatedSet::Create(cursor, spec, &error));
        related.GetNext();
        return error ? error : GetData(value, related, spec, kGrandTotal, mayPostpone);
    }
    const FieldPlan* field = reader.Plan().Find(spec.GetFieldKey());
    // A field that is no summary is read in the ordinary way.
    if (!field || field->source != FieldPlan::Source::kSummary) return cursor.GetData(value, spec, level);
    if (!field->HasRepetition(spec.GetRepetition())) return Error::kRepetitionInvalid;
    const bool seesField = reader.Rights().GetLevel(*field) >= DBAccessLevel::kReadOnly;
    if (!seesField && reader.GetSight() == RecordReader::Sight::kAccount) return Error::kRecordAccessDenied;

    // Has to stay alive until the result is there, so that the calculations run on the way can
    // find it.
    const SummaryInProgress progress(*field);
    if (progress.IsCircular()) return Error::kCalcCircularReference;
    const DBSession* session = cursor.GetFileUser().GetSession();
    // Takes all three: a caller that can do without the value, a session that allows postponing,
    // and summaries switched off.
    const bool postpone =
        mayPostpone && session && session->GetAllowSummaryDisable() && !session->GetSummariesEnabled();
    const Error error = SetSummaries(*records, *field, spec.GetRepetition(), postpone, recompute).Get(value, level);
    // An error may come after part of the work, and no half-made value may get out.
    if (error) value.Clear();
    return error;
}

}  // namespace Zelto
