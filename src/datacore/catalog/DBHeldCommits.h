#pragma once

#include <optional>

#include "basekit/core/Error.h"
#include "datacore/store/SqlTransaction.h"

namespace Zelto {

class DBFileUser;

/// Holds what is committed to a file from now on in one transaction, which a failure or a stop drops at once however
/// many rows it holds, and which leaves the file as it was, its catalogs' counters too: for members that are made
/// ahead of other work and are to be kept only with it, as the table, fields and layout that an import makes for its
/// records. Members that commit meanwhile are part of it, and the file's own caches forget them when it is dropped.
/// Dropped when it is destroyed open. For the thread that made it, which holds the file's storage meanwhile. A user
/// of a file that is only read commits to memory alone, which is not held.
class DBHeldCommits {
public:
    explicit DBHeldCommits(DBFileUser& file);
    DBHeldCommits(const DBHeldCommits&) = delete;
    DBHeldCommits& operator=(const DBHeldCommits&) = delete;
    ~DBHeldCommits();

    /// Why it could not begin.
    const Error& GetError() const { return mError; }
    /// Whether it is still to be kept or dropped.
    bool IsOpen() const;
    /// Whether what it holds is in the file: kept by the batch of records after it or by Keep, or never held, as by a
    /// user of a file that is only read. False while it is open, and once it was dropped, as with a batch whose commit
    /// failed.
    bool IsKept() const;
    /// From now on the next commit of a batch of records that a stop may end, as an import's are, keeps it too. Until
    /// then a commit inside it that a stop ends rolls it back whole at once, and it is left to be dropped. When that
    /// batch's commit fails, it fails with it, and is dropped.
    void KeepWithNextBatch();
    /// Keeps it now, unless it was kept before; an error when it could not be, or when the batch that was to keep it
    /// failed, and it is then dropped.
    [[nodiscard]] Error Keep();
    void Drop();

private:
    /// Lets the transaction go, and tells the caches of members when it was rolled back, since that sets the
    /// catalogs' modification counts back, which they must not take for their own.
    void LetGo();

    std::optional<SqlTransaction> mTransaction;
    /// Whether what it held is in the file, once the transaction is let go.
    bool mKept = true;
    Error mError;
};

}  // namespace Zelto
