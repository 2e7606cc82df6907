#pragma once

// Replacing the symbols in a layout's text by their values, in the display formats of the object that holds it. A
// number that asks for the negative colour gives it to the whole text. Any cursor that is a pointer may be null.

#include "basekit/text/unistring.h"
#include "engine/dataentry/display/DrawParams.h"

namespace Zelto {

class DBCursor;
class DateTime;
class LayoutObject;
class Text;
struct TLayoutObjectAttrs;

/// `partIndex` is that of the part being drawn, or -1.
void ProcessMergeFields(Text& text, TFWindowModel& window, DrawParams params, const DBCursor* record,
                        const DBCursor* portalRow, const DBCursor* printRecord, const LayoutObject& object,
                        const DateTime& now, bool hasPrintJob, int pageNumber, int64_t printRecNumber,
                        int16_t partIndex, int pageCount);
/// What a text or a button shows outside printing. When conditional formats apply, the character style that they give
/// is the text's default style. Never fails.
Error GetFormattedLayoutText(TFWindowModel& window, DrawParams params, const DBCursor& record,
                             const DBCursor* portalRow, const LayoutObject* object, DBData& data);

// Each gives the text of one symbol of `text`. Page numbers are "?" where there are no pages.

unistring GetPageSymbolResult(Text& text, const TLayoutObjectAttrs& attrs, const TFWindowModel& window,
                              DrawParams params, bool hasPrintJob, int pageNumber);
unistring GetPageCountSymbolResult(Text& text, const TLayoutObjectAttrs& attrs, const TFWindowModel& window,
                                   DrawParams params, bool hasPrintJob, int pageCount);
unistring GetRecordNumberSymbolResult(const DBCursor* record, const DBCursor* portalRow, Text& text,
                                      const TLayoutObjectAttrs& attrs, const TFWindowModel& window, DrawParams params,
                                      bool hasPrintJob, int64_t printRecNumber);

/// The result of the object's stored calculation. False when it cannot have one of that index.
bool ResolveLayoutCalcSymbol_dbcalc(unsigned index, Text& result, const TFWindowModel& window,
                                    const LayoutObject& object, const DBCursor* record, const DBCursor* portalRow,
                                    int16_t partIndex);
/// Replaces a formula by its result; without a cursor it stays. False for an object that is on no layout.
bool ResolveLayoutCalcSymbol_textonly(Text& calculation, const TFWindowModel& window, const LayoutObject& object,
                                      const DBCursor* record, const DBCursor* portalRow);

}  // namespace Zelto
