/*
 * Gives random access to the contents of a deflated zip entry while holding one inflated stretch
 * at a time. ReadAt copies from the stretch that covers the wanted position and calls InflateNext
 * until it gets there; InflateNext feeds compressed bytes from the archive to zlib and records
 * where the new stretch lies. The zlib state moves only forward, so a read before the held stretch
 * replaces the Inflater and begins again at the first byte. The damage flag belongs to the store
 * and survives that restart.
 */
#include "engine/foundation/fs/zip/CZipInflatingSoup.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/foundation/fs/TFFSMemory.h"

namespace tffs_imp {

namespace {

// Negative window bits make zlib expect raw deflate data, without a zlib header or checksum, as
// zip entries hold it; 15 allows the full 32 KiB window.
constexpr int kRawDeflateWindowBits = -15;
constexpr size_t kInputSize = size_t{64} << 10;
constexpr size_t kStretchSize = size_t{256} << 10;

}  // namespace

/// One pass of zlib over the entry's data, from its start, with the stretch it last produced.
class CZipInflatingSoup::Inflater {
public:
    Inflater() {
        mStream.zalloc = [](voidpf, uInt count, uInt size) { return Memory().allocateZeroed(count, size); };
        mStream.zfree = [](voidpf, voidpf block) { Memory().free(block); };
        // inflateInit2 runs only when both buffers were allocated, and the destructor calls
        // inflateEnd only if it succeeded. Otherwise InflateNext returns false and reads move
        // nothing.
        mReady = mInput && mStretch && inflateInit2(&mStream, kRawDeflateWindowBits) == Z_OK;
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater() {
        if (mReady) inflateEnd(&mStream);
    }

    bool mReady = false;
    bool mEnded = false;
    bool mFailed = false;
    z_stream mStream{};
    const Block mInput = AllocateBytes(kInputSize);
    const Block mStretch = AllocateBytes(kStretchSize);
    int64_t mConsumed = 0;      ///< Of the compressed bytes.
    int64_t mStretchStart = 0;  ///< Where the stretch lies in the contents.
    size_t mStretchLength = 0;
};

CZipInflatingSoup::CZipInflatingSoup(IByteSoup* archive, int64_t dataOffset, int64_t compressedSize, int64_t size)
    : mArchive(archive), mDataOffset(dataOffset), mCompressedSize(compressedSize), mSize(size) {}

CZipInflatingSoup::~CZipInflatingSoup() = default;

CZipInflatingSoup* CZipInflatingSoup::Reopened() const {
    return new CZipInflatingSoup(mArchive.Get(), mDataOffset, mCompressedSize, mSize);
}

bool CZipInflatingSoup::InflateNext() {
    Inflater& in = *mInflater;
    if (!in.mReady || in.mEnded || in.mFailed) return false;
    // The new stretch begins where the last one ended, so this must come before the length is
    // cleared.
    in.mStretchStart += static_cast<int64_t>(in.mStretchLength);
    in.mStretchLength = 0;
    in.mStream.next_out = reinterpret_cast<Bytef*>(in.mStretch.get());
    in.mStream.avail_out = static_cast<uInt>(kStretchSize);
    while (in.mStream.avail_out > 0 && !in.mEnded && !in.mFailed) {
        if (in.mStream.avail_in == 0) {
            const size_t wanted = static_cast<size_t>(std::min<int64_t>(kInputSize, mCompressedSize - in.mConsumed));
            const size_t got = wanted ? mArchive->ReadAt(mDataOffset + in.mConsumed, in.mInput.get(), wanted) : 0;
            if (got == 0) {
                in.mFailed = true;  // The data stops before the deflate stream ends.
                break;
            }
            in.mConsumed += static_cast<int64_t>(got);
            in.mStream.next_in = reinterpret_cast<const Bytef*>(in.mInput.get());
            in.mStream.avail_in = static_cast<uInt>(got);
        }
        // Z_BUF_ERROR only means that this call could make no progress, so it does not count as
        // damage.
        const int status = inflate(&in.mStream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            in.mEnded = true;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            in.mFailed = true;
        }
    }
    in.mStretchLength = kStretchSize - in.mStream.avail_out;
    // No more than the declared size is given out: what lies beyond it is damage.
    const int64_t room = mSize - in.mStretchStart;
    // With a declared size of 300 KiB, the second stretch starts at 256 KiB and has 44 KiB of
    // room; if 50 KiB come out, it is cut to 44.
    if (static_cast<int64_t>(in.mStretchLength) > room) {
        in.mStretchLength = static_cast<size_t>(std::max<int64_t>(room, 0));
        in.mFailed = true;
    }
    const int64_t produced = in.mStretchStart + static_cast<int64_t>(in.mStretchLength);
    if (in.mFailed || (in.mEnded && produced != mSize)) mDamaged = true;
    return in.mStretchLength > 0;
}

size_t CZipInflatingSoup::ReadAt(int64_t position, void* buffer, size_t count) {
    count = buffer ? CountWithin(mSize, position, count) : 0;
    size_t moved = 0;
    while (moved < count) {
        const int64_t at = position + static_cast<int64_t>(moved);
        if (!mInflater || at < mInflater->mStretchStart) mInflater = std::make_unique<Inflater>();
        Inflater& in = *mInflater;
        const int64_t end = in.mStretchStart + static_cast<int64_t>(in.mStretchLength);
        if (at >= end) {
            if (!InflateNext()) break;
            continue;
        }
        const size_t offset = static_cast<size_t>(at - in.mStretchStart);
        // A read of 10 KiB at 250 KiB takes 6 KiB from the first stretch and 4 KiB from the next.
        const size_t part = std::min(count - moved, in.mStretchLength - offset);
        std::memcpy(static_cast<char*>(buffer) + moved, in.mStretch.get() + offset, part);
        moved += part;
    }
    return moved;
}

}  // namespace tffs_imp
