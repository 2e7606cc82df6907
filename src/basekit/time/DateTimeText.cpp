// Reading and writing a DateTime as text.

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "basekit/text/Unicode.h"
#include "basekit/time/DateTime.h"

namespace Zelto {

namespace {

using DateOrder = International::DateOrder;

/// The pieces of a numeric date, in the order in which they are written.
std::string_view PiecesOf(DateOrder order) {
    // The rows follow the values of DateOrder, so both must change together; the remainder keeps
    // an unknown value inside the table.
    constexpr std::string_view kOrders[] = {"MDY", "DMY", "YMD", "MYD", "DYM", "YDM"};
    return kOrders[static_cast<size_t>(order) % std::size(kOrders)];
}

// The result ends in the given digits and lies within the hundred years up to `latest`. If this
// year is 2024, `latest` is 2054: 54 gives 2054, and 55 gives 2054 - 1999 % 100 = 1955.
int YearOfTwoDigits(int digits) {
    constexpr int kYearsAhead = 30;
    const int latest = DateTime::Now().GetYear() + kYearsAhead;
    return latest - (latest - digits) % 100;
}

// Puts a zero for each power of ten that the number does not reach: 20 at width 4 becomes 0020.
// The number must not be negative; one with more digits is written whole.
void AppendPadded(unistring& out, int64_t number, int width) {
    int64_t limit = 1;
    for (int i = 1; i < width; ++i) {
        limit *= 10;
        if (number < limit) out += u'0';
    }
    out.AppendNumber(number);
}

void AppendDate(unistring& out, const DateTime& date, const International& conventions) {
    const std::string_view pieces = PiecesOf(conventions.dateOrder);
    for (const char piece : pieces) {
        if (piece == 'Y') AppendPadded(out, date.GetYear(), 4);
        if (piece == 'M') AppendPadded(out, date.GetMonth(), conventions.monthLeadingZero ? 2 : 1);
        if (piece == 'D') AppendPadded(out, date.GetDay(), conventions.dayLeadingZero ? 2 : 1);
        if (piece != pieces.back())
            out += date.GetDateSeparator() ? date.GetDateSeparator() : conventions.dateSeparator;
    }
}

void AppendTime(unistring& out, const DateTime& time, const International& conventions) {
    // The sign comes from the whole time, since -0:30 has the hour 0 and would lose it. The parts
    // below are written without theirs.
    const bool negative = time.GetTimePart().GetMicrosSinceEpoch() < 0;
    const int64_t hour = std::abs(time.GetHour());
    // A suffix can only tell a time of day, so negative times and those from 24 hours on keep the
    // 24-hour form.
    const bool twelveHours = conventions.twelveHourClock && !negative && hour < 24 &&
                             time.GetTimeStyle() != DateTime::TimeStyle::kTwentyFourHour;
    if (negative) out += u'-';
    // On the 12-hour clock, 0 and 12 both give 12, and 13 gives 1.
    AppendPadded(out, twelveHours ? (hour + 11) % 12 + 1 : hour, conventions.hourLeadingZero ? 2 : 1);
    for (const int part : {time.GetMinute(), time.GetSec()}) {
        out += conventions.timeSeparator;
        AppendPadded(out, std::abs(part), 2);
    }
    // Six padded digits, then no trailing zeros: 50,000 microseconds become "05". One digit is not
    // zero, so the loop ends before the separator.
    if (time.GetUSec() != 0) {
        out += conventions.decimalSeparator;
        AppendPadded(out, std::abs(time.GetUSec()), 6);
        while (out.back() == u'0') out.pop_back();
    }
    if (twelveHours) out += hour < 12 ? conventions.amText : conventions.pmText;
}

struct Era {
    std::tuple<int, int, int> firstDay;
    std::u16string_view names[3];
};

// Latest first, so that the first era found to begin on or before a date is the right one.
constexpr Era kEras[] = {
    {{2019, 5, 1}, {u"令和", u"令", u"R"}},   {{1989, 1, 8}, {u"平成", u"平", u"H"}},
    {{1926, 12, 25}, {u"昭和", u"昭", u"S"}}, {{1912, 7, 30}, {u"大正", u"大", u"T"}},
    {{1868, 9, 8}, {u"明治", u"明", u"M"}},
};

}  // namespace

/// Takes the parts of a date and a time off the front of a text.
class DateTimeReader {
public:
    enum class Kind { kDate, kTime, kTimeStamp };

    static bool Read(DateTime& value, std::u16string_view text, const Locale& locale, Kind kind) {
        // A separator set on the value outlives the reading, but a mark does not: the new text
        // decides whether the date moves with the current day.
        const char16_t ownSeparator = value.HasDynamicMark() ? 0 : value.mDateSeparator;
        value.Clear();
        value.mDateSeparator = ownSeparator;
        DateTimeReader reader(value, Unicode::Trim(text), locale.GetInternational());
        if (reader.mRest.empty()) return false;
        const bool read = kind == Kind::kDate   ? reader.ReadDate()
                          : kind == Kind::kTime ? reader.ReadTime()
                                                : reader.ReadTimeStamp();
        // Success needs the whole text used and a real date, so text left over and 30 February
        // both fail here. Invalidate clears the separator too, hence its second assignment.
        if (read && reader.mRest.empty() && value.IsValid()) return true;
        value.Invalidate();
        value.mDateSeparator = ownSeparator;
        return false;
    }

private:
    struct Number {
        int64_t value = 0;
        int digits = 0;
    };

