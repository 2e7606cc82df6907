/*
 * Answers each call at once with zero or no effect, so a caller sees an empty store that takes no
 * bytes and never grows.
 */
#pragma once

#include "engine/foundation/fs/IByteSoup.h"

namespace tffs_imp {

/// A store that holds nothing.
class CNullByteSoup final : public IByteSoup {
public:
    size_t ReadAt(int64_t, void*, size_t) override { return 0; }
    size_t WriteAt(int64_t, const void*, size_t) override { return 0; }
    int Flush() override { return 0; }
    void SetSize(int64_t) override {}
    int64_t GetSize() override { return 0; }
};

}  // namespace tffs_imp
