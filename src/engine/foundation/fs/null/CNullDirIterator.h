/*
 * Behaves as an empty directory: the first Read already gives null, the position stays 0, and no
 * sub-path can be made.
 */
#pragma once

#include "engine/foundation/fs/IDirIterator.h"

namespace tffs_imp {

/// Lists nothing.
class CNullDirIterator final : public IDirIterator {
public:
    int Close() override { return 0; }
    IDirEntry* Read() override { return nullptr; }
    void Rewind() override {}
    void Seek(long) override {}
    long Tell() const override { return 0; }
    IPath* CreateSubPath(const char*) override { return nullptr; }
};

}  // namespace tffs_imp
