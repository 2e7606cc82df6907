#pragma once

#include "basekit/core/BlobProxy.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace Zelto {

class SwapIStream;
class SwapOStream;
class unistring;

/// A key of the key tree: a path of sub-keys in at most 255 bytes. Each sub-key delimits itself and byte order is key
/// order, so a path sorts directly before all that lie below it. docs/file-format.md gives the encoding.
///
/// A small value: up to 15 bytes need no allocation, and constants are ready before any static initialiser runs. The
/// default is the empty key, KNull.
class HBAbstractKey {
public:
    static constexpr size_t kMaxSize = 255;
    /// The highest serial number that is a valid serial key.
    static constexpr uint64_t kMaxSerial = 0x010204081020407F;

    constexpr HBAbstractKey() = default;
    /// The key of a number. Those below 128 take one byte and double as tags. Unlike FromSerial, 0 is the byte 0.
    constexpr explicit HBAbstractKey(uint64_t number) {
        if (number > kMaxSerial) {
            Push(kEscape, 1);
            Push(kLargeNumber, 1);
            Push(number, 8);
            return;
        }
        size_t size = 1;
        for (; number >> (7 * size); ++size) number -= uint64_t{1} << (7 * size);
        Push(number | ((uint64_t{0xFF00} >> (size - 1) & 0xFF) << (8 * (size - 1))), size);
    }
    constexpr HBAbstractKey(const HBAbstractKey& other) : mStorage(other.mStorage) {
        if (IsLong()) CloneLong();
    }
    constexpr HBAbstractKey(HBAbstractKey&& other) noexcept : mStorage(other.mStorage) {
        if (IsLong()) other.mStorage = {};
    }
    constexpr HBAbstractKey& operator=(HBAbstractKey other) noexcept {
        const Storage previous = mStorage;
        mStorage = other.mStorage;
        other.mStorage = previous;
        return *this;
    }
    constexpr ~HBAbstractKey() {
        if (IsLong()) FreeLong();
    }

    /// A reserved key of two bytes, which no serial number of a member can equal. For Keys.h; `code` is below 0xF0.
    static constexpr HBAbstractKey Reserved(uint8_t code) {
        HBAbstractKey key;
        key.Push(kEscape, 1);
        key.Push(code, 1);
        return key;
    }
    /// The inverse of GetSerialKeyValue, for every 64-bit number. 0 is KUnknown.
    static HBAbstractKey FromSerial(uint64_t serial);
    /// The inverse of GetBytes. Bytes that are no key give KUnknown.
    static HBAbstractKey FromBytes(BlobProxy bytes);
    /// The key in its stored form, a length byte and the bytes, at the start of `stored`. KUnknown when that is cut
    /// short or no key; KNull when `stored` is empty.
    static HBAbstractKey FromStored(BlobProxy stored);
    /// One sub-key that holds any bytes and sorts by them. It keeps the first 120 at least.
    static HBAbstractKey FromData(BlobProxy data);

    /// The number of bytes, without the length byte.
    constexpr size_t size() const { return mStorage.size; }
    constexpr bool empty() const { return mStorage.size == 0; }
    constexpr bool IsEmpty() const { return empty(); }
    constexpr std::string_view GetBytes() const { return {IsLong() ? LongBytes() : mStorage.bytes, size()}; }
    /// Writes the stored form into a slot of a fixed record and pads it with zeros. A key that is too long for the
    /// slot is written as KUnknown.
    void ToStored(std::span<uint8_t> slot) const;

    // Serial numbers

    /// The number of the first sub-key; 0 for KNull, KUnknown and KBegin, and for text.
    uint64_t GetSerialKeyValue() const;
    void SetSerialKeyValue(uint64_t serial) { *this = FromSerial(serial); }
    void IncrementSerialKey() { *this = FromSerial(GetSerialKeyValue() + 1); }
    /// Whether this is one sub-key with a number up to kMaxSerial, or KUnknown.
    bool IsValidSerialKey() const;
    /// Whether this is a serial key that can name something: from 1 to kMaxSerial.
    bool IsRealSerialKey() const;
    /// Whether this lies in the range of table occurrences, which no base table shares.
    constexpr bool IsTableAliasKey() const { return !empty() && (GetBytes()[0] & 0xF0) == 0xD0; }
    bool IsInt16Key() const;
    bool IsInt32Key() const;

    // Paths

    /// Adds the sub-keys of `other` as further levels. What would pass kMaxSize makes the key KUnknown.
    HBAbstractKey& Concat(const HBAbstractKey& other);
    size_t GetSubKeyCount() const;
    /// From 0; KNull past the last.
    HBAbstractKey GetSubKey(size_t index) const;
    HBAbstractKey GetLastSubKey() const;
    /// The key without its last sub-key.
    HBAbstractKey GetParent() const;
    constexpr bool StartsWith(const HBAbstractKey& path) const { return GetBytes().starts_with(path.GetBytes()); }
    /// The size of the sub-key at the start of `bytes`; 0 when there is none.
    static size_t MeasureSubKey(std::string_view bytes);

