#pragma once

#include "support/datacore/LocalPeer.h"

namespace Zelto::Test {

/// Another process that holds a file as its writer does, until it is stopped.
class FileHolder : public LocalPeer {
public:
    explicit FileHolder(const std::filesystem::path& file);

    /// Whether an opener of this process has waited for the file since the holder took it.
    bool IsAwaited() const { return std::filesystem::exists(Folder() / "awaited"); }
};

}  // namespace Zelto::Test
