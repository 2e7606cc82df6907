#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zelto {

/// A view of bytes that belong to somebody else: the parameter type for "some bytes", whatever holds them.
class BlobProxy {
public:
    constexpr BlobProxy() = default;
    BlobProxy(const void* data, size_t size) : mData(static_cast<const uint8_t*>(data)), mSize(size) {}
    BlobProxy(std::span<const uint8_t> bytes) : BlobProxy(bytes.data(), bytes.size()) {}
    BlobProxy(std::span<uint8_t> bytes) : BlobProxy(bytes.data(), bytes.size()) {}
    BlobProxy(const std::vector<uint8_t>& bytes) : BlobProxy(bytes.data(), bytes.size()) {}
    BlobProxy(std::string_view bytes) : BlobProxy(bytes.data(), bytes.size()) {}
    BlobProxy(const std::string& bytes) : BlobProxy(bytes.data(), bytes.size()) {}
    /// The bytes before the terminating zero.
    BlobProxy(const char* text) : BlobProxy(std::string_view(text)) {}

    const uint8_t* data() const { return mData; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    const uint8_t* begin() const { return mData; }
    const uint8_t* end() const { return mData + mSize; }
    uint8_t operator[](size_t index) const { return mData[index]; }

    std::string_view AsStringView() const { return {reinterpret_cast<const char*>(mData), mSize}; }
    std::span<const uint8_t> AsSpan() const { return {mData, mSize}; }
    /// Up to `count` bytes from `start`; a range that passes the end is cut short.
    BlobProxy Slice(size_t start, size_t count = SIZE_MAX) const {
        return start < mSize ? BlobProxy(AsStringView().substr(start, count)) : BlobProxy();
    }

    friend bool operator==(BlobProxy a, BlobProxy b) { return a.AsStringView() == b.AsStringView(); }

private:
    const uint8_t* mData = nullptr;
    size_t mSize = 0;
};

}  // namespace Zelto
