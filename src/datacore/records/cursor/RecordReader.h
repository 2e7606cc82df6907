#pragma once

#include <map>
#include <optional>

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/storage/RecordEpoch.h"
#include "datacore/records/table/TableView.h"

namespace Zelto {

/// Reads the record of one cursor, and keeps for it what makes the next read cheap: the plan, the rights, rows that
/// were read ahead and the first related records.
class RecordReader {
public:
    /// Whose eyes a cursor reads with.
    enum class Sight { kAccount, kInternal };
    /// A formula is shown text that is still being typed, and fails when a calculation that it names does.
    enum class Purpose { kValue, kFormula };

    explicit RecordReader(const DBRecordCursor& cursor) : mCursor(cursor) {}
    /// For a cursor that has a table.
    static RecordReader& Of(const DBRecordCursor& cursor) { return cursor.mReader ? *cursor.mReader : cursor.Reader(); }

    /// A cursor without a set, which is moved by id alone.
    static DBRecordCursor MakeCursor(const DBFileUser& file, const HBAbstractKey& table, DBTableProxy& proxy,
                                     Sight sight, DBRecordId id = 0);
    /// An internal cursor on the same record, for which the formulas of its table can be solved.
    static DBRecordCursor MakeInternal(const DBRecordCursor& cursor) { return MakeOnRecord(cursor, Sight::kInternal); }
    /// A cursor on the same record that reads with `sight`, for which the formulas of its table can be solved.
    static DBRecordCursor MakeOnRecord(const DBRecordCursor& cursor, Sight sight);
    static void MoveTo(DBRecordCursor& cursor, DBRecordId id) { cursor.MoveTo(id); }
    /// Solves stored calculations for an image, in the order given, and tells whether that changed it.
    static bool Recalculate(DBTableProxy& table, DBRecordId id, const TablePlan::Fields& calculations,
                            std::string& image);

    Sight GetSight() const { return mCursor.mInternal ? Sight::kInternal : Sight::kAccount; }
    TableView& View() const { return mCursor.GetTableProxy().GetView(); }
    /// What these give stays valid as long as the reader does.
    const TablePlan& Plan() {
        if (mDefinitionEpoch != RecordEpoch::GetDefinitions()) RefreshDefinitions();
        return *mPlan;
    }
    const std::shared_ptr<const TablePlan>& SharedPlan() const { return mPlan; }
    const TableRights& Rights() {
        if (mRights && mDefinitionEpoch == RecordEpoch::GetDefinitions()) return *mRights;
        return RefreshRights();
    }

    /// Whether fields of `table`, as seen from the occurrence `from` of the cursor's table, are the record's own.
    bool IsOwn(const HBAbstractKey& from, const HBAbstractKey& table) const {
        return from == table || IsOwnBaseTable(from, table);
    }
    /// The occurrence from which a formula that was written for `context` reaches `table`.
    const HBAbstractKey& GetStart(const HBAbstractKey& context, const HBAbstractKey& table);
    /// Valid until the next read; kRecordMissing when the cursor is on no record.
    Error ReadImage(std::string_view& image) {
        // Most reads are of the record that the one before read.
        if (mWorkingImage || mImageId != mCursor.GetRecordId() || mImageEpoch != RecordEpoch::GetData()) {
            return ReadNewImage(image);
        }
        image = mImage;
        return image.empty() ? Error::kRecordMissing : Error::kNone;
    }
    /// The record's count of changes as it was last committed. A record that is not read already, and not walked to,
    /// is not read for it: the count alone is read from a long one.
    Error ReadModCount(uint64_t& count);
    /// Whether the account may do that with the record. A create that the rights limit by a calculation is allowed
    /// here, and judged on the new record when it is committed.
    bool Allows(DBAccess::Selector selector);
    /// Whether the cursor is on a record that the account may not view, which shows nothing through it: its own
    /// fields, its related records and what is summarized of them. False on no record, and for internal eyes.
    bool HidesRecord();
    /// The rights by which the commit judges a record that the account creates or edits through the cursor, as the
    /// selector says; null when they allow every such record or none.
    std::shared_ptr<const TableRights> GetLimit(DBAccess::Selector selector);

    Error Read(DBData& value, const HBAbstractKey& from, const DBFieldSpec& spec, uint16_t summaryLevel,
               Purpose purpose) {
        if (!IsOwn(from, spec.GetTableKey())) return ReadRelated(value, from, spec, purpose);
        const TablePlan& plan = Plan();
        if (const FieldPlan* field = plan.Find(spec.GetFieldKey())) {
            return ReadField(value, *field, spec.GetRepetition(), summaryLevel, purpose);
        }
        return FailMissingField(value, plan);
    }
    Error ReadField(DBData& value, const FieldPlan& field, int16_t repetition,
                    uint16_t summaryLevel = DBCursor::kNoSummaryLevel, Purpose purpose = Purpose::kValue);
    /// The stored text of a text field that the record holds as ASCII, which Read would give without converting it.
    /// False for any other value, and wherever Read would do more than read the cell.
    bool ReadStoredASCII(const DBFieldSpec& spec, std::string_view& text) {
        return ReadStoredText(spec, text, nullptr) == StoredText::kASCII;
    }
    enum class StoredText { kNone, kASCII, kUnicode };
    /// The same, and with `unicode`, for a text without styles of other characters too, which Read would only expand:
    /// kUnicode with it expanded there.
    StoredText ReadStoredText(const DBFieldSpec& spec, std::string_view& ascii, unistring* unicode);
    /// Reads as if `image` were the record.
    Error ReadFrom(const std::string& image, const DBFieldSpec& spec, DBData& value);
    /// Every repetition, of each related record if the field is theirs.
    Error ForEachValue(const HBAbstractKey& from, const DBFieldSpec& spec,
                       const std::function<void(const DBData&)>& visit);
    /// What solving each repetition of one field in turn learns once for them all: whether the field's references are
    /// all empty, which stays as it was while only the field itself is written. One for each walk of a field's
    /// repetitions of one record.
    struct Repetitions {
        std::optional<bool> referencesEmpty;
    };
    /// The result of a field's formula, as a value of the field. A walk of its repetitions gives `repetitions`, so
    /// that each costs as much as the first, however many the field has.
    Error Solve(DBData& value, const FieldPlan& field, int16_t repetition,
                uint16_t summaryLevel = DBCursor::kNoSummaryLevel, Repetitions* repetitions = nullptr);

