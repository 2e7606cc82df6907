#pragma once

#include <cstdio>

#include "engine/foundation/fs/IFileStream.h"
#include "engine/foundation/fs/Retained.h"
#include "engine/foundation/fs/posix/CPosixFileSoup.h"

namespace tffs_imp {

/// A stream over a stdio file. After `Close` its operations fail with EBADF.
class CPosixFileStream final : public IFileStream {
public:
    /// Opens the file. Stores the new stream or null in `out` and returns the errno value.
    static int32_t Create(IPath* path, const char* mode, CPosixFileStream** out);

    CPosixFileStream(const CPosixFileStream&) = delete;
    ~CPosixFileStream() override { Close(); }

    int Fileno() override { return mFile ? fileno(mFile) : -1; }
    int Close() override;
    /// After a short read the last error is 0 at the end of the file and non-zero for a failure.
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    void Rewind() override;
    int Seek(int64_t offset, int whence) override;
    int64_t Tell() override;
    int Eof() override;
    int Flush() override;
    /// Does not count bytes that are still buffered.
    int64_t Length() override;
    /// The clone bypasses the stdio buffer, and moves no bytes once this stream is closed.
    IFileStream* CloneStream() override;
    IByteSoup* GetFileObject() override { return mStore.Get(); }

private:
    CPosixFileStream() = default;

    FILE* mFile = nullptr;
    Retained<CPosixFileSoup> mStore;
};

}  // namespace tffs_imp
