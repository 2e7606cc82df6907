#pragma once

#include <memory>
#include <vector>

#include "basekit/core/Error.h"
#include "datacore/calc/DBCalcRecord.h"
#include "datacore/records/cursor/DBRow.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

class DBData;
class DBField;
class DBFileUser;
class DBRelatedSet;
class DBRowSet;
class DBSortSpec;
class DBTableProxy;
class DBTransaction;
class InteractiveErrorHandler;

/// Whether a read failed because the account may not view the record or read the field.
inline bool IsReadDenied(const Error& error) {
    return error == Error::kRecordAccessDenied || error == Error::kFieldAccessDenied;
}
class unistring;

/// Which fields fill themselves in when a row is written.
struct DBAutoEntry {
    bool enabled = true;
    /// When there is a list, only the fields with these keys.
    std::shared_ptr<const std::vector<HBAbstractKey>> only;
};

/// A place in a row set, through which the row there is read and written. The place is a row's key, so it stays with
/// the row however the set changes; KBegin lies before the first row and KEnd after the last.
///
/// A cursor serves one thread at a time, and copies are cheap. One that was made without a set has no rows, and neither
/// a file nor a table to give.
class DBCursor : public DBCalcRecord {
public:
    /// As the most characters to read: all of them.
    static constexpr uint32_t kWholeValue = 0xFFFF;
    static constexpr uint16_t kMaxBreakLevel = 0xFFFF;

    /// Marks that the user interface keeps on a cursor and hands on to its copies.
    enum AccessFlags : uint16_t {
        kRowAccessMask = 0x0F,        ///< Cleared on leaving the record.
        kInheritedAccessMask = 0xF0,  ///< Taken over by the cursors of portals.
        kForDisplay = 0x4000,
    };

    virtual ~DBCursor();
    virtual std::unique_ptr<DBCursor> Clone() const = 0;
    virtual bool IsRequestCursor() const = 0;

    /// `portalRow` when there is one and `table` is its occurrence or lies beyond it, else `record`.
    static const DBCursor& Choose(const DBCursor& record, const DBCursor* portalRow, const HBAbstractKey& table);
    static DBCursor& Choose(DBCursor& record, DBCursor* portalRow, const HBAbstractKey& table);
    static const DBCursor& Choose(const DBCursor& record, const DBCursor* portalRow, const DBFieldSpec& field) {
        return Choose(record, portalRow, field.GetTableKey());
    }

    // What the cursor walks

    bool HasTable() const { return mProxy != nullptr; }
    /// The file to which the occurrence belongs.
    DBFileUser& GetFileUser() const { return *mFile; }
    /// The occurrence; KUnknown without a set.
    const HBAbstractKey& GetTableKey() const { return mTableKey; }
    DBTableProxy& GetTableProxy() const { return *mProxy; }
    const std::shared_ptr<DBRowSet>& GetRowSet() const { return mRowSet; }
    /// Null when the set is of another kind.
    std::shared_ptr<DBRelatedSet> GetRelatedSet() const;
    int64_t GetRowCount() const;
    /// The order that the rows are in; empty while they are unsorted.
    DBSortSpec GetSortSpec() const;

    bool IsSameTableAlias(const HBAbstractKey& table) const { return table == mTableKey; }
    bool IsSameTableAlias(const DBFieldSpec& field) const { return IsSameTableAlias(field.GetTableKey()); }
    /// For an occurrence or a base table of the cursor's file.
    bool IsSameBaseTable(const HBAbstractKey& table) const;
    bool IsSameBaseTable(const DBCursor& other) const { return mProxy && mProxy == other.mProxy; }
    /// Whether both stand on one record, through whatever occurrences, or on one request.
    bool IsSameRow(const DBCursor& other) const;
    /// Whether editing through `other` opens this row too: it is another record, shown as part of this one.
    bool IsParentOf(const DBCursor& other) const;

    // Position

    const HBAbstractKey& GetRowKey() const { return mKey; }
    /// 0 unless the key is valid.
    DBRecordId GetRecordId() const { return mId; }
    /// From 1; 0 when the cursor is on no row of its set.
    int64_t GetRowOffset() const;
    DBRow GetRow() const { return DBRow(mKey, GetRowOffset()); }
    /// Whether the key could name a row: it is not KBegin, KEnd or KUnknown.
    bool IsValidRowKey() const { return mId != 0; }
    /// Whether the table has the row, in the set or not, and the user has not deleted it.
    virtual bool RowExists() const = 0;
    bool IsInSet() const;
    /// RowExists and IsInSet.
    bool IsOnRecord() const { return IsInSet() && RowExists(); }

    /// Goes to a key, whether or not there is such a row.
    void Set(const HBAbstractKey& row);
    /// Goes to a row by its number. When there is none the answer is false and the cursor is at KBegin or KEnd; on the
    /// line for a new related record, which follows the last, it is at KUnknown.
    bool Get(int64_t number);
    /// Each moves within the break range. Stepping off an end answers false and leaves the cursor at KEnd or KBegin.
    bool GetNext() { return Move(true); }
    bool GetPrev() { return Move(false); }
    /// GetNext or GetPrev, except that a cursor which finds no row stays where it is.
    bool Step(bool forward);
    /// So many steps, forward or back.
    bool Offset(int64_t count);
    /// From a place that is no row of the set, goes to the row that has taken it, else to the last; in an empty set, to
    /// KBegin. Tells whether the key changed.
    bool GetNearest();

