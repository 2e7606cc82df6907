#pragma once

#include <string>
#include <string_view>

#include "basekit/locale/International.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// A locale of the platform, with the platform's own ways of writing dates, times and numbers.
class SystemLocale {
public:
    enum class Style { kNone = 0, kShort = 1, kLong = 3 };
    enum class Calendar { kGregorian, kUser };

    /// Seconds since 1970-01-01 00:00 UTC.
    using Instant = double;

    /// A point in time as a calendar shows it in the local time zone.
    struct Components {
        int year = 1;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
    };

    struct Separators {
        unistring decimal;
        unistring grouping;
    };

    /// The locale with this identifier; the user's when it is empty or unknown.
    explicit SystemLocale(std::u16string_view identifier = {});

    const std::string& GetIdentifier() const { return mIdentifier; }
    International GetConventions() const;

    Separators GetNumberSeparators() const;
    Separators GetCurrencySeparators() const;

    unistring Format(Instant instant, Style dateStyle, Style timeStyle) const;

    static Instant Now();
    /// Components beyond their range carry over into the next larger one.
    static Instant ToInstant(const Components& components, Calendar calendar = Calendar::kGregorian);
    static Components ToComponents(Instant instant, Calendar calendar = Calendar::kGregorian);

private:
    std::string mIdentifier;
};

}  // namespace Zelto
