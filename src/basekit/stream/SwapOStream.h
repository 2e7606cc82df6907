#pragma once

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/QuadChar.h"
#include "basekit/geometry/CoordRect.h"
#include "basekit/text/unistring.h"

#include <bit>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace Zelto {

/// Writes big-endian, unpadded fields into memory, for SwapIStream to read. Failure is sticky: a stream that has
/// failed writes nothing until it is cleared.
class SwapOStream {
public:
    /// Writes into a buffer of its own.
    SwapOStream() : mBytes(&mOwned) {}
    /// Appends to `bytes`, which must outlive the stream.
    explicit SwapOStream(ByteBuffer& bytes) : mBytes(&bytes), mPosition(bytes.size()) {}
    SwapOStream(const SwapOStream&) = delete;
    SwapOStream& operator=(const SwapOStream&) = delete;
    virtual ~SwapOStream() = default;

    bool IsGood() const { return !mFailed; }
    explicit operator bool() const { return !mFailed; }
    void SetFailed() { mFailed = true; }
    void ClearFailure() { mFailed = false; }

    const ByteBuffer& GetBytes() const { return *mBytes; }
    /// Hands the bytes over and starts again, empty.
    ByteBuffer TakeBytes();
    size_t GetPosition() const { return mPosition; }
    /// Later writes overwrite from there. A position past the end fails.
    void Seek(size_t position);

    /// An integer, bool, code unit, enumeration, float or double, in the size of its type.
    template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T> SwapOStream& operator<<(T value) {
        if constexpr (std::is_floating_point_v<T>) {
            return WriteInteger(std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(value),
                                sizeof(T));
        } else {
            return WriteInteger(static_cast<uint64_t>(value), sizeof(T));
        }
    }
    SwapOStream& operator<<(QuadChar code) { return *this << code.AsUInt32(); }
    /// Four bytes for each coordinate: single precision.
    SwapOStream& operator<<(Coord coord) { return *this << coord.AsFloat(); }
    SwapOStream& operator<<(CoordPoint point) { return *this << point.x << point.y; }
    SwapOStream& operator<<(CoordSize size) { return *this << size.width << size.height; }
    SwapOStream& operator<<(const CoordRect& rect) { return *this << rect.Origin() << rect.Size(); }
    SwapOStream& operator<<(const unistring& text) { return InternalSCSUCompress(text); }
    /// Spells out the size of a field: `out.Write<uint16_t>(count)`.
    template <class T>
    SwapOStream& Write(const std::type_identity_t<T>& value) {
        return *this << value;
    }

    /// The bytes alone.
    SwapOStream& WriteBytes(BlobProxy bytes);
    SwapOStream& WriteBytes(const void* data, size_t size) { return WriteBytes({data, size}); }
    /// A length byte and the bytes; more than 255 fail.
    SwapOStream& Put(const void* data, size_t size);
    SwapOStream& Put(const unistring& text) { return InternalSCSUCompress(text); }
    /// A four-byte length and the bytes.
    SwapOStream& WriteBlock(BlobProxy bytes);
    /// Exactly `count` code units: the text, cut short or padded with zeros.
    SwapOStream& WriteUnits(std::u16string_view text, size_t count);
    /// Seven bits to a byte, the lowest first.
    SwapOStream& WriteVarInt(uint64_t value);
    /// A string that delimits itself: its compressed size as a variable-length integer, then its SCSU form.
    SwapOStream& InternalSCSUCompress(std::u16string_view text);

private:
    SwapOStream& WriteInteger(uint64_t value, size_t size);

    ByteBuffer mOwned;
    ByteBuffer* mBytes;
    size_t mPosition = 0;
    bool mFailed = false;
};

}  // namespace Zelto
