#include "datacore/net/TextDataReceiver.h"

#include <unicode/unistr.h>

#include <climits>

#include "basekit/io/DataTypeDetector.h"

namespace Zelto {
namespace {

/// Indexed by the kind of byte-order mark.
constexpr const char* kMarkedCharsets[] = {nullptr, "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"};

}  // namespace

Error TextDataReceiver::GetText(unistring& text, bool noDataExpected) const {
    text.clear();
    std::string_view bytes = GetBytes().AsStringView();
    if (bytes.empty()) return IsComplete() && !noDataExpected ? Error::kNone : Error::kDataMissing;
    if (bytes.size() > INT_MAX) return Error::kOutOfMemory;

    const UnicodeEncodingBOMType mark = DataTypeDetector::DetectBOM(bytes);
    bytes.remove_prefix(DataTypeDetector::StandardBOMSize(mark));
    const char* marked = kMarkedCharsets[static_cast<size_t>(mark)];
    const std::string charset = marked ? marked : GetParameter(GetMediaType(), "charset");
    if (!charset.empty()) {
        const icu::UnicodeString decoded(bytes.data(), bytes.size(), charset.c_str());
        if (!decoded.isBogus()) text.append(decoded.getBuffer(), decoded.length());
    }
    if (text.empty()) text = unistring(bytes);
    return {};
}

QuadChar TextDataReceiver::GetContentType() const {
    const unistring type = unistring(GetMediaType().substr(0, GetMediaType().find(';'))).Trim();
    const bool isJSON = type.CaseInsensitiveEndsWith(u"/json") || type.CaseInsensitiveEndsWith(u"+json");
    return isJSON ? QuadChar::kType_JSON : QuadChar::kType_TEXT;
}

}  // namespace Zelto
