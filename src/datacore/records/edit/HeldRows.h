#pragma once

#include <deque>
#include <map>
#include <set>

#include "basekit/core/ByteBuffer.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/table/TableView.h"

namespace Zelto {

class DBRecordCursor;

/// The records that a transaction has opened through one occurrence.
struct HeldTable {
    std::shared_ptr<DBTableProxy> proxy;
    /// The file of the occurrence; it may close before the table's own does.
    std::weak_ptr<DBFileUser> file;
    const DBFileUser* fileAddress;
    HBAbstractKey occurrence;
    std::vector<PendingRow*> rows;

    /// An internal cursor without a set: of the occurrence while its file is open, else of the base table.
    DBRecordCursor MakeCursor() const;
    /// What the rows do to the table, or with `undone` what taking them back does.
    RecordNotices GetNotices(bool undone) const;
};

struct HeldRequest {
    std::shared_ptr<DBRequestSet> set;
    DBRecordId id;
    /// None for one that the transaction has created.
    std::optional<DBRequest> before;
    /// That of the set; when it has been emptied since, there is nothing to put back.
    uint64_t generation;
};

/// What one transaction has open, and the notices that it owes.
struct HeldRows {
    explicit HeldRows(const DBTransaction& owner) : transaction(owner) {}

    /// Null when the cursor's record is not open here.
    PendingRow* Find(const DBCursor& cursor) {
        const bool isLast = lastRow && lastTable == &cursor.GetTableProxy() && lastRow->id == cursor.GetRecordId();
        return isLast ? lastRow : Search(cursor);
    }
    /// Takes on a row that was just opened or created for a cursor's table.
    void Add(const DBCursor& cursor, PendingRow& row);
    /// Lets go of some rows of a table.
    void Release(HeldTable& table, std::span<PendingRow* const> rows);
    void ReleaseTable(HeldTable& table);
    void ReleaseAll();

    /// Lets go of the rows that are opened during its life, unless it is told to keep them. Nothing else may let go of
    /// rows meanwhile.
    class Attempt {
    public:
        explicit Attempt(HeldRows& held);
        ~Attempt();
        void Keep() { mKept = true; }

    private:
        HeldRows& mHeld;
        std::vector<size_t> mSizes;
        size_t mNotices;
        bool mKept = false;
    };

    /// Queues a notice of a pending change, unless the transaction holds its notices back. `field` is one of `plan`.
    void Notify(DBTableProxy& table, uint32_t change, DBRecordId record,
                const std::shared_ptr<const TablePlan>& plan = nullptr, const FieldPlan* field = nullptr);
    /// Each public operation ends with it, when everything is in order again.
    void DeliverNotices() {
        if (!notices.empty()) DeliverQueued();
    }

    struct Notice {
        std::shared_ptr<DBTableProxy> table;
        uint32_t change;
        DBRecordId record;
        std::shared_ptr<const TablePlan> plan;
        const FieldPlan* field;
    };

    const DBTransaction& transaction;
    std::deque<HeldTable> tables;
    std::vector<HeldRequest> requests;
    int64_t rowCount = 0;
    /// Goes up when all rows are let go of, which a handler may cause in the middle of an operation.
    uint64_t generation = 0;
    /// For encoding values.
    std::string scratch;

    std::vector<Notice> notices;
    /// Of commits and aborts.
    std::map<std::shared_ptr<DBTableProxy>, RecordNotices> heldBack;
    /// Tables whose files have commits that are not on the disk yet.
    std::set<std::shared_ptr<DBTableProxy>> unsynced;
    /// Global values are not pending: a put changes them at once. While `keepingGlobals`, the values of each table as
    /// they were before its first put, for DBTransaction::RestoreGlobals.
    bool keepingGlobals = false;
    std::map<std::shared_ptr<DBTableProxy>, std::string> globalsBefore;
    /// What SaveForReconnect has set aside.
    std::weak_ptr<DBFileUser> savedFile;
    ByteBuffer savedRows;

private:
    PendingRow* Search(const DBCursor& cursor);
    void DeliverQueued();

    const DBTableProxy* lastTable = nullptr;
    PendingRow* lastRow = nullptr;
};

}  // namespace Zelto
