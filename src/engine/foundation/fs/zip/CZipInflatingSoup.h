#pragma once

#include <memory>

#include "engine/foundation/fs/IByteSoup.h"
#include "engine/foundation/fs/Retained.h"

namespace tffs_imp {

/// The contents of a deflated entry, inflated as they are read: only the last stretch that was inflated is held, so
/// an entry read from start to end takes the same small room whatever its size. A read before that stretch inflates
/// again from the start. Reads past the bytes that the data gives, whether it ends early or is damaged, move nothing;
/// `damaged` tells which. Read-only, for one thread.
class CZipInflatingSoup final : public IByteSoup {
public:
    /// Keeps the archive's store. `size` is the size the entry declares, which no read goes past.
    CZipInflatingSoup(IByteSoup* archive, int64_t dataOffset, int64_t compressedSize, int64_t size);
    ~CZipInflatingSoup() override;

    size_t ReadAt(int64_t position, void* buffer, size_t count) override;
    size_t WriteAt(int64_t, const void*, size_t) override { return 0; }
    int Flush() override { return 0; }
    void SetSize(int64_t) override {}
    int64_t GetSize() override { return mSize; }

    /// Whether the data failed to inflate, or ended before the declared size.
    bool damaged() const { return mDamaged; }
    /// A new store on the same data, which inflates it from the start on its own.
    CZipInflatingSoup* Reopened() const;

private:
    class Inflater;

    /// Inflates the next stretch; false when nothing more comes.
    bool InflateNext();

    Retained<IByteSoup> mArchive;
    int64_t mDataOffset;
    int64_t mCompressedSize;
    int64_t mSize;
    std::unique_ptr<Inflater> mInflater;
    bool mDamaged = false;
};

}  // namespace tffs_imp
