/*
 * Encodes, measures and takes apart keys, which are runs of sub-keys that tell their own length.
 * MeasureSubKey is the base: validating, counting, extracting and printing all walk the bytes by
 * its answer, and 0 ends such a walk. Bytes from a stream, a record or hexadecimal text pass
 * IsWellFormed before Make turns them into a key. Make puts them inline or on the heap by their
 * size alone, and LongBytes, CloneLong and FreeLong rely on that choice.
 */
#include "datacore/store/HBAbstractKey.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <ostream>

namespace Zelto {
namespace {

/// Reserved keys have the serial numbers from here on.
constexpr uint64_t kReservedSerialBase = 0xFFFFFFFFFFFF0000;
// The escape byte, the kind byte and eight bytes of number.
constexpr size_t kLargeNumberSize = 10;
constexpr size_t kDataHeaderSize = 2;

// A data sub-key ends with a zero, so the bytes 0 and 1 within it are written as 1 1 and 1 2, which keeps their order.
constexpr char kDataEnd = 0;
constexpr char kDataEscape = 1;

// The cast matters where char is signed: 0xFF would otherwise be negative and fail the comparisons
// with kEscape.
uint8_t ByteAt(std::string_view bytes, size_t index) { return static_cast<uint8_t>(bytes[index]); }

uint64_t ReadBigEndian(std::string_view bytes) {
    uint64_t value = 0;
    for (char byte : bytes) value = value << 8 | static_cast<uint8_t>(byte);
    return value;
}

// The walk stops at the end or at the first bytes that are no sub-key, so anything left over means
// a malformed key. No bytes at all are well formed: the empty key.
bool IsWellFormed(std::string_view bytes) {
    if (bytes.size() > HBAbstractKey::kMaxSize) return false;
    while (const size_t size = HBAbstractKey::MeasureSubKey(bytes)) bytes.remove_prefix(size);
    return bytes.empty();
}

}  // namespace

const char* HBAbstractKey::LongBytes() const {
    const char* bytes;
    std::memcpy(&bytes, mStorage.bytes + kAddressOffset, sizeof bytes);
    return bytes;
}

// Runs after the storage was copied bit by bit, so the address still belongs to the source key. It
// must be replaced without being freed, or two keys would delete the same bytes.
void HBAbstractKey::CloneLong() {
    char* copy = new char[size()];
    std::memcpy(copy, LongBytes(), size());
    std::memcpy(mStorage.bytes + kAddressOffset, &copy, sizeof copy);
}

void HBAbstractKey::FreeLong() { delete[] LongBytes(); }

HBAbstractKey HBAbstractKey::Make(std::string_view bytes) {
    // The size is kept in one byte, so a longer key would wrap round to a wrong length.
    if (bytes.size() > kMaxSize) return KUnknown;
    HBAbstractKey key;
    char* target = key.mStorage.bytes;
    if (bytes.size() > sizeof key.mStorage.bytes) {
        target = new char[bytes.size()];
        std::memcpy(key.mStorage.bytes + kAddressOffset, &target, sizeof target);
    }
    bytes.copy(target, bytes.size());
    key.mStorage.size = static_cast<uint8_t>(bytes.size());
    return key;
}

// The one bits that lead the first byte count the bytes that follow it: 0x05 stands alone, 0x81
// takes one more byte and 0xC0 two more. 0xFF is the escape, where the second byte decides
// instead.
size_t HBAbstractKey::MeasureSubKey(std::string_view bytes) {
    if (bytes.empty()) return 0;
    size_t size = std::countl_one(ByteAt(bytes, 0)) + 1;
    if (ByteAt(bytes, 0) == kEscape) {
        if (bytes.size() < 2 || ByteAt(bytes, 1) > kData) return 0;
        // Without an end byte, find gives npos and the addition wraps to 0, which is the answer
        // for no sub-key.
        if (ByteAt(bytes, 1) == kData) return bytes.find(kDataEnd, kDataHeaderSize) + 1;
        size = ByteAt(bytes, 1) == kLargeNumber ? kLargeNumberSize : 2;
    }
    return size <= bytes.size() ? size : 0;
}

HBAbstractKey HBAbstractKey::FromSerial(uint64_t serial) {
    if (serial == 0) return KUnknown;
    // The low byte of the base is zero, so the cast leaves just the code: base + 5 becomes FF 05,
    // and GetSerialKeyValue adds the base again. The base itself and numbers from base + 0xF0 on
    // are encoded as large numbers.
    if (serial > kReservedSerialBase && serial < kReservedSerialBase + kLargeNumber) {
        return Reserved(static_cast<uint8_t>(serial));
    }
    return HBAbstractKey(serial);
}

HBAbstractKey HBAbstractKey::FromBytes(BlobProxy bytes) {
    return IsWellFormed(bytes.AsStringView()) ? Make(bytes.AsStringView()) : KUnknown;
}

HBAbstractKey HBAbstractKey::FromStored(BlobProxy stored) {
    if (stored.empty()) return KNull;
    // Strictly less, because the length byte itself takes up one byte of `stored`.
    return stored[0] < stored.size() ? FromBytes(stored.Slice(1, stored[0])) : KUnknown;
}

HBAbstractKey HBAbstractKey::FromData(BlobProxy data) {
    std::string bytes{static_cast<char>(kEscape), static_cast<char>(kData)};
    for (const uint8_t byte : data) {
        const bool escaped = byte <= kDataEscape;
        // Leaves room for the byte, its escape if any and the end byte, so a sub-key is cut
        // between whole bytes, never inside an escape pair. That fits 252 plain bytes, or 126 if
        // all need the escape.
        if (bytes.size() + escaped + 2 > kMaxSize) break;
        if (escaped) bytes += kDataEscape;
        bytes += static_cast<char>(byte + escaped);
    }
    return Make(bytes + kDataEnd);
}

void HBAbstractKey::ToStored(std::span<uint8_t> slot) const {
    std::ranges::fill(slot, 0);
    const std::string_view bytes = size() < slot.size() ? GetBytes() : KUnknown.GetBytes();
    // Where not even KUnknown fits, the slot stays all zeros, which FromStored reads as KNull.
    if (bytes.size() >= slot.size()) return;
    slot[0] = static_cast<uint8_t>(bytes.size());
    std::ranges::copy(bytes, slot.begin() + 1);
}

uint64_t HBAbstractKey::GetSerialKeyValue() const {
    const std::string_view bytes = GetBytes();
    // The commonest key: one byte below 0x80, which is its own value.
    if (!bytes.empty() && ByteAt(bytes, 0) < 0x80) return ByteAt(bytes, 0);
    const size_t length = MeasureSubKey(bytes);
    if (length == 0) return 0;
    if (ByteAt(bytes, 0) == kEscape) {
        const uint8_t kind = ByteAt(bytes, 1);
        if (kind == kLargeNumber) return ReadBigEndian(bytes.substr(2, 8));
        return kind == kData || kind == 0 ? 0 : kReservedSerialBase + kind;
    }
    // A sub-key of n bytes has n lead bits and 7n bits of number. Each length starts counting
    // where the shorter ones end, so their ranges are added back: 81 05 holds 0x105, or 261, and
    // 261 + 128 gives 389.
    uint64_t value = ReadBigEndian(bytes.substr(0, length)) & ((uint64_t{1} << (7 * length)) - 1);
    for (size_t shorter = 1; shorter < length; ++shorter) value += uint64_t{1} << (7 * shorter);
    return value;
}

bool HBAbstractKey::IsValidSerialKey() const {
    if (empty()) return false;
    // Data, large numbers and reserved keys all start with the escape, so KUnknown is the one such
    // key to pass. For the rest, the first sub-key must fill the whole key.
    return ByteAt(GetBytes(), 0) == kEscape ? *this == KUnknown : MeasureSubKey(GetBytes()) == size();
}

bool HBAbstractKey::IsRealSerialKey() const { return IsValidSerialKey() && *this != KUnknown && *this != KBegin; }

// 0xC0 is also the lead of any three-byte serial key, so this tests the form and not how the key
// was made. C0 00 05 is 5 to ReadAfterLead but 16517 to GetSerialKeyValue.
bool HBAbstractKey::IsInt16Key() const { return size() == 3 && ByteAt(GetBytes(), 0) == kInt16Lead; }

bool HBAbstractKey::IsInt32Key() const { return size() == 5 && ByteAt(GetBytes(), 0) == kInt32Lead; }

uint64_t HBAbstractKey::ReadAfterLead() const { return empty() ? 0 : ReadBigEndian(GetBytes().substr(1)); }

HBAbstractKey& HBAbstractKey::Concat(const HBAbstractKey& other) {
    const size_t added = other.size();
    // Make copies the joined bytes before the old ones are released, so `other` may be this very
    // key. Below this line both keys are inline, and the sum still fits there.
    if (size() + added > sizeof mStorage.bytes) return *this = Make(std::string(GetBytes()).append(other.GetBytes()));
    other.GetBytes().copy(mStorage.bytes + size(), added);
    mStorage.size += static_cast<uint8_t>(added);
    return *this;
}

size_t HBAbstractKey::GetSubKeyCount() const {
    size_t count = 0;
    for (std::string_view rest = GetBytes(); const size_t length = MeasureSubKey(rest); rest.remove_prefix(length)) {
        ++count;
    }
    return count;
}

HBAbstractKey HBAbstractKey::GetSubKey(size_t index) const {
    std::string_view rest = GetBytes();
    // Stops at the end of the path, so an index past the last sub-key leaves nothing and gives
    // KNull.
    for (; index > 0 && !rest.empty(); --index) rest.remove_prefix(MeasureSubKey(rest));
    return Make(rest.substr(0, MeasureSubKey(rest)));
}

// The check for empty keeps the count of 0 from wrapping when 1 is taken off.
HBAbstractKey HBAbstractKey::GetLastSubKey() const { return empty() ? KNull : GetSubKey(GetSubKeyCount() - 1); }

HBAbstractKey HBAbstractKey::GetParent() const { return Make(GetBytes().substr(0, size() - GetLastSubKey().size())); }

void HBAbstractKey::SetTextKeyValue(std::u16string_view text, size_t limit) { *this = FromText(text, limit); }

HBAbstractKey HBAbstractKey::FromText(std::u16string_view text, size_t limit) {
    if (text.empty()) return KNull;
    // Stored keys must outlive library upgrades, which the sort keys of a collator do not.
    std::string bytes = unistring(text).Folded().ToUTF8();
    if (bytes.size() > limit) {
        // Long texts that begin alike stay apart through a digest (FNV-1a) of the whole.
        uint64_t digest = 0xCBF29CE484222325;
        for (char byte : bytes) digest = (digest ^ static_cast<uint8_t>(byte)) * 0x100000001B3;
        // With the limit of 210, the first 202 bytes stay and eight of digest follow. Beyond those
        // 202, the order is that of the digest and no longer of the text.
        bytes.resize(limit - std::min(limit, sizeof digest));
        // The high bit keeps each digest byte clear of 0 and 1, which FromData would have to
        // escape to two bytes.
        for (size_t i = 0; i < sizeof digest; ++i) bytes += static_cast<char>(0x80 | digest >> (8 * i));
    }
    return FromData(bytes);
}

// The last sub-key is decoded, lengthened and encoded anew, so the number of levels stays the
// same. Data 61 62 joined with the key 05 becomes FF F1 61 62 01 01 05 00. A number as last
// sub-key turns into data that holds its bytes.
HBAbstractKey& HBAbstractKey::ConjoinData(const HBAbstractKey& other) {
    if (other.empty()) return *this;
    if (empty()) return *this = other;
    // The zero keeps the result before every longer text that begins with this one.
    return *this = GetParent() + FromData((GetData() + '\0').append(other.GetBytes()));
}

std::string HBAbstractKey::GetData() const {
    const HBAbstractKey last = GetLastSubKey();
    const std::string_view bytes = last.GetBytes();
    if (bytes.size() <= kDataHeaderSize || ByteAt(bytes, 0) != kEscape || ByteAt(bytes, 1) != kData) {
        return std::string(bytes);
    }
    std::string data;
    // Leaves out the end byte and undoes the escapes: 1 1 gives 0 and 1 2 gives 1.
    for (size_t i = kDataHeaderSize; i + 1 < bytes.size(); ++i) {
        data += bytes[i] == kDataEscape ? static_cast<char>(bytes[++i] - 1) : bytes[i];
    }
    return data;
}

unistring HBAbstractKey::InternalKeyToText() const {
    constexpr std::u16string_view kDigits = u"0123456789ABCDEF";
    unistring text;
    for (std::string_view rest = GetBytes(); const size_t length = MeasureSubKey(rest); rest.remove_prefix(length)) {
        if (!text.empty()) text += u'.';
        for (size_t i = 0; i < length; ++i) (text += kDigits[ByteAt(rest, i) >> 4]) += kDigits[ByteAt(rest, i) & 0xF];
    }
    return text;
}

// Separators only split the digits and need not match the sub-keys: "81.05" reads the same as
// "8105". The key is assigned once all the bytes have passed, so each failure leaves KNull.
bool HBAbstractKey::InternalTextToKey(std::u16string_view text) {
    *this = KNull;
    std::string bytes;
    for (const unistring& subKey : unistring(text).Tokenize(u".\uE000")) {
        const std::string digits = subKey.ToUTF8();
        if (digits.size() % 2 != 0) return false;
        for (const char* pair = digits.data(); pair != digits.data() + digits.size(); pair += 2) {
            uint8_t byte = 0;
            // Where only the first character is a digit, from_chars succeeds but stops early, so
            // the end position is what gets checked.
            if (std::from_chars(pair, pair + 2, byte, 16).ptr != pair + 2) return false;
            bytes += static_cast<char>(byte);
        }
    }
    if (!IsWellFormed(bytes)) return false;
    *this = Make(bytes);
    return true;
}

SwapOStream& operator<<(SwapOStream& out, const HBAbstractKey& key) {
    return out.Put(key.GetBytes().data(), key.size());
}

SwapIStream& operator>>(SwapIStream& in, HBAbstractKey& key) {
    const BlobProxy bytes = in.ReadBytes(in.Read<uint8_t>());
    // FromBytes checks again, so bytes that are no key also leave KUnknown in `key`.
    if (!IsWellFormed(bytes.AsStringView())) in.SetFailed();
    key = HBAbstractKey::FromBytes(bytes);
    return in;
}

std::ostream& operator<<(std::ostream& out, const HBAbstractKey& key) { return out << key.InternalKeyToText(); }

}  // namespace Zelto
