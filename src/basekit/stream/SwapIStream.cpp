/*
 * Decodes big-endian fields from memory. Taking bytes goes through the ReadBytes that returns a
 * view, which checks the remaining size and advances the position; integers, text and counted runs
 * are built from what it returns. Once mFailed is set that view is empty, so later values come out
 * as zero.
 */
#include "basekit/stream/SwapIStream.h"

#include "basekit/text/Unicode.h"

#include <algorithm>
#include <cmath>

namespace Zelto {

void SwapIStream::Attach(BlobProxy bytes) {
    mSource = nullptr;
    mView = bytes;
    mPosition = 0;
    mFailed = false;
}

void SwapIStream::Adopt(ByteBuffer&& bytes) {
    mOwned = std::move(bytes);
    Attach(mOwned);
}

void SwapIStream::Follow(const ByteBuffer& bytes) {
    // Attach clears mSource, so it has to come first. GetBytes then looks at the buffer anew on
    // each call and sees it grow or move.
    Attach({});
    mSource = &bytes;
}

void SwapIStream::Seek(size_t position) {
    if (position > GetSize()) return SetFailed();
    mPosition = position;
}

BlobProxy SwapIStream::ReadBytes(size_t count) {
    if (count > GetRemaining()) SetFailed();
    if (mFailed) return {};
    const BlobProxy bytes(GetBytes().data() + mPosition, count);
    mPosition += count;
    return bytes;
}

SwapIStream& SwapIStream::ReadBytes(void* out, size_t count) {
    const BlobProxy bytes = ReadBytes(count);
    // After a failure the view is empty, so all `count` bytes of `out` are zeroed rather than left
    // unset.
    std::fill_n(std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(out)), count - bytes.size(), 0);
    return *this;
}

uint64_t SwapIStream::ReadInteger(size_t size) {
    uint64_t value = 0;
    for (uint8_t byte : ReadBytes(size)) value = value << 8 | byte;
    return value;
}

SwapIStream& SwapIStream::operator>>(QuadChar& code) {
    code = QuadChar(Read<uint32_t>());
    return *this;
}

SwapIStream& SwapIStream::operator>>(Coord& coord) {
    const auto value = Read<float>();
    if (!std::isfinite(value)) SetFailed();
    coord = mFailed ? 0 : value;
    return *this;
}

size_t SwapIStream::Get(void* out, size_t maximum) {
    const size_t length = Read<uint8_t>();
    if (length > maximum) SetFailed();
    return !mFailed && ReadBytes(out, length) ? length : 0;
}

unistring SwapIStream::ReadUnits(size_t count) {
    // Dividing the remaining size avoids the overflow of multiplying a huge count, and the test
    // precedes the allocation.
    if (count > GetRemaining() / sizeof(unichar)) SetFailed();
    if (mFailed) return {};
    unistring text(count, u'\0');
    for (unichar& unit : text) *this >> unit;
    text.erase(text.find(u'\0'));
    return text;
}

uint64_t SwapIStream::ReadVarInt() {
    uint64_t value = 0;
    // Shifts run from 0 to 63, so ten bytes at most. AC 02 gives 0x2C + (2 << 7) = 300; a tenth
    // byte with its high bit set fails.
    for (int shift = 0; shift < 64 && !mFailed; shift += 7) {
        const auto byte = Read<uint8_t>();
        value |= uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return mFailed ? 0 : value;
    }
    SetFailed();
    return 0;
}

SwapIStream& SwapIStream::InternalSCSUExpand(unistring& text) {
    if (Unicode::ExpandSCSU(ReadBytes(ReadVarInt()).AsStringView(), text)) SetFailed();
    if (mFailed) text.clear();
    return *this;
}

}  // namespace Zelto
