#include "engine/foundation/fs/zip/CZipROFileStream.h"

#include <algorithm>
#include <cerrno>

#include "engine/foundation/fs/memory/CByteRangeSoup.h"
#include "engine/foundation/fs/memory/CChunkySoup.h"
#include "engine/foundation/fs/tffs.h"
#include "engine/foundation/fs/zip/CZipEntry.h"
#include "engine/foundation/fs/zip/CZipInflatingSoup.h"
#include "engine/foundation/fs/zip/ZipFilters.h"
#include "engine/foundation/fs/zip/ZipFormat.h"

namespace tffs_imp {

namespace {

// Writers that stream cannot know the sizes yet when they write a local header. They leave 0 there, or all bits set.
bool IsDeclared(int64_t size) { return size != 0 && size != kZipMaxSize; }

// An entry is inflated into memory, so what it may grow to is bounded by what it takes in the archive: a few bytes
// that claim gigabytes, or inflate to them, are damage. Text and XML stay far below this ratio.
constexpr int64_t kMaxInflateRatio = kTFFSZipInflateRatio;
constexpr int64_t kInflateAllowance = int64_t{64} << 20;
// A deflated entry that declares more than this is inflated as it is read rather than held whole.
constexpr int64_t kInflatedWholeUpTo = int64_t{16} << 20;

int64_t InflateBound(int64_t compressedSize) { return std::max(kInflateAllowance, compressedSize * kMaxInflateRatio); }

int64_t InflateLimit(int64_t compressedSize, int64_t declaredSize) {
    return std::min(IsDeclared(declaredSize) ? declaredSize : kZipMaxSize, InflateBound(compressedSize));
}

/// A stream of its own on an entry inflated as it is read, with an inflating store of its own.
class InflatingStream final : public CBasicStream {
public:
    explicit InflatingStream(CZipInflatingSoup* adopted) : CBasicStream(adopted), mInflating(Adopt(adopted)) {}

    size_t Read(void* buffer, size_t size, size_t count) override {
        const size_t moved = CBasicStream::Read(buffer, size, count);
        if (mInflating->damaged()) SetLastError(EIO);
        return moved;
    }
    IFileStream* CloneStream() override { return new InflatingStream(mInflating->Reopened()); }

private:
    Retained<CZipInflatingSoup> mInflating;
};

}  // namespace

CZipROFileStream::CZipROFileStream(IFileStream& archive, int64_t localHeaderOffset, const CZipEntry* entry)
    : CBasicStream(nullptr), mArchive(&archive), mLocalHeaderOffset(localHeaderOffset) {
    SetLastError(LoadContents(entry));
}

int32_t CZipROFileStream::LoadContents(const CZipEntry* entry) {
    ZipLocalHeader header;
    if (!ReadRecordAt(*mArchive, mLocalHeaderOffset, header)) return EIO;

    const int64_t dataOffset = mLocalHeaderOffset + header.LengthBeforeData();
    const auto orFromEntry = [&](int64_t size) {
        return IsDeclared(size) || !entry ? size : entry->GetCompressedSize();
    };
    switch (header.fields.method) {
        case kZipStored: return OpenStored(dataOffset, orFromEntry(header.fields.size)) ? 0 : EIO;
        case kZipDeflated:
            return OpenDeflated(dataOffset, orFromEntry(header.fields.compressedSize), header.fields.size);
        default: return ENOTSUP;
    }
}

bool CZipROFileStream::OpenStored(int64_t dataOffset, int64_t size) {
    const int64_t present = std::clamp<int64_t>(mArchive->Length() - dataOffset, 0, size);
    SetFileObject(Adopt(new CByteRangeSoup(mArchive->GetFileObject(), dataOffset, present)).Get());
    return present == size;
}

int32_t CZipROFileStream::OpenDeflated(int64_t dataOffset, int64_t compressedSize, int64_t declaredSize) {
    if (compressedSize == 0) return OpenStored(dataOffset, 0) ? 0 : EIO;
    if (mArchive->Seek(dataOffset, SEEK_SET) != 0) return EIO;

    // An entry that declares more than it may grow to is refused before a byte of it is inflated.
    if (IsDeclared(declaredSize) && declaredSize > InflateBound(compressedSize)) return EFBIG;
    const int64_t limit = InflateLimit(compressedSize, declaredSize);
    if (IsDeclared(declaredSize) && declaredSize > kInflatedWholeUpTo && declaredSize <= limit) {
        mInflating = Adopt(new CZipInflatingSoup(mArchive->GetFileObject(), dataOffset, compressedSize, declaredSize));
        SetFileObject(mInflating.Get());
        return 0;
    }
    const auto store = Adopt(CreateGrowableByteSoupInMemory(limit));
    SetFileObject(store.Get());
    const bool complete = Inflate(mArchive.Get(), compressedSize, this, limit, nullptr).complete;
    const int64_t produced = Tell();
    store->SetSize(produced);
    Rewind();
    if (!complete && produced >= InflateBound(compressedSize)) return EFBIG;
    return complete && (!IsDeclared(declaredSize) || produced == declaredSize) ? 0 : EIO;
}

size_t CZipROFileStream::Read(void* buffer, size_t size, size_t count) {
    const size_t moved = CBasicStream::Read(buffer, size, count);
    if (mInflating && mInflating->damaged()) SetLastError(EIO);
    return moved;
}

IFileStream* CZipROFileStream::CloneStream() {
    if (!mInflating) return CBasicStream::CloneStream();
    return new InflatingStream(mInflating->Reopened());
}

int CZipROFileStream::Close() {
    mArchive->Close();
    return CBasicStream::Close();
}

}  // namespace tffs_imp
