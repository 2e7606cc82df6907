#pragma once

#include "engine/foundation/fs/IByteSoup.h"
#include "engine/foundation/fs/IFileStream.h"
#include "engine/foundation/fs/Retained.h"

namespace tffs_imp {

/// A stream over any byte store, with a position of its own. Without a store it is empty and takes nothing.
class CBasicStream : public IFileStream {
public:
    /// Keeps the store, which may be null.
    explicit CBasicStream(IByteSoup* store) : mStore(store) {}

    void SetFileObject(IByteSoup* store) { mStore = Retained(store); }

    /// A number that stands for this object; it is no descriptor.
    int Fileno() override;
    /// Lets go of the store.
    int Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    void Rewind() override { mPosition = 0; }
    /// A position before the start becomes 0; one past the end is allowed.
    int Seek(int64_t offset, int whence) override;
    int64_t Tell() override { return mPosition; }
    int Eof() override { return mPosition >= Length(); }
    int Flush() override { return mStore ? mStore->Flush() : -1; }
    int64_t Length() override { return mStore ? mStore->GetSize() : 0; }
    IFileStream* CloneStream() override { return new CBasicStream(mStore.Get()); }
    IByteSoup* GetFileObject() override { return mStore.Get(); }

private:
    size_t BytesToMove(const void* buffer, size_t size, size_t count) const;
    size_t Advance(size_t bytes, size_t itemSize);

    int64_t mPosition = 0;
    Retained<IByteSoup> mStore;
};

}  // namespace tffs_imp
