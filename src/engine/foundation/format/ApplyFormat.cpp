/*
 * Turns typed values into display text and places pictures in their frames. ApplyDataFormat picks
 * a formatter by the value's type, and the number, date and time functions each hand over to a
 * formatter object made for that one call. A timestamp is put together here from a date text and a
 * time text, and the value is written once at the end.
 */
#include "engine/foundation/format/ApplyFormat.h"

#include "datacore/calc/DBData.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/format/DateFormatter.h"
#include "engine/foundation/format/NumberFormatter.h"
#include "engine/foundation/format/ShownText.h"
#include "engine/foundation/format/TimeFormatter.h"
#include "engine/layout/attributes/TLayoutBaseObjectAttrs.h"

namespace Zelto::ApplyFormat {

bool ApplyDataFormat(const DBFileUser& fileUser, DBData& value, const TLayoutBaseObjectAttrs& attrs, bool applyFormats,
                     bool useSystemFormats, const unistring& localeName) {
    if (!applyFormats) {
        // Number and time are switched to as-entered, and the other attributes keep their
        // defaults. Passing true for applyFormats ends the recursion after one level.
        TLayoutBaseObjectAttrs asEntered;
        asEntered.numberFormat.flags = TNumericStyle::kAsEntered;
        asEntered.timeFormat.flags = TTimeStyle::kAsEntered;
        return ApplyDataFormat(fileUser, value, asEntered, true, useSystemFormats, localeName);
    }
    // Only the number case can return true, since the result reports the negative colour.
    switch (value.GetDataType()) {
        case DBDataType::kNumber:
            return ApplyNumFormat(fileUser, value, attrs.numberFormat, useSystemFormats, false, localeName);
        case DBDataType::kDate:
            ApplyDateFormat(fileUser, value, attrs.dateFormat, useSystemFormats, localeName);
            return false;
        case DBDataType::kTime:
            ApplyTimeFormat(fileUser, value, attrs.timeFormat, attrs.numberFormat, useSystemFormats, localeName);
            return false;
        case DBDataType::kTimeStamp:
            ApplyTimeStampFormat(fileUser, value, attrs, useSystemFormats, localeName);
            return false;
        default: return false;
    }
}

bool ApplyNumFormat(const DBFileUser& fileUser, DBData& value, const TNumericStyle& style, bool useSystemFormats,
                    bool plain, const unistring& localeName) {
    return NumberFormatter(fileUser, value, style, useSystemFormats, plain).Format(localeName);
}

void ApplyDateFormat(const DBFileUser& fileUser, DBData& value, const TDateStyle& style, bool useSystemFormats,
                     const unistring& localeName) {
    DateFormatter(fileUser, value, style, useSystemFormats).Format(localeName);
}

void ApplyTimeFormat(const DBFileUser& fileUser, DBData& value, const TTimeStyle& style, const TNumericStyle& seconds,
                     bool useSystemFormats, const unistring& localeName) {
    TimeFormatter(fileUser, value, style, seconds, useSystemFormats).Format(localeName);
}

void ApplyTimeStampFormat(const DBFileUser& fileUser, DBData& value, const TLayoutBaseObjectAttrs& attrs,
                          bool useSystemFormats, const unistring& localeName) {
    // One as-entered half is enough to show the whole timestamp as entered; the two are not mixed.
    if (attrs.dateFormat.format == TDateStyle::Format::kAsEntered || attrs.timeFormat.Has(TTimeStyle::kAsEntered)) {
        return ShowAsEntered(fileUser, value, DBDataType::kTimeStamp, useSystemFormats);
    }
    // The formatters below get copies of the date and time parts, not the value, so the value
    // stays intact until both texts are ready.
    const DateTime stamp = value.GetAsTimeStamp();
    unistring text;
    if (stamp.HasDate()) {
        text =
            DateFormatter(fileUser, stamp.GetDatePart(), attrs.dateFormat, useSystemFormats).CustomFormat(localeName);
    }
    if (stamp.HasTime()) {
        TimeFormatter time(fileUser, stamp.GetTimePart(), attrs.timeFormat, attrs.numberFormat, useSystemFormats);
        // The space is added even when there is no date, so a time alone begins with one.
        text += u' ' + time.CustomFormat(localeName);
    }
    // An empty text, or one equal to what the value already shows, leaves the value untouched.
    if (!text.empty() && text != value.GetAsView()) ShowText(value, text, value.GetLocale(), DBDataType::kTimeStamp);
}

void GetLayoutResString(unistring& out, unsigned id) { out = DBResource::GetResourceString(StringTable::kGeneral, id); }

void CalcPictFrame(const CoordRect& picture, const CoordRect& frame, uint16_t options, CoordRect& result) {
    using namespace GraphicFormat;
    // Both sides must fit. A picture of 50 by 200 in a frame of 100 by 100 does not, so kReduce
    // and not kEnlarge decides whether it is scaled.
    const bool fits = picture.width <= frame.width && picture.height <= frame.height;
    const bool scaled = options & (fits ? kEnlarge : kReduce);
    // Without kKeepProportions, a scaled picture is stretched to fill the frame and needs no
    // alignment.
    if (scaled && !(options & kKeepProportions)) {
        result = frame;
        return;
    }

    CoordSize size = scaled ? frame.Size() : picture.Size();
    // A zero side would mean dividing by zero below, so such a picture keeps the frame's size.
    if (scaled && picture.width != 0 && picture.height != 0 && frame.width != 0 && frame.height != 0) {
        const float horizontal = picture.width.AsFloat() / frame.width.AsFloat();
        const float vertical = picture.height.AsFloat() / frame.height.AsFloat();
        // The larger ratio is the tighter side, which keeps the frame's length while the other
        // side follows. For 400 by 200 in 100 by 100 the ratios are 4 and 2, so the width stays
        // 100 and the height becomes 200 / 4 = 50.
        if (horizontal > vertical) {
            size.height = picture.height / horizontal;
        } else {
            size.width = picture.width / vertical;
        }
    }

    const auto place = [options](Coord start, Coord slack, uint16_t atStart, uint16_t atEnd) {
        // The start bit wins if both are set, and with neither the picture is centred: a height of
        // 50 in a frame of 100 leaves a slack of 50 and starts 25 down. For an unscaled picture
        // larger than the frame the slack is negative, so it can start before the frame's edge.
        // Only the position is rounded, not the size.
        return (start + (options & atStart ? Coord::kZero : options & atEnd ? slack : slack / 2)).Rounded();
    };
    result = {place(frame.left, frame.width - size.width, kAlignLeft, kAlignRight),
              place(frame.top, frame.height - size.height, kAlignTop, kAlignBottom), size.width, size.height};
}

}  // namespace Zelto::ApplyFormat
