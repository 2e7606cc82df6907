#pragma once

#include "engine/foundation/fs/TFFSMemory.h"
#include "engine/foundation/fs/memory/CMemorySoup.h"

namespace tffs_imp {

/// A store in one block of its own, which grows with writes past its end.
class CMallocSoup final : public CMemorySoup {
public:
    static constexpr int64_t kMaxSize = UINT32_MAX;

    explicit CMallocSoup(int64_t size) : CMemorySoup(nullptr, 0) { SetSize(size); }

    /// Up to `kMaxSize`; new bytes are zero. Without memory the store stays as it was.
    void SetSize(int64_t size) override;

private:
    Block mBlock;
};

}  // namespace tffs_imp