    /// A cursor on the first related record, or on none.
    Error GetFirstRelated(const HBAbstractKey& from, const HBAbstractKey& table,
                          std::shared_ptr<DBRecordCursor>& related);
    /// The cursor's set; for a cursor without one, the whole table.
    const std::shared_ptr<DBRowSet>& GetRowsToSummarize();

private:
    struct Related {
        std::shared_ptr<DBRecordCursor> cursor;
        DBRecordId parent = 0;
        uint64_t epoch = 0;
    };

    void RefreshDefinitions();
    const TableRights& RefreshRights();
    Error ReadNewImage(std::string_view& image);
    static Error FailMissingField(DBData& value, const TablePlan& plan);
    bool IsOwnBaseTable(const HBAbstractKey& from, const HBAbstractKey& table) const;
    Error CheckReadAccess(const FieldPlan& field);
    Error ReadRelated(DBData& value, const HBAbstractKey& from, const DBFieldSpec& spec, Purpose purpose);
    /// A cursor on the record that reads with the table's own sight, for the calculations solved as stored.
    const DBRecordCursor& GetStandIn();
    Error ReadComputed(DBData& value, const FieldPlan& field, int16_t repetition, uint16_t summaryLevel,
                       Purpose purpose);
    Error Decode(DBData& value, const FieldPlan& field, std::string_view cell) const;
    bool AreReferencesEmpty(const FieldPlan& field);
    /// Whether the field is a calculation of the record that is solved as it is read, and one of its chain can be
    /// solved ahead of it.
    static bool IsChained(const FieldPlan& field);
    /// Solves the field's first repetition after the unstored calculations of the record that it reads, and those that
    /// they read, from the far end of the chain on, so that each is solved with its inputs known and the evaluations
    /// nest no deeper; a chain longer than the evaluations may nest is too deep. False, having solved nothing, for a
    /// chain that goes round in a circle.
    bool SolveChainAhead(const FieldPlan& field, uint16_t summaryLevel, DBData& value, Error& error);
    /// Whether solving the field may name a variable or call a custom or plug-in function, in its own formula or in
    /// that of any calculation or summary that it reads, of its record or a related one, however deep.
    bool ReachesState(const FieldPlan& field);
    /// What SolveChainAhead knows of a calculation of this record; null when it knows nothing.
    const std::pair<DBData, Error>* FindSolved(const FieldPlan& field, int16_t repetition, uint16_t summaryLevel) const;

    const DBRecordCursor& mCursor;

    uint64_t mDefinitionEpoch = 0;
    std::shared_ptr<const TablePlan> mPlan;
    std::shared_ptr<const TableRights> mRights;
    /// A read that is under way may still use these.
    std::vector<std::shared_ptr<const void>> mRetired;
    /// The last context that was asked about, and whether it is an occurrence of the cursor's table.
    HBAbstractKey mContext;
    bool mContextIsOwn = false;

    RowCache mRows;
    std::string_view mImage;
    DBRecordId mImageId = 0;
    uint64_t mImageEpoch = 0;
    /// Where the last cell was found in mImage, or in the working image while one stands in.
    RowImage::Hint mCellHint;
    /// Stands in for the record while it is recalculated.
    const std::string* mWorkingImage = nullptr;
    /// The values of the calculations that SolveChainAhead solved, by field, of one record at one data epoch and
    /// summary level, while it is under way.
    std::vector<std::pair<DBData, Error>> mSolved;
    /// For each field of the plan `mSolvedPlan`, by its index, 1 more than where mSolved holds its value; 0 for none.
    std::vector<uint32_t> mSolvedSlots;
    const TablePlan* mSolvedPlan = nullptr;
    DBRecordId mSolvedId = 0;
    uint64_t mSolvedEpoch = 0;
    uint16_t mSolvedLevel = 0;
    bool mSolvingChain = false;
    /// How many links of a chain of the record's calculations are being solved one inside the other, before the rest
    /// of the chain is solved from its far end.
    size_t mLinksSolving = 0;
    /// What ReachesState found for the fields of the plan `mReachesPlan`, by index: 0 not yet asked, 1 no, 2 yes.
    std::vector<uint8_t> mReaches;
    const TablePlan* mReachesPlan = nullptr;

    DBRecordId mViewedId = 0;
    uint64_t mViewedEpoch = 0;
    bool mMayView = false;

    std::unique_ptr<DBRecordCursor> mStandIn;

    std::map<std::pair<HBAbstractKey, HBAbstractKey>, Related> mRelated;
    std::shared_ptr<DBRowSet> mWholeTable;
};

}  // namespace Zelto