    /// Between neighbours of a sorted set lies a break of the level (see DBSortSpec::FindEntryLevel) of the outermost
    /// field in which they differ, or 0; the ends are breaks of the highest level. A step goes across the nearest break
    /// of at least `low`, provided that is at most `high`; otherwise it fails and the cursor stays.
    void SetBreakRange(uint16_t low = 0, uint16_t high = kMaxBreakLevel) {
        mBreakLow = low;
        mBreakHigh = high;
    }
    uint16_t GetBreakLow() const { return mBreakLow; }
    uint16_t GetBreakHigh() const { return mBreakHigh; }

    /// Bracket a walk over many rows, so that they are read ahead from its start. Any walk is noticed before long.
    void BeginIteration() { mIterating = true; }
    void EndIteration() { mIterating = false; }
    /// The ids of at most `count` rows from the cursor's own on, in the order of a set that is sorted; empty when the
    /// rows are in the order of their ids, or the cursor is on none.
    std::vector<DBRecordId> GetIdsAhead(size_t count) const;

    /// The record id as text.
    unistring GetUniqueId() const;
    void SetUniqueId(const unistring& id);
    /// The number of commits that changed the record, its creation included, as a serial key.
    virtual HBAbstractKey GetModCount() const = 0;

    // Rights. Each answers kRecordAccessDenied when the account lacks it.

    virtual Error GetReadAccess() const = 0;
    /// A create that the rights limit by a calculation is allowed here; the commit judges the new record.
    virtual Error GetCreateAccess() const = 0;
    virtual bool CanModify() const = 0;
    virtual bool CanDelete() const = 0;
    /// Whether the set is a related one with a line for a new record.
    bool CanCreateRelated() const;
    uint16_t GetAccessFlags() const { return mAccessFlags; }
    void SetAccessFlags(uint16_t flags) { mAccessFlags = flags; }

    // Values. The spec alone says which field is meant, so the DBField may be left out.

    /// Reads one repetition, with what the user's transactions have pending, in the locale of the table's file. A field
    /// of another occurrence is read from the first related record. Global fields need no record. On an error the value
    /// is empty: kRecordMissing, kFieldMissing, kRelationshipMissing, kRepetitionInvalid, kRecordAccessDenied (the
    /// account may not view the record, nor anything through it) and kFieldAccessDenied (nor the field).
    /// `summaryLevel` is that of DBSummary::GetData. The value is never cut short, whatever `sizeHint`.
    Error GetData(DBData& value, const DBFieldSpec& spec, const DBField& /*field*/, uint32_t /*sizeHint*/ = kWholeValue,
                  uint16_t summaryLevel = kNoSummaryLevel) const {
        return GetData(value, spec, summaryLevel);
    }
    virtual Error GetData(DBData& value, const DBFieldSpec& spec, uint16_t summaryLevel = kNoSummaryLevel) const = 0;

    /// Writes one repetition, opening the row in the transaction if need be, and converting `value` in place to the
    /// field's type and locale. Global fields change at once and need no record.
    ///
    /// A field of another occurrence goes to the first related record; where there is none, and on a related set's
    /// cursor that is on no row, the record is created if the relationship allows, and the latter cursor moves to it.
    /// With `validate` the rules that concern the value alone are checked now, and `handler` decides about a breach.
    /// Nothing is written on an error: those of GetData and DBTransaction::Add, kFieldNotModifiable, a DBFieldError.
    Error PutData(DBTransaction& transaction, DBData& value, const DBFieldSpec& spec, const DBField& /*field*/,
                  InteractiveErrorHandler* handler = nullptr, bool validate = false) {
        return PutData(transaction, value, spec, handler, validate);
    }
    virtual Error PutData(DBTransaction& transaction, DBData& value, const DBFieldSpec& spec,
                          InteractiveErrorHandler* handler = nullptr, bool validate = false) = 0;

    /// Makes a row, empty or as a copy of that of `source`, adds it to the set and moves to it. It has its final key.
    /// With `plain`, nothing is filled in automatically.
    virtual Error Create(DBTransaction& transaction, const DBCursor* source = nullptr, bool plain = false) = 0;
    /// Deletes up to `count` rows from the cursor's on, and stops at the first that cannot be deleted. The cursor keeps
    /// its key.
    virtual Error Delete(DBTransaction& transaction, int64_t count = 1, InteractiveErrorHandler* handler = nullptr) = 0;

    /// For what is written through this cursor. A list that is not empty names the only fields that fill themselves in.
    void SetAutoEntryEnabled(bool enabled, const std::vector<HBAbstractKey>* fields = nullptr);
    const DBAutoEntry& GetAutoEntry() const { return mAutoEntry; }

    const DBCursor* AsCursor() const override { return this; }
    HBSerialKey<5> GetCalcTableKey() const override { return mTableKey; }
    bool LeadsToTable(const DBCalcRecord& parent, const HBSerialKey<5>& table) const override;
    Error GetRecordValue(DBGetId id, DBData& value) const override;

protected:
    DBCursor();
    DBCursor(const DBCursor& other);
    DBCursor& operator=(const DBCursor& other);

    /// Goes to KBegin of another set, or of none.
    void Attach(std::shared_ptr<DBRowSet> rows);
    /// `offset` is the row's number, if it is known.
    void MoveTo(DBRecordId id, int64_t offset = 0);

    DBFileUser* mFile = nullptr;
    HBAbstractKey mTableKey = KUnknown;
    std::shared_ptr<DBTableProxy> mProxy;
    std::shared_ptr<DBRowSet> mRowSet;
    bool mIterating = false;

private:
    bool Move(bool forward);

    HBAbstractKey mKey = KBegin;
    DBRecordId mId = 0;
    /// Where the row was last seen, which is also where its successor is once it has left the set.
    mutable int64_t mOffset = 0;
    uint16_t mBreakLow = 0;
    uint16_t mBreakHigh = kMaxBreakLevel;
    uint16_t mAccessFlags = 0;
    DBAutoEntry mAutoEntry;
};

}  // namespace Zelto
