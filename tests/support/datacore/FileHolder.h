#pragma once

#include "support/datacore/LocalPeer.h"

namespace Zelto::Test {

/// Another process that holds a file as its writer does, until it is stopped: a database file of the library, or an
/// SQLite database, whose writers lock it as SQLite does.
class FileHolder : public LocalPeer {
public:
    enum class Kind { kDatabaseFile, kSQLite };

    explicit FileHolder(const std::filesystem::path& file, Kind kind = Kind::kDatabaseFile);

    /// Whether an opener of this process has waited for a database file since the holder took it.
    bool IsAwaited() const { return std::filesystem::exists(Folder() / "awaited"); }
};

}  // namespace Zelto::Test
