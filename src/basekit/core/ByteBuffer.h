#pragma once

#include "basekit/core/BlobProxy.h"
#include "basekit/core/Error.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace Zelto {

/// A growable run of bytes with value semantics. Converts by itself to BlobProxy and to std::span<const uint8_t>.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const void* data, size_t size) : ByteBuffer(BlobProxy(data, size)) {}
    ByteBuffer(std::initializer_list<uint8_t> bytes) : ByteBuffer(bytes.begin(), bytes.size()) {}
    explicit ByteBuffer(BlobProxy bytes) : mBytes(bytes.AsStringView()) {}
    /// Takes the string's storage over.
    static ByteBuffer Adopt(std::string&& bytes);
    /// Gives the storage away as a string and leaves the buffer empty.
    std::string Release() { return std::exchange(mBytes, {}); }

    uint8_t* data() { return reinterpret_cast<uint8_t*>(mBytes.data()); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(mBytes.data()); }
    size_t size() const { return mBytes.size(); }
    bool empty() const { return mBytes.empty(); }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + size(); }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size(); }
    uint8_t& operator[](size_t index) { return data()[index]; }
    uint8_t operator[](size_t index) const { return data()[index]; }
    void push_back(uint8_t byte) { mBytes.push_back(static_cast<char>(byte)); }
    void clear() { mBytes.clear(); }
    void reserve(size_t size) { mBytes.reserve(size); }
    size_t capacity() const { return mBytes.capacity(); }
    /// New bytes are zero.
    void resize(size_t size) { mBytes.resize(size); }

    uint8_t* GetDataPointer() { return data(); }
    const uint8_t* GetDataPointer() const { return data(); }
    size_t GetSize() const { return size(); }
    bool IsEmpty() const { return empty(); }
    std::string_view AsStringView() const { return mBytes; }
    const std::string& AsString() const { return mBytes; }
    operator BlobProxy() const { return {data(), size()}; }

    // These fail only with kOutOfMemory, and then leave the content as it was.
    Error Set(BlobProxy bytes);
    Error Set(const void* data, size_t size) { return Set({data, size}); }
    Error Append(BlobProxy bytes);
    Error Append(const void* data, size_t size) { return Append({data, size}); }
    /// Makes room for `size` more bytes.
    Error SetWindowSize(size_t size);
    /// Makes room for `capacity` bytes in all, and no more, where the string's own growth could double it.
    Error GrowTo(size_t capacity);
    /// Empties the buffer and makes room for `size` bytes.
    Error Reset(size_t size = 0);

    /// Copies out up to `count` bytes from `start` and returns how many there were.
    size_t Get(void* out, size_t start, size_t count) const;
    /// Removes up to `count` bytes from `start`.
    void Erase(size_t start, size_t count);

    friend bool operator==(const ByteBuffer&, const ByteBuffer&) = default;
    /// Unsigned byte order, a prefix first.
    friend std::strong_ordering operator<=>(const ByteBuffer&, const ByteBuffer&) = default;

private:
    std::string mBytes;
};

}  // namespace Zelto
