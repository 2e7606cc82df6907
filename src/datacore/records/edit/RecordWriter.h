#pragma once

#include <optional>

#include "datacore/records/cursor/RecordReader.h"

namespace Zelto {

class DBTransaction;
struct RelationHop;

/// Changes one open record, with all that follows from a change: stored calculations, entered values and lookups. It
/// lives for one operation, and queues notices without delivering them.
class RecordWriter {
public:
    /// `cursor` is on the row.
    RecordWriter(DBTransaction& transaction, const DBRecordCursor& cursor, PendingRow& row)
        : mTransaction(transaction),
          mCursor(cursor),
          mReader(RecordReader::Of(cursor)),
          mPlan(mReader.Plan()),
          mRow(row) {}

    /// Gives the transaction's row for the cursor's record, opening it for `purpose` if need be.
    static Error Open(DBTransaction& transaction, const DBRecordCursor& cursor, DBAccess::Selector purpose,
                      PendingRow*& row);
    /// DBCursor::PutData.
    static Error PutData(DBTransaction& transaction, DBRecordCursor& cursor, DBData& value, const DBFieldSpec& spec,
                         InteractiveErrorHandler* handler, bool validate);

    struct NewRecord {
        /// 0 for the next one.
        DBRecordId id = 0;
        /// The record to copy; it may be the cursor that is to move.
        const DBRecordCursor* source = nullptr;
        bool plain = false;
    };
    /// Each moves `cursor` to the new record, and leaves its set alone. The account's right to create is the caller's
    /// to check.
    static Error Create(DBTransaction& transaction, DBRecordCursor& cursor, const NewRecord& record);
    /// Also creates the records that are missing on the way from `parent`.
    static Error CreateRelated(DBTransaction& transaction, const DBRecordCursor& parent, DBRecordCursor& cursor,
                               const NewRecord& record);

    /// Writes a value of the field's type, and does or defers what follows.
    void Write(const FieldPlan& field, int16_t repetition, const DBData& value);
    /// Does what was deferred.
    void Settle();
    /// Does the calculations or the lookups that follow from a field again, whether or not it has changed.
    void Redo(const HBAbstractKey& field, bool calculations, bool lookups);
    /// Settles the row, enters what is entered on commit, and brings it in line with a changed schema.
    Error PrepareToCommit();

private:
    /// What has changed, by the index of the field.
    using Changes = std::vector<bool>;
    enum class Moment { kCreation, kDuplication, kCommit };

    static Error PutRelated(DBTransaction& transaction, const DBRecordCursor& cursor, DBData& value,
                            const DBFieldSpec& spec, InteractiveErrorHandler* handler, bool validate);
    static Error CreateAcross(DBTransaction& transaction, const DBRecordCursor& parent, const RelationHop& hop,
                              DBRecordCursor& cursor, const NewRecord& record);
    static Error CopyCells(const DBRecordCursor& source, std::string& image);

    bool IsDeferred() const;
    void NoteWriter();
    bool SetCell(const FieldPlan& field, int16_t repetition, const DBData& value);
    /// Converts first, and notes the change.
    void Enter(const FieldPlan& field, int16_t repetition, DBData& value, Changes& changes);
    /// Where a walk of a field's repetitions in their order found the last cell, so that each costs one step: it
    /// stays true while the image only grows at its end.
    struct CellWalk {
        RowImage::Hint hint;
        uint64_t version = 0;
    };
    bool IsEmpty(const FieldPlan& field, int16_t repetition, CellWalk& walk) const;
    bool AutoEnters(const FieldPlan& field) const;
    const DBRecordCursor& Internal();
    /// A cursor on the record that reads what the account may read, whatever the writer's own cursor reads: what is
    /// entered or looked up for the account holds nothing else.
    const DBRecordCursor& AccountsView();

    Error EnterValues(Moment moment, Changes& changes);
    Error MakeValue(const FieldPlan& field, Moment moment, DBData& value);
    void Propagate(Changes& changes, bool isCreation);
    void Calculate(const FieldPlan& field, Changes& changes);
    void LookUp(const FieldPlan& field, Changes& changes);
    DBRecordId FindLookupSource(const DBField::LookupDef& lookup);

    DBTransaction& mTransaction;
    const DBRecordCursor& mCursor;
    RecordReader& mReader;
    const TablePlan& mPlan;
    PendingRow& mRow;
    std::unique_ptr<DBRecordCursor> mInternal;
    std::unique_ptr<DBRecordCursor> mAccounts;
};

}  // namespace Zelto
