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
    /// From now on the next commit of a batch of records that a stop may end, as an import's are, keeps it too. Until
    /// then a commit inside it that a stop ends rolls it back whole at once, and it is left to be dropped.
    void KeepWithNextBatch();
    /// Keeps it now, unless it was kept before; an error when it could not be, and it is then dropped.
    [[nodiscard]] Error Keep();
    void Drop();

private:
    std::optional<SqlTransaction> mTransaction;
    Error mError;
};

}  // namespace Zelto
