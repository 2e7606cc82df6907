#pragma once

#include "basekit/core/Error.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBFileUser;

/// Work on a table as a whole, which visits no record.
class DBQueryProgramRunner {
public:
    explicit DBQueryProgramRunner(DBFileUser& file) : mFile(file) {}

    /// Deletes every record of a base table at once, without cascading; the table itself stays. It needs the right to
    /// delete any record, and fails with kRecordLocked while one is open. `lockId` is the transaction id under which
    /// the caller has locked the table, or 0; its locks are freed, whatever the outcome. With `notify`, the windows of
    /// this user are told before the call returns. A stop of the thread's task before the deletion is committed takes
    /// it back whole, with kUserCanceled.
    Error DeleteTable(const HBAbstractKey& table, bool notify = true, uint32_t lockId = 0);

private:
    DBFileUser& mFile;
};

}  // namespace Zelto
