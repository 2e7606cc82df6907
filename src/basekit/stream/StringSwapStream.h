#pragma once

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"

namespace Zelto {

/// A stream in memory that reads back what was written to it. Reading and writing each have their own position.
class StringSwapStream : public SwapOStream, public SwapIStream {
public:
    StringSwapStream() { Follow(GetBytes()); }

    using SwapOStream::GetBytes;
    // The position is the reader's.
    using SwapIStream::GetPosition;
    using SwapIStream::Seek;

    bool IsGood() const { return SwapOStream::IsGood() && SwapIStream::IsGood(); }
    explicit operator bool() const { return IsGood(); }
    void ClearFailure() {
        SwapOStream::ClearFailure();
        SwapIStream::ClearFailure();
    }
};

}  // namespace Zelto
