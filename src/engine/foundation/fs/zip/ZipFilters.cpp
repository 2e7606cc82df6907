#include "engine/foundation/fs/zip/ZipFilters.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>

#include "engine/foundation/fs/IFileStream.h"
#include "engine/foundation/fs/StreamFilters.h"
#include "engine/foundation/fs/TFFSMemory.h"

namespace tffs_imp {

namespace {

constexpr int kRawDeflateWindowBits = -15;
constexpr int kDeflateMemoryLevel = 8;

/// A zlib stream that works in memory of the installed allocator and writes what it produces to a destination.
class Coder {
public:
    enum class Direction { kInflate, kDeflate };

    Coder(Direction direction, IFileStream& destination, size_t limit)
        : mInflates(direction == Direction::kInflate), mDestination(destination), mLimit(limit) {
        mStream.zalloc = [](voidpf, uInt count, uInt size) { return Memory().allocateZeroed(count, size); };
        mStream.zfree = [](voidpf, voidpf block) { Memory().free(block); };
        const int status = mInflates ? inflateInit2(&mStream, kRawDeflateWindowBits)
                                     : deflateInit2(&mStream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawDeflateWindowBits,
                                                    kDeflateMemoryLevel, Z_DEFAULT_STRATEGY);
        mReady = status == Z_OK;
    }
    Coder(const Coder&) = delete;
    Coder& operator=(const Coder&) = delete;
    ~Coder() {
        if (mReady) (mInflates ? inflateEnd : deflateEnd)(&mStream);
    }

    /// True when more input is welcome: the stream has neither ended nor failed.
    bool Feed(const char* bytes, size_t size, int flush) {
        if (!mReady || !mOutput) return false;
        mStream.next_in = reinterpret_cast<const Bytef*>(bytes);
        mStream.avail_in = static_cast<uInt>(size);
        do {
            mStream.next_out = reinterpret_cast<Bytef*>(mOutput.get());
            mStream.avail_out = kFilterBufferSize;
            const int status = (mInflates ? inflate : deflate)(&mStream, flush);
            if (!WriteOutput()) return false;
            mResult.complete = status == Z_STREAM_END;
            if (status != Z_OK && status != Z_BUF_ERROR) return false;
        } while (mStream.avail_out == 0);
        return true;
    }

    ZipFilterResult Result() const { return mResult; }

private:
    bool WriteOutput() {
        const size_t size = kFilterBufferSize - mStream.avail_out;
        const size_t written = mDestination.Write(mOutput.get(), 1, std::min(size, mLimit - mResult.produced));
        mResult.produced += written;
        return written == size;
    }

    const bool mInflates;
    IFileStream& mDestination;
    const size_t mLimit;
    const Block mOutput = AllocateBytes(kFilterBufferSize);
    z_stream mStream{};
    bool mReady = false;
    ZipFilterResult mResult;
};

/// `PumpStream`, which also stores the CRC-32 of the bytes read when there is a place for it.
size_t PumpWithCRC(IFileStream* source, size_t count, void* crcOut,
                   const std::function<size_t(const char*, size_t)>& take) {
    uLong crc = 0;
    const size_t total = PumpStream(source, count, [&](const char* bytes, size_t size) {
        if (crcOut) crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes), size);
        return take(bytes, size);
    });
    if (crcOut) *static_cast<uint32_t*>(crcOut) = static_cast<uint32_t>(crc);
    return total;
}

}  // namespace

ZipFilterResult Inflate(IFileStream* source, size_t count, IFileStream* destination, size_t limit, void* crc) {
    if (!destination) return {};
    Coder coder(Coder::Direction::kInflate, *destination, limit);
    PumpWithCRC(source, count, crc,
                [&](const char* bytes, size_t size) { return coder.Feed(bytes, size, Z_NO_FLUSH) ? size : 0; });
    return coder.Result();
}

ZipFilterResult Deflate(IFileStream* source, size_t count, IFileStream* destination, void* crc) {
    if (!destination) return {};
    if (count == 0) {
        if (crc) *static_cast<uint32_t*>(crc) = 0;
        return {.complete = true};
    }
    Coder coder(Coder::Direction::kDeflate, *destination, SIZE_MAX);
    size_t remaining = count;
    PumpWithCRC(source, count, crc, [&](const char* bytes, size_t size) {
        remaining -= size;
        return coder.Feed(bytes, size, remaining == 0 ? Z_FINISH : Z_NO_FLUSH) ? size : 0;
    });
    return coder.Result();
}

size_t StreamFilter_Decompress_ZipDeflate(IFileStream* source, size_t count, IFileStream* destination, void* context) {
    return Inflate(source, count, destination, SIZE_MAX, context).produced;
}

size_t StreamFilter_Compress_ZipDeflate(IFileStream* source, size_t count, IFileStream* destination, void* context) {
    return Deflate(source, count, destination, context).produced;
}

size_t StreamFilter_Compress_ZipStore(IFileStream* source, size_t count, IFileStream* destination, void* context) {
    if (!destination) return 0;
    return PumpWithCRC(source, count, context,
                       [&](const char* bytes, size_t size) { return destination->Write(bytes, 1, size); });
}

size_t StreamFilter_Compute_ZipCRC32(IFileStream* source, size_t count, IFileStream*, void* context) {
    return PumpWithCRC(source, count, context, [](const char*, size_t size) { return size; });
}

}  // namespace tffs_imp
