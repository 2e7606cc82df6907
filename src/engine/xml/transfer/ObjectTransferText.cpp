#include "engine/xml/transfer/ObjectTransferText.h"

#include "basekit/text/Unicode.h"

namespace Zelto {

std::map<unistring, unistring> gObjectTransferReplacementTagValuesMap;

namespace {

constexpr char16_t kReturn = u'\r';
constexpr char16_t kLineFeed = u'\n';
constexpr std::u16string_view kEndCDATA = u"]]>";

bool IsLineEnd(char16_t unit) { return unit == kReturn || unit == kLineFeed; }

}  // namespace

void ObjectTransfer_ConvertLineEndings(unistring& text) {
    unistring converted;
    converted.reserve(text.size());
    size_t i = 0;
    for (; i < text.size() && text[i] != u'\0'; ++i) {
        const char16_t unit = text[i];
        if (!IsLineEnd(unit)) {
            converted.push_back(unit);
            continue;
        }
        converted.push_back(kReturn);
        // A pair of different line-end characters is one line end.
        if (i + 1 < text.size() && IsLineEnd(text[i + 1]) && text[i + 1] != unit) ++i;
    }
    converted.append(text.view().substr(i));
    text.swap(converted);
}

void ObjectTransfer_StripCDATATag(unistring& text) {
    const size_t opening = text.find(Unicode::kTFXML_BeginCDATA);
    if (opening > 1) return;  // also when there is none
    const size_t contentStart = opening + Unicode::kTFXML_BeginCDATA.size();
    if (text.size() < contentStart + kEndCDATA.size() || !text.ends_with(kEndCDATA)) return;
    text = text.substr(contentStart, text.size() - contentStart - kEndCDATA.size());
}

unistring ObjectTransfer_ProcessReplacementTagValues(const unistring& text) {
    unistring result;
    ObjectTransfer_ProcessReplacementTagValues(text, result);
    return result;
}

void ObjectTransfer_ProcessReplacementTagValues(const unistring& text, unistring& result) {
    result = text;
    for (const auto& [token, replacement] : gObjectTransferReplacementTagValuesMap)
        result.ReplaceAll(token, replacement);
}

}  // namespace Zelto
