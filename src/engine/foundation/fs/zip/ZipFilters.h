#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tffs_imp {

class IByteSoup;
class IFileStream;
class DeflateStretch;
class DeflateAhead;

// Stream filters for the contents of zip entries. The context of each is null or points to a uint32_t that receives
// the CRC-32 of the bytes read.

/// Inflates raw deflate data; returns the bytes produced.
size_t StreamFilter_Decompress_ZipDeflate(IFileStream* source, size_t count, IFileStream* destination, void* context);
/// Deflates; returns the bytes produced, which are none at all for a count of 0.
size_t StreamFilter_Compress_ZipDeflate(IFileStream* source, size_t count, IFileStream* destination, void* context);
/// Copies unchanged; returns the bytes written.
size_t StreamFilter_Compress_ZipStore(IFileStream* source, size_t count, IFileStream* destination, void* context);
/// Writes nothing; returns the bytes read.
size_t StreamFilter_Compute_ZipCRC32(IFileStream* source, size_t count, IFileStream* destination, void* context);

struct ZipFilterResult {
    size_t produced = 0;
    bool complete = false;  ///< The deflate stream was read or written to its end.
};

/// The two deflate filters, for callers that need to know whether they got through. `Inflate` gives up rather than
/// produce more than `limit` bytes. `Deflate` works through a source of some megabytes in stretches of one, on up to
/// `threads` threads (0 for as many as the machine has, up to 4); its output is the same for any count.
ZipFilterResult Inflate(IFileStream* source, size_t count, IFileStream* destination, size_t limit, void* crc);
/// With `ahead`, the stretches that it deflated while the source was written are taken as they are; the source must
/// then be the store that `ahead` watched, read from its start. The output is the same as without.
ZipFilterResult Deflate(IFileStream* source, size_t count, IFileStream* destination, void* crc, unsigned threads = 0,
                        DeflateAhead* ahead = nullptr);

/// Deflates the stretches of a long entry while it is still being written, each on a thread of its own, so that
/// `Deflate` finds most of them done. Once a byte that a stretch read or was primed with is written again or cut off,
/// it forgets every stretch and deflates no more ahead. Used by one thread.
class DeflateAhead {
public:
    DeflateAhead();
    /// Waits for its threads.
    ~DeflateAhead();
    DeflateAhead(const DeflateAhead&) = delete;
    DeflateAhead& operator=(const DeflateAhead&) = delete;

    /// After the store was written from `position` on, or resized to `position`: starts deflating the stretches that
    /// it now holds whole, as far as threads are free for them.
    void Changed(IByteSoup& store, int64_t position);

    /// A stretch deflated ahead, whose bytes it keeps: the first few mebibytes of them in memory, the others in a
    /// temporary file.
    struct Done {
        /// Of its deflated bytes among those kept.
        int64_t position = 0;
        size_t length = 0;
        uint32_t crc = 0;
        size_t size = 0;
    };
    /// Waits for every thread, and gives the stretches from the first on that were deflated and do not end a source
    /// of `count` bytes. Starts no more.
    std::vector<Done> Finish(size_t count);
    /// The deflated bytes of a stretch that `Finish` gave; false when they cannot be read back.
    bool ReadDone(const Done& stretch, std::string& bytes);

private:
    struct Job {
        DeflateStretch* slot;
        std::thread thread;
    };

    /// A slot that no job holds, made when there is room for one more; null when every slot is busy.
    DeflateStretch* FreeSlot();
    /// Waits for the oldest job and keeps what it made.
    void Harvest();
    void Forget();

    std::vector<std::unique_ptr<DeflateStretch>> mSlots;
    std::vector<DeflateStretch*> mFree;
    std::deque<Job> mJobs;
    std::vector<Done> mDone;
    std::unique_ptr<IByteSoup> mDoneBytes;
    /// The next stretch to start, and the end of the bytes that the started ones read.
    size_t mNext = 0;
    bool mStopped = false;
};

}  // namespace tffs_imp
