#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "basekit/text/unistring.h"

namespace Zelto {

/// The grammar version of an object-transfer document: four signed numbers, most significant first. A plain value.
class ObjectTransferXMLVersion {
public:
    constexpr ObjectTransferXMLVersion() = default;
    constexpr ObjectTransferXMLVersion(int32_t major, int32_t minor, int32_t third, int32_t fourth)
        : mParts{major, minor, third, fourth} {}
    /// The first four numbers of the list; missing parts are 0.
    explicit ObjectTransferXMLVersion(const std::vector<int>& parts);
    /// Dotted text such as "2.3" or "2.2.3.4". Each part is read as C's atoi reads it, so text that is not a number
    /// counts as 0; parts beyond the fourth are ignored, and empty text is 0.0.0.0.
    explicit ObjectTransferXMLVersion(const unistring& text);

    constexpr int32_t GetPart(size_t index) const { return mParts[index]; }

    constexpr bool operator==(const ObjectTransferXMLVersion& other) const = default;
    /// Part by part, as signed numbers; the first unequal part decides.
    constexpr bool operator<(const ObjectTransferXMLVersion& other) const { return mParts < other.mParts; }
    constexpr bool operator>(const ObjectTransferXMLVersion& other) const { return other < *this; }
    constexpr bool operator<=(const ObjectTransferXMLVersion& other) const { return !(other < *this); }
    constexpr bool operator>=(const ObjectTransferXMLVersion& other) const { return !(*this < other); }

    /// Always four parts: "2.3.0.0".
    unistring GetAsString() const;

private:
    std::array<int32_t, 4> mParts{};
};

/// The same text as `GetAsString`.
std::ostream& operator<<(std::ostream& out, const ObjectTransferXMLVersion& version);

/// What documents without a version, the classic copy and paste among them, parse to.
inline constexpr ObjectTransferXMLVersion kOldCopyPasteXMLVersion{0, 0, 0, 0};
inline constexpr ObjectTransferXMLVersion kTamrinXMLVersion{1, 0, 0, 0};
/// Below this version members use their older element forms.
inline constexpr ObjectTransferXMLVersion kVelmarXMLVersion{2, 0, 0, 0};
inline constexpr ObjectTransferXMLVersion kSorvikXMLVersion{2, 1, 0, 0};
inline constexpr ObjectTransferXMLVersion kBy2024XMLVersion{2, 2, 2, 0};
/// The version of whole-file documents and templates.
inline constexpr ObjectTransferXMLVersion kCurrentXMLVersion{2, 3, 0, 0};

}  // namespace Zelto
