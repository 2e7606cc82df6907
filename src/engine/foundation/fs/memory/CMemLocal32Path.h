#pragma once

#include "engine/foundation/fs/CFixedPath.h"
#include "engine/foundation/fs/tffs.h"

namespace tffs_imp {

/// Names a block of memory.
class CMemLocal32Path final : public CFixedPath {
public:
    CMemLocal32Path(IFileSystem* fileSystem, const TFFSMemorySpec& block);

    IPath* ClonePath() const override { return new CMemLocal32Path(*this); }
    /// A stream over the block, whatever the mode. An address that is null or has all bits set asks for a new block of
    /// that length, which grows as it is written.
    IFileStream* OpenStream(const char* mode) override;

private:
    TFFSMemorySpec mBlock;
};

}  // namespace tffs_imp
