/*
 * Turns a time into text, either through the system's formats or from parts built here. Divide
 * splits the microseconds into the units to show, AppendTimeString writes these from hours down to
 * seconds, and CustomFormat adds the sign and the text for morning, afternoon or the 24-hour
 * clock. Format puts the result into the value; an object made from a bare DateTime has none, so
 * there CustomFormat is the call to use.
 */
#include "engine/foundation/format/TimeFormatter.h"

#include <cstdlib>
#include <utility>

#include "datacore/calc/DBData.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/format/ApplyFormat.h"
#include "engine/foundation/format/NumData.h"
#include "engine/foundation/format/ShownText.h"
#include "engine/foundation/format/SystemFormats.h"
#include "strings/format.h"

namespace Zelto::ApplyFormat {
namespace {

using enum TTimeStyle::Flag;

constexpr int64_t kMicrosPerMinute = 60 * DateTime::kMicrosPerSecond;
constexpr int64_t kMicrosPerHour = 60 * kMicrosPerMinute;
constexpr int kMicrosExponent = -6;
constexpr int kNoon = 12;

// Returns the whole units and leaves the remainder in `micros`: 5400000000 with kMicrosPerHour
// gives 1 and leaves 1800000000.
int64_t TakeWhole(int64_t& micros, int64_t unit) { return std::exchange(micros, micros % unit) / unit; }

}  // namespace

TimeFormatter::TimeFormatter(const DBFileUser& fileUser, DBData& value, const TTimeStyle& style,
                             const TNumericStyle& seconds, bool useSystemFormats)
    : TimeFormatter(fileUser, value.GetAsTime(), style, seconds, useSystemFormats) {
    // A delegating constructor cannot initialise members itself, so the pointer is set afterwards.
    mValue = &value;
}

TimeFormatter::TimeFormatter(const DBFileUser& fileUser, const DateTime& time, const TTimeStyle& style,
                             const TNumericStyle& seconds, bool useSystemFormats)
    : mFileUser(fileUser), mTime(time), mStyle(style), mSecondsStyle(seconds), mUseSystemFormats(useSystemFormats) {}

void TimeFormatter::Format(const unistring& localeName) {
    if (!mValue) return;
    if (mStyle.Has(kAsEntered)) return ShowAsEntered(mFileUser, *mValue, DBDataType::kTime, mUseSystemFormats);
    ShowText(*mValue, CustomFormat(localeName), mValue->GetLocale(), DBDataType::kTime);
}

unistring TimeFormatter::CustomFormat(const unistring& localeName) const {
    if (mTime.IsEmpty()) return {};
    if (!mTime.IsValid()) return kInvalidText;
    if (mStyle.Has(kSystemShort) || mStyle.Has(kSystemLong)) {
        // The system function takes a value, so the time travels in a temporary one and `mValue`
        // stays untouched.
        DBData time(mFileUser);
        time.SetDateTime(mTime, DBDataType::kTime);
        return GetTimeStringInSystemFormat(mStyle.flags, &time, localeName);
    }

    const Parts parts = Divide();
    unistring text = parts.negative ? u"-" : u"";
    AppendTimeString(text, parts);
    if (mStyle.Has(kTwentyFourHour)) {
        // Position 0 is in front of a minus sign too.
        return text.insert(mStyle.Has(kTwentyFourHourTextLeads) ? 0 : text.size(), mStyle.ampmString);
    }
    return text.insert(mStyle.Has(kTwelveHourTextLeads) ? 0 : text.size(),
                       parts.beforeNoon ? mStyle.amString : mStyle.pmString);
}

TimeFormatter::Parts TimeFormatter::Divide() const {
    int64_t micros = mTime.GetTimePart().GetMicrosSinceEpoch();
    const bool twelveHour = !mStyle.Has(kTwentyFourHour);
    // % keeps the sign of its left side, so a day is added and the remainder taken again: -1 hour
    // becomes 23 hours, and 25 hours become 1.
    if (twelveHour) micros = (micros % DateTime::kMicrosPerDay + DateTime::kMicrosPerDay) % DateTime::kMicrosPerDay;
    const bool negative = micros < 0;
    micros = std::abs(micros);

    Parts parts;
    // Must be tested before TakeWhole takes the hours out.
    parts.beforeNoon = micros < kNoon * kMicrosPerHour;
    if (mStyle.Has(kHours)) parts.hours = TakeWhole(micros, kMicrosPerHour);
    // When hours are not shown they are still in `micros`, so an hour and a half gives 90 minutes.
    if (mStyle.Has(kMinutes)) parts.minutes = TakeWhole(micros, kMicrosPerMinute);
    if (mStyle.Has(kSeconds)) parts.seconds = FixPt::FromScaled(micros, kMicrosExponent);
    // The sign needs a shown part that is not zero: minus 30 seconds, shown in hours and minutes
    // only, gets none.
    parts.negative = negative && (parts.hours != 0 || parts.minutes != 0 || !parts.seconds.IsZero());
    if (twelveHour) parts.hours = Get12Hour(parts.hours);
    return parts;
}

// 0 and 12 both give 12, and 13 gives 1.
int64_t TimeFormatter::Get12Hour(int64_t hourOfDay) { return hourOfDay % kNoon == 0 ? kNoon : hourOfDay % kNoon; }

unistring TimeFormatter::FormatSeconds(const FixPt& seconds) const {
    DBData number(mFileUser);
    number.SetAsNumber(seconds);
    ApplyNumFormat(mFileUser, number, mSecondsStyle, mUseSystemFormats, true);
    return number.GetAsUnistring();
}

void TimeFormatter::AppendTimeString(unistring& text, const Parts& parts) const {
    // A separator is added only when the next part is shown, but a unit follows its part even at
    // the end.
    const auto endPart = [&](ResourceId unit, bool nextIsShown) {
        if (!mStyle.Has(kSeparated)) {
            text += Localized(unit);
        } else if (nextIsShown && mStyle.separator != 0) {
            text += mStyle.separator;
        }
    };
    if (mStyle.Has(kHours)) {
        AppendTimeElement(text, unistring::NumToString(parts.hours), mStyle.hourStyle);
        endPart(StringId::kHoursUnit, mStyle.Has(kMinutes));
    }
    if (mStyle.Has(kMinutes)) {
        AppendTimeElement(text, unistring::NumToString(parts.minutes), mStyle.minsecStyle);
        endPart(StringId::kMinutesUnit, mStyle.Has(kSeconds));
    }
    if (mStyle.Has(kSeconds)) {
        AppendTimeElement(text, FormatSeconds(parts.seconds), mStyle.minsecStyle);
        endPart(StringId::kSecondsUnit, false);
    }
}

void TimeFormatter::AppendTimeElement(unistring& text, unistring element, PadStyle padStyle) const {
    // Padding comes first so that an added zero is converted with the other digits. With Kanji
    // units it vanishes again, as 05 is written like 5.
    AddLeadingChar(padStyle, element, 2);
    ConvertToAsianString(element, mStyle.charStyle);
    text += element;
}

}  // namespace Zelto::ApplyFormat
