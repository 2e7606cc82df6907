#pragma once

#include "engine/foundation/fs/IByteSoup.h"

namespace tffs_imp {

class IPath;

/// A store over a file descriptor. Failures leave their errno value as the last error; without a descriptor it is
/// EBADF.
class CPosixFileSoup final : public IByteSoup {
public:
    /// Opens the file and owns the descriptor.
    CPosixFileSoup(IPath* path, int flags, uint16_t permissions);
    CPosixFileSoup(int descriptor, bool ownsDescriptor) : mDescriptor(descriptor), mOwnsDescriptor(ownsDescriptor) {}
    CPosixFileSoup(const CPosixFileSoup&) = delete;
    ~CPosixFileSoup() override { DropDescriptor(); }

    size_t ReadAt(int64_t position, void* buffer, size_t count) override;
    size_t WriteAt(int64_t position, const void* buffer, size_t count) override;
    int Flush() override;
    void SetSize(int64_t size) override;
    int64_t GetSize() override;

    /// Stops using the descriptor, and closes it if it is owned.
    void DropDescriptor();

private:
    int mDescriptor = -1;
    bool mOwnsDescriptor = true;
};

}  // namespace tffs_imp
