#pragma once

#include <cstdint>

#include "basekit/number/FixPt.h"
#include "basekit/text/unistring.h"
#include "basekit/time/DateTime.h"
#include "engine/layout/attributes/TNumericStyle.h"
#include "engine/layout/attributes/TTimeStyle.h"

namespace Zelto {

class DBData;
class DBFileUser;

namespace ApplyFormat {

/// Formats one time: see ApplyTimeFormat. Parts that are not shown go into the next smaller one that is. The 24-hour
/// clock shows a duration with its sign; the 12-hour clock a time of day, counted back from midnight when negative.
class TimeFormatter {
public:
    TimeFormatter(const DBFileUser& fileUser, DBData& value, const TTimeStyle& style, const TNumericStyle& seconds,
                  bool useSystemFormats);
    /// For the text alone.
    TimeFormatter(const DBFileUser& fileUser, const DateTime& time, const TTimeStyle& style,
                  const TNumericStyle& seconds, bool useSystemFormats);

    /// Gives the value, if there is one, its text.
    void Format(const unistring& localeName);
    /// The text: empty for an empty time, "?" for an invalid one.
    unistring CustomFormat(const unistring& localeName) const;

private:
    /// The numbers to show, none of them negative.
    struct Parts {
        int64_t hours = 0;
        int64_t minutes = 0;
        FixPt seconds;
        bool negative = false;
        bool beforeNoon = false;
    };

    Parts Divide() const;
    static int64_t Get12Hour(int64_t hourOfDay);
    unistring FormatSeconds(const FixPt& seconds) const;
    void AppendTimeString(unistring& text, const Parts& parts) const;
    void AppendTimeElement(unistring& text, unistring element, PadStyle padStyle) const;

    const DBFileUser& mFileUser;
    DBData* mValue = nullptr;
    DateTime mTime;
    TTimeStyle mStyle;
    TNumericStyle mSecondsStyle;
    bool mUseSystemFormats;
};

}  // namespace ApplyFormat
}  // namespace Zelto
