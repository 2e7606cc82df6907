#pragma once

#include <map>
#include <span>

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/find/RecordJoin.h"

namespace Zelto {

/// Deletes records in a transaction, with those that their relationships delete. It queues notices without delivering
/// them.
class RecordDeleter {
public:
    explicit RecordDeleter(DBTransaction& transaction) : mTransaction(transaction) {}

    /// The records are of the cursor's occurrence. Stops at the first that cannot be deleted with all that must go.
    Error Delete(const DBRecordCursor& cursor, std::span<const DBRecordId> records);

private:
    Error DeleteWithRelated(const DBRecordCursor& record);
    const std::vector<RecordJoin::Cascade>& GetCascades(const DBTableProxy& table);

    DBTransaction& mTransaction;
    std::map<const DBTableProxy*, std::vector<RecordJoin::Cascade>> mCascades;
};

}  // namespace Zelto
