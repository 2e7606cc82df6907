/*
 * Forwards reads and writes to another store, shifted by a fixed start: with mStart 100, position
 * 5 reaches byte 105 of that store. CountWithin first holds the count to the window's own length,
 * not to the size of the store behind it.
 */
#pragma once

#include "engine/foundation/fs/IByteSoup.h"
#include "engine/foundation/fs/Retained.h"

namespace tffs_imp {

/// A window of fixed length on another store, which it keeps.
class CByteRangeSoup final : public IByteSoup {
public:
    CByteRangeSoup(IByteSoup* store, int64_t start, int64_t length) : mStore(store), mStart(start), mLength(length) {}

    size_t ReadAt(int64_t position, void* buffer, size_t count) override {
        // A missing store or buffer turns the count into zero, and the next line then leaves the
        // store alone.
        count = mStore && buffer ? CountWithin(mLength, position, count) : 0;
        return count ? mStore->ReadAt(mStart + position, buffer, count) : 0;
    }
    size_t WriteAt(int64_t position, const void* buffer, size_t count) override {
        count = mStore && buffer ? CountWithin(mLength, position, count) : 0;
        return count ? mStore->WriteAt(mStart + position, buffer, count) : 0;
    }
    // Does not reach the store behind the window.
    int Flush() override { return 0; }
    void SetSize(int64_t) override {}
    int64_t GetSize() override { return mLength; }

private:
    Retained<IByteSoup> mStore;
    int64_t mStart;
    int64_t mLength;
};

}  // namespace tffs_imp
