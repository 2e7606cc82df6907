#pragma once

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/QuadChar.h"

namespace Zelto {

class SwapIStream;
class SwapOStream;

/// The bytes of the common record of print settings or a page format, by which a caller tells whether it changed.
class CommonPrintDataModKey {
public:
    /// Takes the payload of the record with that tag; the key is empty when there is none.
    void Set(SwapIStream& stream, QuadChar tag);
    /// Writes the key as a record; an empty key writes nothing.
    void Write(SwapOStream& stream, QuadChar tag) const;

    bool IsValid() const { return !mBytes.empty(); }
    /// An empty key equals no key, not even another empty one.
    bool operator==(const CommonPrintDataModKey& other) const { return IsValid() && mBytes == other.mBytes; }

private:
    ByteBuffer mBytes;
};

}  // namespace Zelto
