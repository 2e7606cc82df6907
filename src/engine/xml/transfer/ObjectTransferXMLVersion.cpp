#include "engine/xml/transfer/ObjectTransferXMLVersion.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

namespace Zelto {

namespace {

/// Reads a part as C's atoi does (blanks, a sign, digits, then anything), but saturates where atoi would overflow.
int LeadingNumber(const std::string& part) {
    const long long number = std::strtoll(part.c_str(), nullptr, 10);
    // Narrowing without the clamp would change the value: "3000000000" becomes 2147483647.
    return static_cast<int>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
}

}  // namespace

ObjectTransferXMLVersion::ObjectTransferXMLVersion(const std::vector<int>& parts) {
    for (size_t i = 0; i < mParts.size() && i < parts.size(); ++i) mParts[i] = parts[i];
}

ObjectTransferXMLVersion::ObjectTransferXMLVersion(const unistring& text) {
    if (text.empty()) return;
    std::string rest = text.ToUTF8();
    // The loop takes only what stands before a dot, so without this one the 3 of "2.3" would be
    // lost.
    if (rest.back() != '.') rest += '.';
    std::vector<int> parts;
    for (size_t dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.')) {
        parts.push_back(LeadingNumber(rest.substr(0, dot)));
        rest.erase(0, dot + 1);
    }
    *this = ObjectTransferXMLVersion(parts);
}

unistring ObjectTransferXMLVersion::GetAsString() const {
    std::string text;
    for (size_t i = 0; i < mParts.size(); ++i) {
        if (i) text += '.';
        text += std::to_string(mParts[i]);
    }
    return unistring(text);
}

std::ostream& operator<<(std::ostream& out, const ObjectTransferXMLVersion& version) {
    return out << version.GetAsString().ToUTF8();
}

}  // namespace Zelto
