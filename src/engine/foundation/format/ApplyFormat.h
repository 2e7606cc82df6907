#pragma once

#include <cstdint>

#include "basekit/geometry/CoordRect.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class DBData;
class DBFileUser;
struct TDateStyle;
struct TLayoutBaseObjectAttrs;
struct TNumericStyle;
struct TTimeStyle;

/// Turns a value into the text that a layout object shows. The value is changed in place: it keeps its type and the
/// style of its first character, and gets the formatted text, from which it may no longer be possible to read it.
///
/// `useSystemFormats` follows the system's locale where the file's would be used. `localeName` names the locale of the
/// formats that ask for the system's own separators or texts; the user's when empty.
namespace ApplyFormat {

/// Formats a number, date, time or timestamp, or shows it as entered unless `applyFormats` is set; leaves any other
/// value alone. Returns whether it is a number that is to be drawn in the negative colour.
bool ApplyDataFormat(const DBFileUser& fileUser, DBData& value, const TLayoutBaseObjectAttrs& attrs, bool applyFormats,
                     bool useSystemFormats, const unistring& localeName = {});

/// A `plain` number, such as the seconds of a time, gets no notation, negative form, grouping or boolean form.
bool ApplyNumFormat(const DBFileUser& fileUser, DBData& value, const TNumericStyle& style, bool useSystemFormats,
                    bool plain, const unistring& localeName = {});
void ApplyDateFormat(const DBFileUser& fileUser, DBData& value, const TDateStyle& style, bool useSystemFormats,
                     const unistring& localeName = {});
void ApplyTimeFormat(const DBFileUser& fileUser, DBData& value, const TTimeStyle& style, const TNumericStyle& seconds,
                     bool useSystemFormats, const unistring& localeName = {});
void ApplyTimeStampFormat(const DBFileUser& fileUser, DBData& value, const TLayoutBaseObjectAttrs& attrs,
                          bool useSystemFormats, const unistring& localeName = {});

/// The display text `id` of the general string table: the marks and units that formatted values show.
void GetLayoutResString(unistring& out, unsigned id);

/// Where a picture of that size is drawn in the frame, under GraphicFormat bits.
void CalcPictFrame(const CoordRect& picture, const CoordRect& frame, uint16_t options, CoordRect& result);

}  // namespace ApplyFormat
}  // namespace Zelto
