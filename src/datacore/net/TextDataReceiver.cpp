/*
 * Turns the bytes that the base class collected into text, and sorts an answer into JSON or plain
 * text by its media type. GetText picks one character set and decodes leniently, then has
 * ReadsWhole go over the same bytes strictly, so that replaced characters can be reported beside
 * the text. It works on whatever has arrived, also after a failed transfer.
 */
#include "datacore/net/TextDataReceiver.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <climits>
#include <memory>

#include "basekit/core/ErrorString.h"
#include "basekit/io/DataTypeDetector.h"
#include "strings/network.h"

namespace Zelto {
namespace {

/// Indexed by the kind of byte-order mark.
constexpr const char* kMarkedCharsets[] = {nullptr, "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"};

/// Whether every byte reads as a character of the set; an unknown set reads nothing.
bool ReadsWhole(std::string_view bytes, const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(charset, &status), ucnv_close);
    if (U_FAILURE(status)) return true;
    // ICU's default callback would put in U+FFFD and report success; this one leaves a failing
    // status at a malformed sequence.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Only the outcome counts, so the characters go to a buffer a piece at a time.
    UChar piece[4096];
    const char* next = bytes.data();
    const char* const end = bytes.data() + bytes.size();
    while (U_SUCCESS(status)) {
        UChar* out = piece;
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &out, piece + std::size(piece), &next, end, nullptr, true, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
    }
    return U_SUCCESS(status);
}

}  // namespace

Error TextDataReceiver::GetText(unistring& text, bool noDataExpected) const {
    text.clear();
    std::string_view bytes = GetBytes().AsStringView();
    if (bytes.empty()) return IsComplete() && !noDataExpected ? Error::kNone : Error::kDataMissing;
    if (bytes.size() > INT_MAX) return Error::kOutOfMemory;

    const UnicodeEncodingBOMType mark = DataTypeDetector::DetectBOM(bytes);
    // ICU's converters for a fixed byte order would keep the mark as a leading U+FEFF.
    bytes.remove_prefix(DataTypeDetector::StandardBOMSize(mark));
    const char* marked = kMarkedCharsets[static_cast<size_t>(mark)];
    // A mark outranks the header's charset, which is looked up just when there is no mark.
    const std::string charset = marked ? marked : GetParameter(GetMediaType(), "charset");
    Error error;
    if (!charset.empty()) {
        const icu::UnicodeString decoded(bytes.data(), bytes.size(), charset.c_str());
        if (!decoded.isBogus()) text.append(decoded.getBuffer(), decoded.length());
        if (!text.empty() && !ReadsWhole(bytes, charset.c_str())) {
            error = ErrorString(Error::kInvalidEncoding,
                                FormatLocalized(StringId::kURLAnswerNotOfCharset, {unistring::FromUTF8(charset)}));
        }
    }
    // Also reached when ICU does not know the declared set: the decoded string is bogus, and the
    // bytes are read as UTF-8 without an error.
    if (text.empty()) text = unistring(bytes);
    return error;
}

QuadChar TextDataReceiver::GetContentType() const {
    // Parameters are cut off first, so "application/problem+json; charset=utf-8" counts as JSON.
    // An answer without a type counts as text.
    const unistring type = unistring(GetMediaType().substr(0, GetMediaType().find(';'))).Trim();
    const bool isJSON = type.CaseInsensitiveEndsWith(u"/json") || type.CaseInsensitiveEndsWith(u"+json");
    return isJSON ? QuadChar::kType_JSON : QuadChar::kType_TEXT;
}

}  // namespace Zelto
