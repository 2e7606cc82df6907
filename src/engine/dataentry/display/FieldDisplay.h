#pragma once

// What a field object shows: its name in layout mode, else its value, a sample, an error or a placeholder.

#include <vector>

#include "basekit/geometry/CoordRect.h"
#include "engine/dataentry/display/DrawParams.h"

namespace TFStyle {
class State;
}  // namespace TFStyle

namespace Zelto {

class DBCursor;
class DBField;
class DBFieldSpec;
class FieldLayoutObject;
class IStyle;
class LayoutObject;
class Locale;
class TFLayout;
class Text;
struct CharacterStyle;
struct TLayoutBaseObjectAttrs;

// Names

/// "Name", or "::Name" for a related field. For one that is missing or closed to the account, `data` becomes the text
/// of the error.
Error AppendFieldName(DBData& data, const FieldLayoutObject& object, const TFLayout& layout);
/// "[2]" or "[1..3]".
void AppendFieldRepetitionRange(DBData& data, const FieldLayoutObject& object);
/// The name, with the range unless the object shows only the first repetition.
Error GetFieldName(const TFLayout& layout, const FieldLayoutObject& object, DBData& data);
/// What one of the shown repetitions reads: "Name[1]", "2", "3".
Error GetFieldName(const TFWindowModel& window, const FieldLayoutObject& object, int16_t repetition, DBData& data);

// Values. An error is both returned and put into words in `data`.

/// The part decides the level of a summary field.
Error GetFieldData(const TFWindowModel& window, DrawParams params, const DBCursor& cursor, const DBField& field,
                   const DBFieldSpec& spec, int16_t partIndex, DBData& data);
/// With `format`, in the object's display formats. When conditional formats apply, the character style that they give
/// is the text's default style, and `styles` gains what they lay over the object's own.
Error GetFormattedFieldData(TFWindowModel& window, DrawParams params, const FieldLayoutObject& object,
                            const DBCursor& record, const DBCursor* portalRow, int16_t repetition, int16_t partIndex,
                            std::vector<const IStyle*>& styles, DBData& data, bool format);
/// The text of a pop-up menu: for each value, what the value list's second field holds. False when the list is missing
/// and the text says so.
bool GetFieldPopupMenuText(Text& text, const Locale& locale, const DBCursor& cursor, const FieldLayoutObject& object,
                           const DBField& field, const DBData& value);

// Formats

/// Merges the conditions that hold into `style`, in order, and tells whether there was one. `value` is their Self, and
/// may be null. What is added to `styles` lasts until the object is flushed.
bool ApplyConditionalFormatting(TFWindowModel& window, const LayoutObject& object, const DBCursor* record,
                                const DBCursor* portalRow, CharacterStyle& style, std::vector<const IStyle*>& styles,
                                DBData& scratch, const DBData* value, int16_t repetition, bool layoutSample,
                                bool skipCharacterStyle);
void ApplyNegativeColor(Text& text, const TLayoutBaseObjectAttrs& attrs);
/// In a table view, puts "Total: " or the like before the value of a summary field.
void ApplySummaryLabel(Text& text, const TFLayout& layout, const LayoutObject& object);
/// The corner radius of a rounded frame.
Coord CalcRectCurvature(const CoordRect& rect);

// Placeholders

bool AllowPlaceholderText(const TFWindowModel& window, const FieldLayoutObject& object, const TFStyle::State& state);
/// Puts the placeholder in the place of an empty value, or of any in layout mode, and tells whether it did.
bool ShowPlaceholderText(TFWindowModel& window, const FieldLayoutObject& object, const DBCursor& record,
                         const DBCursor* portalRow, const DBFieldSpec& spec, DBData& data);
void GetPlaceholderText(TFWindowModel& window, const FieldLayoutObject& object, const DBCursor& record,
                        const DBCursor* portalRow, const DBFieldSpec& spec, DBData& data);

}  // namespace Zelto