    // Text and data

    /// Becomes one sub-key of about `limit` bytes at most, which sorts as the text does and is the same for texts that
    /// differ only in case; KNull for an empty text. It is the same on every machine.
    void SetTextKeyValue(std::u16string_view text, size_t limit = 210);
    static HBAbstractKey FromText(std::u16string_view text, size_t limit = 210);
    /// Lengthens the last sub-key by the bytes of `other`. A text or data key then sorts directly after what it was.
    HBAbstractKey& ConjoinData(const HBAbstractKey& other);
    /// What FromData was given, for the last sub-key; the sub-key's own bytes when it is a number.
    std::string GetData() const;

    /// Two hexadecimal digits to a byte, with "." between sub-keys.
    unistring InternalKeyToText() const;
    /// Reads that text, in either case and with "." or U+E000. False, with the key KNull, when it is no key.
    bool InternalTextToKey(std::u16string_view text);

    friend constexpr bool operator==(const HBAbstractKey& a, const HBAbstractKey& b) {
        return a.GetBytes() == b.GetBytes();
    }
    friend constexpr std::strong_ordering operator<=>(const HBAbstractKey& a, const HBAbstractKey& b) {
        return a.GetBytes() <=> b.GetBytes();
    }
    /// `objectKey + KFormat`
    friend HBAbstractKey operator+(HBAbstractKey a, const HBAbstractKey& b) { return std::move(a.Concat(b)); }

protected:
    static constexpr uint8_t kEscape = 0xFF;
    static constexpr uint8_t kLargeNumber = 0xF0;
    static constexpr uint8_t kData = 0xF1;
    static constexpr uint8_t kInt16Lead = 0xC0;
    static constexpr uint8_t kInt32Lead = 0xF0;

    /// Appends the low `count` bytes, the highest first, to a short key.
    constexpr void Push(uint64_t value, size_t count) {
        while (count--) mStorage.bytes[mStorage.size++] = static_cast<char>(value >> (8 * count));
    }
    /// The number that the bytes after the first one spell.
    uint64_t ReadAfterLead() const;

private:
    /// The bytes of a long key are on the heap, and the last eight of `bytes` hold their address. It lies on a
    /// boundary of its size, where a leak checker looks for addresses.
    struct alignas(sizeof(char*)) Storage {
        uint8_t size = 0;
        char bytes[15] = {};
    };
    static constexpr size_t kAddressOffset = sizeof Storage::bytes - sizeof(char*);

    constexpr bool IsLong() const { return mStorage.size > sizeof mStorage.bytes; }
    const char* LongBytes() const;
    void CloneLong();
    void FreeLong();
    static HBAbstractKey Make(std::string_view bytes);

    Storage mStorage;
};

/// A key that is meant to be one serial number. `Capacity` documents the most bytes that it takes in a fixed record:
/// 5 for most members, 7 for accounts and privilege sets, 9 for records. All are one type and mix freely.
template <size_t Capacity = 5>
using HBSerialKey = HBAbstractKey;

/// A path of several sub-keys.
template <size_t Capacity = 31>
using HBKey = HBAbstractKey;

/// An index. Always three bytes long, which tells it from a tag, and ascending by number.
class HBInt16Key : public HBAbstractKey {
public:
    constexpr explicit HBInt16Key(int value = 0) {
        Push(kInt16Lead, 1);
        Push(static_cast<uint16_t>(value), 2);
    }
    explicit HBInt16Key(const HBAbstractKey& key) : HBAbstractKey(key) {}
    uint16_t GetValue() const { return static_cast<uint16_t>(ReadAfterLead()); }
};

/// A 32-bit id or a four-character code. Always five bytes long, and ascending by number.
class HBInt32Key : public HBAbstractKey {
public:
    constexpr explicit HBInt32Key(uint32_t value = 0) {
        Push(kInt32Lead, 1);
        Push(value, 4);
    }
    explicit HBInt32Key(const HBAbstractKey& key) : HBAbstractKey(key) {}
    uint32_t GetValue() const { return static_cast<uint32_t>(ReadAfterLead()); }
};

/// The stored form: a length byte and the bytes. Bytes that are no key fail the stream.
SwapOStream& operator<<(SwapOStream& out, const HBAbstractKey& key);
SwapIStream& operator>>(SwapIStream& in, HBAbstractKey& key);
/// Prints InternalKeyToText.
std::ostream& operator<<(std::ostream& out, const HBAbstractKey& key);

}  // namespace Zelto

template <>
struct std::hash<Zelto::HBAbstractKey> {
    size_t operator()(const Zelto::HBAbstractKey& key) const noexcept {
        return std::hash<std::string_view>()(key.GetBytes());
    }
};
