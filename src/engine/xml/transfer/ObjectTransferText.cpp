#include "engine/xml/transfer/ObjectTransferText.h"

#include <algorithm>

#include "basekit/text/Unicode.h"
#include "engine/foundation/xml/XMLReading.h"

namespace Zelto {

std::map<unistring, unistring> gObjectTransferReplacementTagValuesMap;

void ObjectTransfer_ConvertLineEndings(unistring& text) {
    const size_t end = std::min(text.find(u'\0'), text.size());
    unistring converted = text.substr(0, end);
    XMLInternalizeLineEndings(converted);
    converted.append(text.view().substr(end));
    text.swap(converted);
}

void ObjectTransfer_StripCDATATag(unistring& text) { XMLStripCDATASectionTags(text); }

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
