/*
 * Makes random version 4 ids and turns them into hexadecimal text and back. Both directions walk
 * one hyphen table from the highest position down, so an edit never shifts a position still to
 * come.
 */
#include "basekit/crypto/UUniqueID.h"

#include <algorithm>
#include <array>

#include "basekit/crypto/CRCContext.h"
#include "basekit/crypto/ConversionUtils.h"
#include "basekit/crypto/Random.h"

namespace Zelto {
namespace {

constexpr size_t kDigits = 32;
/// Where hyphens stand among the digits, the last first.
constexpr size_t kHyphens[] = {20, 16, 12, 8};

}  // namespace

UUniqueID UUniqueID::Generate() {
    Bytes bytes;
    Random::FillFromPool(bytes.data(), bytes.size());
    bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80;  // the standard variant
    return UUniqueID(bytes);
}

unistring UUniqueID::ConvertToHex(bool withHyphens) const {
    unistring text = CRC::ConvertDataToBase16String(mBytes.data(), mBytes.size());
    if (withHyphens) {
        for (size_t position : kHyphens) text.insert(position, u"-");
    }
    return text;
}

bool UUniqueID::SetFromHex(const unistring& text) {
    std::string digits = text.ToUTF8();
    if (size_t before = std::size(kHyphens); digits.size() == kDigits + before) {
        // In the text each hyphen is pushed right by the hyphens before it, which `before` counts:
        // the first pass checks 20 + 3 = 23, the last 8 + 0 = 8.
        for (size_t position : kHyphens) {
            if (digits[position + --before] != '-') return false;
            digits.erase(position + before, 1);
        }
    }
    std::string parsed;
    if (digits.size() != kDigits || !ConversionUtils::ConvertFromHex(digits, parsed)) return false;
    std::ranges::copy(parsed, mBytes.begin());
    return true;
}

}  // namespace Zelto
