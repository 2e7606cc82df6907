#include "engine/foundation/fs/zip/ZipFilters.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "basekit/thread/LaunchThread.h"
#include "engine/foundation/fs/IByteSoup.h"
#include "engine/foundation/fs/IFileStream.h"
#include "engine/foundation/fs/StreamFilters.h"
#include "engine/foundation/fs/TFFSMemory.h"
#include "engine/foundation/fs/memory/CSpillingSoup.h"
#include "engine/foundation/fs/zip/PrimedDeflate.h"

namespace tffs_imp {

namespace {

constexpr int kDeflateMemoryLevel = 8;

/// Sources at least this long are deflated in stretches, side by side.
constexpr size_t kStretchedDeflateFrom = size_t{4} << 20;
constexpr size_t kStretchSize = size_t{1} << 20;
/// The deflated bytes of stretches done ahead that stay in memory; those after them wait in a temporary file.
constexpr size_t kHeldDeflatedBytes = size_t{4} << 20;
/// What a sync flush may add to the bound that zlib gives for a finished stream.
constexpr size_t kFlushAllowance = 64;
constexpr unsigned kMostDeflateThreads = 4;

void UseInstalledAllocator(z_stream& stream) {
    stream.zalloc = [](voidpf, uInt count, uInt size) { return Memory().allocateZeroed(count, size); };
    stream.zfree = [](voidpf, voidpf block) { Memory().free(block); };
}

/// A zlib stream that works in memory of the installed allocator and writes what it produces to a destination.
class Coder {
public:
    enum class Direction { kInflate, kDeflate };

