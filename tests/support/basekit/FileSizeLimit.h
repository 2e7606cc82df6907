#pragma once

#include <cstdint>

namespace Zelto::Test {

/// Lets no file of the process grow beyond a size, as `ulimit -f` does: a write past it fails with EFBIG (told as
/// kFileTooLarge), where it would raise a signal otherwise. The limit and the signal's handling come back when the
/// object goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    uint64_t mSoftBefore = 0;
    uint64_t mHardBefore = 0;
    void (*mHandler)(int) = nullptr;
};

}  // namespace Zelto::Test
