#pragma once

#include "engine/foundation/fs/TFFSObject.h"

namespace tffs_imp {

class IByteSoup;

/// Bytes read and written at a position, after the C library's stream functions.
class IFileStream : public TFFSObject {
public:
    virtual int Fileno() = 0;
    /// The object stays alive, but moves no more bytes.
    virtual int Close() = 0;
    /// Both return the number of whole items moved.
    virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
    virtual void Rewind() = 0;
    /// 0, or -1 on failure. `whence` is SEEK_SET, SEEK_CUR or SEEK_END.
    virtual int Seek(int64_t offset, int whence) = 0;
    virtual int64_t Tell() = 0;
    virtual int Eof() = 0;
    virtual int Flush() = 0;
    virtual int64_t Length() = 0;
    /// A new stream on the same bytes, with a position of its own.
    virtual IFileStream* CloneStream() = 0;
    /// The byte store under the stream (borrowed), or null.
    virtual IByteSoup* GetFileObject() = 0;
};

}  // namespace tffs_imp
