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

/// Reads from memory what SwapOStream wrote. Reading past the end fails the stream, and failure is sticky: every
/// later read gives zero or nothing, so a reader may take a whole record and test once. No stored length can make it
/// allocate more than the input holds.
class SwapIStream {
public:
    SwapIStream() = default;
    /// Reads `bytes` in place; they must outlive the stream.
    explicit SwapIStream(BlobProxy bytes) : mView(bytes) {}
    SwapIStream(const void* data, size_t size) : mView(data, size) {}
    /// Keeps the bytes.
    explicit SwapIStream(ByteBuffer&& bytes) { Adopt(std::move(bytes)); }
    SwapIStream(const SwapIStream&) = delete;
    SwapIStream& operator=(const SwapIStream&) = delete;
    virtual ~SwapIStream() = default;

    // Each starts again, good, at the first of other bytes.
    void Attach(BlobProxy bytes);
    void Adopt(ByteBuffer&& bytes);

    bool IsGood() const { return !mFailed; }
    explicit operator bool() const { return !mFailed; }
    /// For a reader that finds the content wrong.
    void SetFailed() { mFailed = true; }
    void ClearFailure() { mFailed = false; }

    BlobProxy GetBytes() const { return mSource ? BlobProxy(*mSource) : mView; }
    size_t GetSize() const { return GetBytes().size(); }
    size_t GetPosition() const { return mPosition; }
    /// 0 once the stream has failed.
    size_t GetRemaining() const { return mFailed || mPosition > GetSize() ? 0 : GetSize() - mPosition; }
    bool AtEnd() const { return GetRemaining() == 0; }
    void Seek(size_t position);
    void Skip(size_t count) { ReadBytes(count); }
    /// The next byte without taking it, or -1.
    int Peek() const { return AtEnd() ? -1 : GetBytes()[mPosition]; }
    /// Steps back over one byte.
    void Unget() { Seek(mPosition - 1); }

    /// An integer, bool, code unit, enumeration, float or double, in the size of its type.
    template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T> SwapIStream& operator>>(T& value) {
        if constexpr (std::is_floating_point_v<T>) {
            using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
            value = std::bit_cast<T>(static_cast<Bits>(ReadInteger(sizeof(T))));
        } else {
            value = static_cast<T>(ReadInteger(sizeof(T)));
        }
        return *this;
    }
    SwapIStream& operator>>(QuadChar& code);
    SwapIStream& operator>>(Coord& coord);
    SwapIStream& operator>>(CoordPoint& point) { return *this >> point.x >> point.y; }
    SwapIStream& operator>>(CoordSize& size) { return *this >> size.width >> size.height; }
    SwapIStream& operator>>(CoordRect& rect) { return *this >> rect.left >> rect.top >> rect.width >> rect.height; }
    SwapIStream& operator>>(unistring& text) { return InternalSCSUExpand(text); }
    /// `auto count = in.Read<uint16_t>();`
    template <class T>
    T Read() {
        T value{};
        *this >> value;
        return value;
    }

    /// A view of the next `count` bytes, valid as long as the stream's bytes are.
    BlobProxy ReadBytes(size_t count);
    SwapIStream& ReadBytes(void* out, size_t count);
    /// Reads a length byte and that many bytes, and returns the length. More than `maximum` fail.
    size_t Get(void* out, size_t maximum);
    SwapIStream& Get(unistring& text) { return InternalSCSUExpand(text); }
    /// A four-byte length and that many bytes.
    BlobProxy ReadBlock() { return ReadBytes(Read<uint32_t>()); }
    /// Reads `count` code units and returns those before the first zero.
    unistring ReadUnits(size_t count);
    uint64_t ReadVarInt();
    SwapIStream& InternalSCSUExpand(unistring& text);

protected:
    /// Reads a buffer that may go on growing.
    void Follow(const ByteBuffer& bytes);

private:
    uint64_t ReadInteger(size_t size);

    ByteBuffer mOwned;
    const ByteBuffer* mSource = nullptr;
    BlobProxy mView;
    size_t mPosition = 0;
    bool mFailed = false;
};

}  // namespace Zelto
