/*
 * Reports success for closing, seeking and flushing, while reads and writes count zero items.
 */
#pragma once

#include "engine/foundation/fs/IFileStream.h"

namespace tffs_imp {

/// A stream that moves no bytes.
class CNullFileStream final : public IFileStream {
public:
    int Fileno() override { return -1; }
    int Close() override { return 0; }
    size_t Read(void*, size_t, size_t) override { return 0; }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    void Rewind() override {}
    int Seek(int64_t, int) override { return 0; }
    int64_t Tell() override { return 0; }
    // Stays 0 even though reads give nothing, so a reading loop has to stop on Read's count.
    int Eof() override { return 0; }
    int Flush() override { return 0; }
    int64_t Length() override { return 0; }
    IFileStream* CloneStream() override {
        // With no state to separate, a clone is this same object with one more reference, which
        // its holder must release.
        Retain();
        return this;
    }
    IByteSoup* GetFileObject() override { return nullptr; }
};

}  // namespace tffs_imp
