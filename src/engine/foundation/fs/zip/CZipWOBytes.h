#pragma once

#include "engine/foundation/fs/memory/CSpillingSoup.h"
#include "engine/foundation/fs/zip/CZipWOFileSystem.h"
#include "engine/foundation/fs/zip/ZipFilters.h"

namespace tffs_imp {

/// Gathers the bytes of one entry, and writes them into the archive when it is destroyed. Past its first few
/// mebibytes, an entry waits in a temporary file.
class CZipWOBytes final : public IByteSoup {
public:
    static constexpr size_t kHeldBytes = size_t{4} << 20;

    CZipWOBytes(CZipWOFileSystem* fileSystem, CZipEntry* entry) : mFileSystem(fileSystem), mEntry(entry) {}
    ~CZipWOBytes() override { mFileSystem->WriteLocalFile(&mStore, mEntry.Get(), &mAhead); }

    size_t ReadAt(int64_t position, void* buffer, size_t count) override {
        return mStore.ReadAt(position, buffer, count);
    }
    size_t WriteAt(int64_t position, const void* buffer, size_t count) override {
        const size_t written = mStore.WriteAt(position, buffer, count);
        mAhead.Changed(mStore, position);
        return written;
    }
    int Flush() override { return mStore.Flush(); }
    void SetSize(int64_t size) override {
        mStore.SetSize(size);
        mAhead.Changed(mStore, size);
    }
    int64_t GetSize() override { return mStore.GetSize(); }

private:
    CSpillingSoup mStore{kHeldBytes};
    /// A long entry is deflated a stretch at a time while it is written.
    DeflateAhead mAhead;
    Retained<CZipWOFileSystem> mFileSystem;
    Retained<CZipEntry> mEntry;
};

}  // namespace tffs_imp
