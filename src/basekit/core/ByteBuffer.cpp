#include "basekit/core/ByteBuffer.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace Zelto {
namespace {

template <class Action>
Error Allocating(Action action) {
    try {
        action();
        return {};
    } catch (const std::bad_alloc&) {
        return Error::kOutOfMemory;
    } catch (const std::length_error&) {
        return Error::kOutOfMemory;
    }
}

}  // namespace

ByteBuffer ByteBuffer::Adopt(std::string&& bytes) {
    ByteBuffer buffer;
    buffer.mBytes = std::move(bytes);
    return buffer;
}

Error ByteBuffer::Set(BlobProxy bytes) {
    return Allocating([&] { mBytes.assign(bytes.AsStringView()); });
}

Error ByteBuffer::Append(BlobProxy bytes) {
    return Allocating([&] { mBytes.append(bytes.AsStringView()); });
}

Error ByteBuffer::SetWindowSize(size_t size) {
    if (size > mBytes.max_size() - mBytes.size()) return Error::kOutOfMemory;
    return Allocating([&] { mBytes.reserve(mBytes.size() + size); });
}

Error ByteBuffer::GrowTo(size_t capacity) {
    if (capacity <= mBytes.capacity()) return {};
    return Allocating([&] {
        std::string grown;
        grown.reserve(capacity);
        grown.append(mBytes);
        mBytes.swap(grown);
    });
}

Error ByteBuffer::Reset(size_t size) {
    if (Error error = Allocating([&] { mBytes.reserve(size); })) return error;
    mBytes.clear();
    return {};
}

size_t ByteBuffer::Get(void* out, size_t start, size_t count) const {
    return start < size() ? mBytes.copy(static_cast<char*>(out), count, start) : 0;
}

void ByteBuffer::Erase(size_t start, size_t count) { mBytes.erase(std::min(start, size()), count); }

}  // namespace Zelto
