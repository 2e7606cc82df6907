/*
 * Chooses the script that holds the file by the kind of file, and passes it the file's path.
 */
#include "support/datacore/FileHolder.h"

namespace Zelto::Test {

FileHolder::FileHolder(const std::filesystem::path& file, Kind kind)
    : LocalPeer(kind == Kind::kSQLite ? "tests/support/datacore/peers/sqlite_holder.py"
                                      : "tests/support/datacore/peers/file_holder.py",
                {file.string()}) {}

}  // namespace Zelto::Test
