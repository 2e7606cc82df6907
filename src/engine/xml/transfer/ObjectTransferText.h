#pragma once

#include <map>

#include "basekit/text/unistring.h"

namespace Zelto {

/// Placeholders of add-on documents and what stands for them while the template director works on one; empty
/// otherwise. Process-wide and unguarded: only the director's operation, which runs one at a time, fills and reads it.
extern std::map<unistring, unistring> gObjectTransferReplacementTagValuesMap;

/// Makes every line end of `text` one carriage return: a line feed, and a pair of carriage return and line feed in
/// either order, become one. Nothing from the first character 0 on is converted.
void ObjectTransfer_ConvertLineEndings(unistring& text);

/// Takes off a CDATA section that wraps the text, with at most one character before it. A text that does not end with
/// the closing marker after the opening one is left as it is.
void ObjectTransfer_StripCDATATag(unistring& text);

/// `text` with every placeholder of gObjectTransferReplacementTagValuesMap replaced, in the map's order.
unistring ObjectTransfer_ProcessReplacementTagValues(const unistring& text);
void ObjectTransfer_ProcessReplacementTagValues(const unistring& text, unistring& result);

}  // namespace Zelto