    Coder(Direction direction, IFileStream& destination, size_t limit)
        : mInflates(direction == Direction::kInflate), mDestination(destination), mLimit(limit) {
        UseInstalledAllocator(mStream);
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

/// One stretch of a deflate stream, deflated on its own: primed with the bytes before it, it ends with a sync flush on
/// a byte boundary, so that the stretches laid end to end make one stream, or it ends the stream. Everything it needs
/// is allocated when it is made, so that it can be deflated on any thread.
class DeflateStretch {
public:
    DeflateStretch() : mInput(AllocateBytes(kDeflateHistory + kStretchSize)) {
        UseInstalledAllocator(mStream);
        mReady = deflateInit2(&mStream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawDeflateWindowBits, kDeflateMemoryLevel,
                              Z_DEFAULT_STRATEGY) == Z_OK;
        if (!mReady) return;
        mCapacity = deflateBound(&mStream, kStretchSize) + kFlushAllowance;
        mOutput = AllocateBytes(mCapacity);
    }
    DeflateStretch(const DeflateStretch&) = delete;
    DeflateStretch& operator=(const DeflateStretch&) = delete;
    ~DeflateStretch() {
        if (mReady) deflateEnd(&mStream);
    }

    bool Usable() const { return mReady && mInput && mOutput; }

    /// Reads up to a stretch of the source, after the last bytes that `previous` held; gives the count read.
    size_t Fill(IFileStream& source, size_t count, const DeflateStretch* previous) {
        // The previous stretch may be this one.
        const size_t held = previous ? previous->mHistory + previous->mSize : 0;
        mHistory = std::min(held, kDeflateHistory);
        if (mHistory > 0) std::memmove(mInput.get(), previous->mInput.get() + held - mHistory, mHistory);
        mSize = source.Read(mInput.get() + mHistory, 1, std::min(count, kStretchSize));
        return mSize;
    }

    /// Takes the source's first bytes as the ones before the next stretch that this one is filled with.
    bool Prime(IFileStream& source, size_t count) {
        mHistory = 0;
        mSize = source.Read(mInput.get(), 1, count);
        return mSize == count;
    }

    /// Reads the stretch of the store that starts at `start`, with the bytes before it; false when it is not whole.
    bool FillAt(IByteSoup& store, size_t start) {
        mHistory = std::min(start, kDeflateHistory);
        const size_t wanted = mHistory + kStretchSize;
        const size_t read = store.ReadAt(static_cast<int64_t>(start - mHistory), mInput.get(), wanted);
        mSize = kStretchSize;
        return read == wanted;
    }

    /// Deflates what was read, finishing the stream when it is the last stretch. Allocates nothing.
    void Deflate(bool last) {
        mFinished.store(false, std::memory_order_relaxed);
        DeflateNow(last);
        mFinished.store(true, std::memory_order_release);
    }

    /// Whether the last `Deflate` returned.
    bool Finished() const { return mFinished.load(std::memory_order_acquire); }

    bool Completed() const { return mCompleted; }
    const char* Output() const { return mOutput.get(); }
    size_t Produced() const { return mProduced; }
    size_t Size() const { return mSize; }
    uLong CRC() const { return mCRC; }

private:
    void DeflateNow(bool last) {
        const auto* data = reinterpret_cast<const Bytef*>(mInput.get());
        mCRC = crc32_z(0, data + mHistory, mSize);
        mCompleted = DeflatePrimedStretch(mStream, data, mHistory, mSize, last, mOutput.get(), mCapacity, mProduced);
    }

    const Block mInput;
    Block mOutput;
    size_t mCapacity = 0;
    z_stream mStream{};
    bool mReady = false;
    size_t mHistory = 0;
    size_t mSize = 0;
    size_t mProduced = 0;
    uLong mCRC = 0;
    bool mCompleted = false;
    std::atomic<bool> mFinished{false};
};

namespace {

/// How many stretches are deflated side by side when the caller leaves it to the machine.
unsigned DefaultThreads() { return std::min(std::max(std::thread::hardware_concurrency(), 1u), kMostDeflateThreads); }

/// Deflates a long source a stretch at a time, several stretches side by side. The stretches do not depend on how many
/// threads there are, so neither does the output.
ZipFilterResult DeflateInStretches(IFileStream& source, size_t count, IFileStream& destination, void* crcOut,
                                   unsigned threads, DeflateAhead* ahead) {
    if (threads == 0) threads = DefaultThreads();
    ZipFilterResult result;
    uLong crc = 0;
    const auto finish = [&] {
        if (crcOut) *static_cast<uint32_t*>(crcOut) = static_cast<uint32_t>(crc);
        return result;
    };

    // What was deflated ahead comes first.
    const std::vector<DeflateAhead::Done> done = ahead ? ahead->Finish(count) : std::vector<DeflateAhead::Done>();
    std::string bytes;
    for (const DeflateAhead::Done& stretch : done) {
        if (!ahead->ReadDone(stretch, bytes)) return finish();
        const size_t written = destination.Write(bytes.data(), 1, bytes.size());
        result.produced += written;
        crc = crc32_combine(crc, stretch.crc, static_cast<z_off_t>(stretch.size));
        if (written != bytes.size()) return finish();
    }
    const size_t start = done.size() * kStretchSize;

    const size_t stretches = (count - start + kStretchSize - 1) / kStretchSize;
    const size_t width = std::min<size_t>(threads, stretches);
    std::vector<std::unique_ptr<DeflateStretch>> slots;
    for (size_t i = 0; i < width; ++i) {
        auto slot = std::make_unique<DeflateStretch>();
        if (!slot->Usable()) break;
        slots.push_back(std::move(slot));
    }
    if (slots.empty()) return finish();

    size_t remaining = count - start;
    const DeflateStretch* previous = nullptr;
    bool sound = true;
    if (start > 0) {
        // The first slot holds the bytes before the rest, as if it had been filled with them.
        const size_t history = std::min(start, kDeflateHistory);
        sound = source.Seek(static_cast<int64_t>(start - history), SEEK_SET) == 0 && slots[0]->Prime(source, history);
        previous = slots[0].get();
    }
    while (sound && remaining > 0) {
        // Fill as many slots as there are, each primed from the one before it; the first from the last of the round
        // before, which is filled again only after it.
        size_t filled = 0;
        bool last = false;
        for (; filled < slots.size() && remaining > 0; ++filled) {
            const size_t wanted = std::min(remaining, kStretchSize);
            const size_t read = slots[filled]->Fill(source, wanted, previous);
            remaining -= read;
            previous = slots[filled].get();
            // A source that ends early has what was read deflated, and its stream left unfinished.
            if (read < wanted) sound = false;
            if (read < wanted || remaining == 0) {
                last = remaining == 0 && sound;
                ++filled;
                break;
            }
        }

        std::vector<std::thread> helpers;
        for (size_t i = 1; i < filled; ++i) {
            const bool finishes = last && i + 1 == filled;
            helpers.push_back(Zelto::LaunchThread([slot = slots[i].get(), finishes] { slot->Deflate(finishes); }));
        }
        slots[0]->Deflate(last && filled == 1);
        for (std::thread& helper : helpers) {
            if (helper.joinable()) helper.join();
        }

        for (size_t i = 0; i < filled; ++i) {
            const DeflateStretch& slot = *slots[i];
            if (!slot.Completed()) {
                sound = false;
                break;
            }
            const size_t written = destination.Write(slot.Output(), 1, slot.Produced());
            result.produced += written;
            crc = crc32_combine(crc, slot.CRC(), static_cast<z_off_t>(slot.Size()));
            if (written != slot.Produced()) {
                sound = false;
                break;
            }
        }
        result.complete = sound && last;
    }
    return finish();
}

}  // namespace

ZipFilterResult Inflate(IFileStream* source, size_t count, IFileStream* destination, size_t limit, void* crc) {
    if (!destination) return {};
    Coder coder(Coder::Direction::kInflate, *destination, limit);
    PumpWithCRC(source, count, crc,
                [&](const char* bytes, size_t size) { return coder.Feed(bytes, size, Z_NO_FLUSH) ? size : 0; });
    return coder.Result();
}

DeflateAhead::DeflateAhead() = default;

DeflateAhead::~DeflateAhead() { Forget(); }

void DeflateAhead::Changed(IByteSoup& store, int64_t position) {
    // Stretches kept from before a stop are forgotten too, once what they read changes.
    const int64_t size = store.GetSize();
    const auto frontier = static_cast<int64_t>(mNext * kStretchSize);
    if (position < frontier || size < frontier) {
        Forget();
        mStopped = true;
        return;
    }
    if (mStopped) return;
    // A source that stays below this size is deflated in one piece.
    if (size < static_cast<int64_t>(kStretchedDeflateFrom)) return;
    while (static_cast<int64_t>((mNext + 1) * kStretchSize) <= size) {
        DeflateStretch* slot = FreeSlot();
        if (!slot) return;
        if (!slot->FillAt(store, mNext * kStretchSize)) {
            mFree.push_back(slot);
            mStopped = true;
            return;
        }
        mJobs.push_back({slot, Zelto::LaunchThread([slot] { slot->Deflate(false); })});
        ++mNext;
    }
}

std::vector<DeflateAhead::Done> DeflateAhead::Finish(size_t count) {
    while (!mJobs.empty()) Harvest();
    mStopped = true;
    std::vector<Done> done = std::move(mDone);
    mDone.clear();
    // The stretch that ends the source finishes the stream, which one deflated ahead does not.
    while (!done.empty() && done.size() * kStretchSize >= count) done.pop_back();
    return done;
}

bool DeflateAhead::ReadDone(const Done& stretch, std::string& bytes) {
    bytes.resize(stretch.length);
    return stretch.length == 0 ||
           (mDoneBytes && mDoneBytes->ReadAt(stretch.position, bytes.data(), stretch.length) == stretch.length);
}

DeflateStretch* DeflateAhead::FreeSlot() {
    if (mFree.empty() && mSlots.size() < DefaultThreads()) {
        auto slot = std::make_unique<DeflateStretch>();
        if (slot->Usable()) {
            mFree.push_back(slot.get());
            mSlots.push_back(std::move(slot));
        }
    }
    if (mFree.empty() && !mJobs.empty() && mJobs.front().slot->Finished()) Harvest();
    if (mFree.empty()) return nullptr;
    DeflateStretch* slot = mFree.back();
    mFree.pop_back();
    return slot;
}

void DeflateAhead::Harvest() {
    Job job = std::move(mJobs.front());
    mJobs.pop_front();
    if (job.thread.joinable()) job.thread.join();
    const DeflateStretch& slot = *job.slot;
    if (!slot.Completed()) {
        mStopped = true;  // What follows it cannot be used either.
    } else if (!mStopped) {
        if (!mDoneBytes) mDoneBytes = std::make_unique<CSpillingSoup>(kHeldDeflatedBytes);
        const int64_t position = mDoneBytes->GetSize();
        if (mDoneBytes->WriteAt(position, slot.Output(), slot.Produced()) == slot.Produced()) {
            mDone.push_back({position, slot.Produced(), static_cast<uint32_t>(slot.CRC()), slot.Size()});
        } else {
            mStopped = true;  // The stretch after this one would have nothing before it.
        }
    }
    mFree.push_back(job.slot);
}

void DeflateAhead::Forget() {
    for (Job& job : mJobs) {
        if (job.thread.joinable()) job.thread.join();
        mFree.push_back(job.slot);
    }
    mJobs.clear();
    mDone.clear();
    mDoneBytes.reset();
    mNext = 0;
}

ZipFilterResult Deflate(IFileStream* source, size_t count, IFileStream* destination, void* crc, unsigned threads,
                        DeflateAhead* ahead) {
    if (!destination) return {};
    if (count == 0) {
        if (crc) *static_cast<uint32_t*>(crc) = 0;
        return {.complete = true};
    }
    if (count >= kStretchedDeflateFrom && source)
        return DeflateInStretches(*source, count, *destination, crc, threads, ahead);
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
