/*
 * Turns positionless reads and writes on a byte store into a stream with a current position.
 * Transfers are first limited by `BytesToMove`, then done by the store, then booked by `Advance`.
 * The position stays between 0 and INT64_MAX, which the arithmetic here relies on.
 */
#include "engine/foundation/fs/memory/CBasicStream.h"

#include <cstdio>

namespace tffs_imp {

int CBasicStream::Fileno() {
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    // Folds the upper half of the address into the lower, so that both count; the result can be
    // negative.
    return static_cast<int>(address ^ (address >> 32));
}

int CBasicStream::Close() {
    mStore = {};
    return 0;
}

size_t CBasicStream::BytesToMove(const void* buffer, size_t size, size_t count) const {
    if (!mStore || !buffer || size == 0) return 0;
    const auto room = static_cast<size_t>(INT64_MAX - mPosition);
    // Dividing first keeps the product from overflowing: with room for 10 bytes, five items of 4
    // become two, or 8 bytes.
    return size * std::min(count, room / size);
}

size_t CBasicStream::Advance(size_t bytes, size_t itemSize) {
    mPosition += static_cast<int64_t>(bytes);
    // A partial item moves the position but is not counted: 10 bytes of 4-byte items give 2.
    return bytes / itemSize;
}

size_t CBasicStream::Read(void* buffer, size_t size, size_t count) {
    const size_t bytes = BytesToMove(buffer, size, count);
    return bytes ? Advance(mStore->ReadAt(mPosition, buffer, bytes), size) : 0;
}

size_t CBasicStream::Write(const void* buffer, size_t size, size_t count) {
    const size_t bytes = BytesToMove(buffer, size, count);
    return bytes ? Advance(mStore->WriteAt(mPosition, buffer, bytes), size) : 0;
}

int CBasicStream::Seek(int64_t offset, int whence) {
    int64_t origin = 0;
    switch (whence) {
        case SEEK_SET: break;
        case SEEK_CUR: origin = mPosition; break;
        case SEEK_END: origin = Length(); break;
        default: return -1;
    }
    // Compared by subtraction because the sum itself could overflow. A failed seek leaves the
    // position alone, while going back 25 from 10 succeeds and lands on 0.
    if (offset > INT64_MAX - origin) return -1;
    mPosition = std::max<int64_t>(origin + offset, 0);
    return 0;
}

}  // namespace tffs_imp