    DateTimeReader(DateTime& value, std::u16string_view text, const International& conventions)
        : mValue(value), mRest(text), mConventions(conventions) {}

    // Gives -1 past the end as well, so callers may look ahead without testing the length.
    int DigitAt(size_t index) const {
        if (index >= mRest.size()) return -1;
        const char16_t unit = mRest[index];
        if (unit < 0x80) return Unicode::IsASCIIDigit(unit) ? unit - u'0' : -1;
        return Unicode::DigitValue(unit);
    }

    Number ReadNumber(int maxDigits) {
        Number number;
        for (; number.digits < maxDigits && DigitAt(0) >= 0; ++number.digits) {
            number.value = number.value * 10 + DigitAt(0);
            mRest.remove_prefix(1);
        }
        return number;
    }

    bool Take(char16_t unit) {
        if (!mRest.starts_with(unit)) return false;
        mRest.remove_prefix(1);
        return true;
    }

    bool SkipSpaces() {
        const size_t before = mRest.size();
        while (!mRest.empty() && Unicode::IsSpace(mRest.front())) mRest.remove_prefix(1);
        return mRest.size() != before;
    }

    /// Takes a separator that a number follows; 0 when there is none.
    char16_t TakeDateSeparator() {
        if (mRest.empty()) return 0;
        const char16_t unit = mRest.front();
        // The locale's separator and the value's own pass even where the next line would refuse
        // them. The colon is refused there so that 12:30 is left to ReadTime.
        const bool expected = unit == mConventions.dateSeparator || unit == mValue.mDateSeparator;
        if (!expected && (unit == u':' || Unicode::IsSpace(unit) || Unicode::IsAlphanumeric(unit))) return 0;
        // One space may follow, as in "31. 1. 2020". Nothing is taken unless a digit comes next,
        // so a trailing separator stays in the rest and makes Read fail.
        const size_t length = mRest.size() > 1 && mRest[1] == u' ' ? 2 : 1;
        if (DigitAt(length) < 0) return 0;
        mRest.remove_prefix(length);
        return unit;
    }

    bool ReadDate() {
        constexpr int kYearDigits = 4;
        Number numbers[3] = {ReadNumber(kYearDigits)};
        const char16_t separator = TakeDateSeparator();
        if (numbers[0].digits == 0 || !separator) return false;
        numbers[1] = ReadNumber(kYearDigits);
        const bool hasYear = TakeDateSeparator() != 0;
        if (hasYear) numbers[2] = ReadNumber(kYearDigits);

        std::string_view pieces = PiecesOf(mConventions.dateOrder);
        // Four digits in front are a year, even where the locale puts the year elsewhere.
        if (numbers[0].digits == kYearDigits && pieces[0] != 'Y') pieces = PiecesOf(DateOrder::kYMD);
        Number year, month, day;
        const Number* next = numbers;
        for (const char piece : pieces) {
            // Without a year, the other two pieces take the numbers in turn: MDY reads 1/31 as
            // month 1 and day 31.
            if (piece != 'Y' || hasYear) (piece == 'Y' ? year : piece == 'M' ? month : day) = *next++;
        }
        if (year.digits <= 2) {
            year.value = hasYear ? YearOfTwoDigits(static_cast<int>(year.value)) : DateTime::Now().GetYear();
        }
        // The date goes in as it was read, and Read tests it later. mShortYear has to be set after
        // this call, which resets it.
        mValue.SetDate(static_cast<int>(month.value), static_cast<int>(day.value), static_cast<int>(year.value));
        mValue.mShortYear = year.digits != kYearDigits;

        // The first separator is put in so that HasDynamicMark can judge it. It stays only if it
        // is a mark; otherwise the earlier one comes back.
        const char16_t ownSeparator = std::exchange(mValue.mDateSeparator, separator);
        if (!mValue.HasDynamicMark()) mValue.mDateSeparator = ownSeparator;
        return true;
    }

    /// Takes a separator and the minutes or seconds after it, when they are there.
    bool ReadSixtieths(int64_t& value) {
        // Looks behind the separator before taking it, so one that no digit follows stays in the
        // rest.
        if (DigitAt(1) < 0 || !(Take(u':') || Take(mConventions.timeSeparator))) return false;
        value = ReadNumber(2).value;
        return true;
    }

    int64_t ReadMicros() {
        constexpr int kPlaces = 6;
        if (DigitAt(1) < 0 || !(Take(u'.') || Take(mConventions.decimalSeparator))) return 0;
        Number fraction = ReadNumber(kPlaces);
        // Scales a short fraction up: "5" becomes 500,000. Digits past the sixth are dropped, not
        // rounded.
        for (; fraction.digits < kPlaces; ++fraction.digits) fraction.value *= 10;
        while (DigitAt(0) >= 0) mRest.remove_prefix(1);
        return fraction.value;
    }

