#include "support/datacore/FileHolder.h"

namespace Zelto::Test {

FileHolder::FileHolder(const std::filesystem::path& file)
    : LocalPeer("tests/support/datacore/peers/file_holder.py", {file.string()}) {}

}  // namespace Zelto::Test
