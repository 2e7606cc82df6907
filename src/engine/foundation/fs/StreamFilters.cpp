/*
 * Moves stream data through one small buffer. `PumpStream` does the reading and leaves the use of
 * each piece to a callback, which the copying filter fills with a write to the destination.
 */
#include "engine/foundation/fs/StreamFilters.h"

#include <algorithm>

#include "engine/foundation/fs/IFileStream.h"
#include "engine/foundation/fs/TFFSMemory.h"

namespace tffs_imp {

size_t PumpStream(IFileStream* source, size_t count, const std::function<size_t(const char*, size_t)>& take) {
    if (!source || count == 0) return 0;
    const size_t capacity = std::min(count, kFilterBufferSize);
    const Block buffer = AllocateBytes(capacity);
    if (!buffer) return 0;

    size_t total = 0;
    while (total < count) {
        // Items of size 1 make the result a byte count. A count of 1200 is read as 512, 512 and
        // 176.
        const size_t read = source->Read(buffer.get(), 1, std::min(count - total, capacity));
        if (read == 0) break;
        const size_t taken = take(buffer.get(), read);
        // Counts what was taken, not what was read: after a short take the source stands further
        // on than the total says.
        total += taken;
        if (taken < read) break;
    }
    return total;
}

size_t StreamFilter_CopyData(IFileStream* source, size_t count, IFileStream* destination, void*) {
    if (!destination) return 0;
    return PumpStream(source, count,
                      [&](const char* bytes, size_t size) { return destination->Write(bytes, 1, size); });
}

size_t StreamFilter_Null(IFileStream*, size_t, IFileStream*, void*) { return 0; }

}  // namespace tffs_imp