    // The word must be all of the rest. It is trimmed because ReadTime has already skipped the
    // spaces before the rest.
    bool RestIsOneOf(std::initializer_list<std::u16string_view> words) const {
        return std::ranges::any_of(
            words, [this](auto word) { return Unicode::CaseInsensitiveEqual(mRest, Unicode::Trim(word)); });
    }

    bool ReadTime() {
        constexpr int kHourDigits = 9;
        const int sign = Take(u'-') ? -1 : 1;
        Number hour = ReadNumber(kHourDigits);
        int64_t minute = 0, second = 0, micros = 0;
        // Each part is read only after the one before it, so "14" alone is 14:00, and a fraction
        // needs seconds.
        if (ReadSixtieths(minute) && ReadSixtieths(second)) micros = ReadMicros();
        if (hour.digits == 0 || minute > 59 || second > 59) return false;

        SkipSpaces();
        mValue.mTimeStyle = DateTime::TimeStyle::kTwentyFourHour;
        if (!mRest.empty()) {
            const bool afternoon = RestIsOneOf({u"PM", u"P", mConventions.pmText});
            if (!afternoon && !RestIsOneOf({u"AM", u"A", mConventions.amText})) return false;
            if (sign < 0 || hour.value > 12) return false;
            // 12 AM becomes 0, and 12 PM stays 12.
            hour.value = hour.value % 12 + (afternoon ? 12 : 0);
            mValue.mTimeStyle = DateTime::TimeStyle::kTwelveHour;
            mRest = {};
        }
        // Each part carries the sign, so -1:30 adds up to -90 minutes.
        mValue.SetTime(sign * hour.value, sign * minute, sign * second, sign * micros);
        return true;
    }

    bool ReadTimeStamp() {
        if (!ReadDate()) return false;
        if (mRest.empty()) {
            mValue.SetTime(0, 0, 0);
            return true;
        }
        // IsValidTimeStamp refuses negative times and those of 24 hours or more, which ReadTime
        // accepts as durations.
        return (Take(u'T') || SkipSpaces()) && ReadTime() && mValue.IsValidTimeStamp();
    }

    DateTime& mValue;
    // What is still to be read. The methods take from its front and leave what they do not
    // understand, which Read then treats as a failure.
    std::u16string_view mRest;
    const International& mConventions;
};

bool DateTime::Set(std::u16string_view text, const Locale& locale) {
    // Stops at the first success, so the order settles text that fits two kinds: where the month
    // comes first, 12.30 is 30 December even if the locale's times use a full stop.
    return SetDateFromText(text, locale) || SetTimeFromText(text, locale) || SetTimeStampFromText(text, locale);
}

bool DateTime::SetDateFromText(std::u16string_view text, const Locale& locale) {
    return DateTimeReader::Read(*this, text, locale, DateTimeReader::Kind::kDate);
}

bool DateTime::SetTimeFromText(std::u16string_view text, const Locale& locale) {
    return DateTimeReader::Read(*this, text, locale, DateTimeReader::Kind::kTime);
}

bool DateTime::SetTimeStampFromText(std::u16string_view text, const Locale& locale) {
    return DateTimeReader::Read(*this, text, locale, DateTimeReader::Kind::kTimeStamp);
}

void DateTime::GetText(unistring& out, const Locale& locale) const {
    out.clear();
    if (!IsValid()) {
        if (!IsEmpty()) out += u'?';
        return;
    }
    if (mHasDate) AppendDate(out, *this, locale.GetInternational());
    if (mHasDate && mHasTime) out += u' ';
    if (mHasTime) AppendTime(out, *this, locale.GetInternational());
}

unistring DateTime::GetText(const Locale& locale) const {
    unistring text;
    GetText(text, locale);
    return text;
}

unistring DateTime::GetTimeStampInISO8601Format() const {
    DateTime plain = *this;
    // The date's own separator or mark would override that of the kUnicode locale.
    plain.mDateSeparator = 0;
    unistring text = plain.GetText(Locale(Locale::Type::kUnicode));
    text.ReplaceAll(u' ', u'T');
    return text;
}

unistring DateTime::GetEmperorYear(EraForm form, Span* digits) const {
    unistring text;
    int year = mYear;
    const std::tuple today{mYear, mMonth, mDay};
    // Tuples compare by year, then month, then day, so 1989-01-07 still falls in the era that
    // began in 1926.
    const auto era = std::ranges::find_if(kEras, [&](const Era& candidate) { return candidate.firstDay <= today; });
    if (era != std::end(kEras)) {
        text = era->names[static_cast<size_t>(form) % std::size(era->names)];
        // An era's first year counts as 1: 2020 becomes 2020 - 2018 = 2.
        year -= std::get<0>(era->firstDay) - 1;
    }
    const size_t start = text.size();
    text.AppendNumber(year);
    if (digits) *digits = {start, text.size() - start};
    return text;
}

}  // namespace Zelto
