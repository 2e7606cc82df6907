#pragma once

#include "engine/foundation/fs/posix/CPosixPath.h"
#include "engine/foundation/fs/tffs.h"

namespace tffs_imp {

/// Names a file whose streams go through a shared memory mapping.
class CPosixMmapPath final : public CPosixPath {
public:
    CPosixMmapPath(IFileSystem* fileSystem, const TFFSMmapSpec& spec)
        : CPosixPath(fileSystem, spec.path), mLength(spec.length), mProtection(spec.protection), mOffset(spec.offset) {}

    IPath* ClonePath() const override { return new CPosixMmapPath(*this); }
    IFileStream* OpenStream(const char* mode) override;

private:
    size_t mLength;
    int mProtection;
    int64_t mOffset;
};

}  // namespace tffs_imp
