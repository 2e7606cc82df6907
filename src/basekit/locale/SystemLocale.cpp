/*
 * Reads a locale's conventions out of ICU, and formats and converts points in time. The
 * constructor reduces its identifier to one whose language ICU knows, or else takes the user's,
 * which is read from the environment once per process; the other methods rely on that identifier.
 * GetConventions passes one International through a row of readers, each filling its own part, and
 * the date and time readers work on ICU's patterns split into fields. An instant counts seconds
 * while ICU counts milliseconds, so each crossing scales the value.
 */
#include "basekit/locale/SystemLocale.h"

#include <unicode/calendar.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/ulocdata.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "basekit/locale/Locale.h"
#include "basekit/text/Unicode.h"

namespace Zelto {

namespace {

using Element = International::DateElement;
using Symbols = icu::DecimalFormatSymbols;

constexpr double kMillisPerSecond = 1000;
// ICU's data for some locales puts this space between a time and its AM or PM. SplitPattern and
// Format replace it with an ordinary one.
constexpr char16_t kNarrowSpace = u'\u202F';

// The length is passed along because ICU's buffer need not end in a zero.
unistring ToUnistring(const icu::UnicodeString& text) { return {text.getBuffer(), static_cast<size_t>(text.length())}; }

/// The form that ICU uses of an identifier whose language it knows; empty for any other.
std::string Canonical(std::string identifier) {
    // Drops an encoding or modifier: "fr-FR.UTF-8" becomes "fr-FR", and "fr_FR" after the next
    // step. The minimum is needed because erase throws on npos, the result when neither character
    // occurs.
    identifier.erase(std::min(identifier.find_first_of(".@"), identifier.size()));
    std::ranges::replace(identifier, '-', '_');
    if (identifier.empty()) return {};
    const icu::Locale wanted(identifier.c_str());
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    // Only the language has to be known; the country is not checked and stays in the result.
    const bool known = std::any_of(available, available + count, [&wanted](const icu::Locale& locale) {
        return std::string_view(locale.getLanguage()) == wanted.getLanguage();
    });
    return known ? wanted.getName() : "";
}

const std::string& UserIdentifier() {
    // Evaluated on the first call only, so later changes to the environment have no effect.
    static const std::string identifier = [] {
        const char* setting = std::getenv("LC_ALL");
        // An empty LC_ALL counts as unset. One that is set but unknown to ICU still hides LANG,
        // and the result is then en_US.
        if (!setting || !*setting) setting = std::getenv("LANG");
        const std::string canonical = Canonical(setting ? setting : "");
        return canonical.empty() ? std::string("en_US") : canonical;
    }();
    return identifier;
}

std::unique_ptr<icu::Calendar> MakeCalendar(SystemLocale::Calendar kind) {
    UErrorCode status = U_ZERO_ERROR;
    // The user's locale may prefer another calendar, as th_TH does with the Buddhist one; en_US
    // gives the Gregorian calendar.
    const icu::Locale locale(kind == SystemLocale::Calendar::kUser ? UserIdentifier().c_str() : "en_US");
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
    if (!calendar) throw std::bad_alloc();
    return calendar;
}

icu::DateFormat::EStyle ToIcuStyle(SystemLocale::Style style) {
    if (style == SystemLocale::Style::kNone) return icu::DateFormat::kNone;
    return style == SystemLocale::Style::kShort ? icu::DateFormat::kShort : icu::DateFormat::kLong;
}

SystemLocale::Separators ReadSeparators(const std::string& identifier, Symbols::ENumberFormatSymbol decimal,
                                        Symbols::ENumberFormatSymbol grouping) {
    UErrorCode status = U_ZERO_ERROR;
    const Symbols symbols(icu::Locale(identifier.c_str()), status);
    return {ToUnistring(symbols.getSymbol(decimal)), ToUnistring(symbols.getSymbol(grouping))};
}

/// A run of one letter in a date or time pattern, and the literal text after it.
struct PatternField {
    // Zero marks the entry for the leading text, which no pattern letter can equal.
    char16_t letter = 0;
    int width = 0;
    unistring after;
};

/// The fields of a format that this call takes over. The first has no letter and holds the leading text.
std::vector<PatternField> SplitPattern(icu::DateFormat* created) {
    const std::unique_ptr<icu::DateFormat> format(created);
    icu::UnicodeString pattern;
    // If there is no format, or one of another class, the pattern stays empty and the result is a
    // single empty field, which leaves the callers' defaults in place.
    if (const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get())) simple->toPattern(pattern);

    // Starting with one field keeps back() valid from the first character on. "M/d/yy" gives the
    // empty leading field, then M of width 1 with "/", d of width 1 with "/", and y of width 2
    // with no text.
    std::vector<PatternField> fields(1);
    bool quoted = false;
    for (const char16_t unit : ToUnistring(pattern)) {
        // Quoted letters are literal text: in "d 'de' MMMM" the field d is followed by " de ".
        if (unit == u'\'') {
            quoted = !quoted;
        } else if (quoted || !Unicode::IsASCIILetter(unit)) {
            fields.back().after += unit == kNarrowSpace ? u' ' : unit;
        } else if (unit == fields.back().letter && fields.back().after.empty()) {
            // A run goes on only while no text has come after it; the same letter after some text
            // begins a new field.
            ++fields.back().width;
        } else {
            fields.push_back({unit, 1});
        }
    }
    return fields;
}

char16_t SeparatorIn(const unistring& literal, std::u16string_view candidates) {
    const size_t found = literal.find_first_of(candidates);
    // Takes the first matching character, so ". " gives a full stop. Without a match the first
    // candidate is the default, hence candidates must not be empty.
    return found == unistring::npos ? candidates.front() : literal[found];
}

LocaleType LanguageOf(icu::Locale locale) {
    UErrorCode status = U_ZERO_ERROR;
    // Adds the script that the country implies: zh_TW becomes zh_Hant_TW and is recognized as
    // Traditional Chinese below. The parameter is a copy because this call changes it.
    locale.addLikelySubtags(status);
    if (std::string_view(locale.getScript()) == "Hant") return LocaleType::kTraditionalChinese;
    const LocaleType type = Locale::GetTypeFromISO639_1(unistring(locale.getLanguage()));
    // A language that has no type of its own gets kDefault.
    return type == LocaleType::kNone ? LocaleType::kDefault : type;
}

void ReadNumberConventions(icu::Locale locale, International& out) {
    UErrorCode status = U_ZERO_ERROR;
    // The currency and the measures follow from a country.
    locale.addLikelySubtags(status);
    const Symbols symbols(locale, status);
    out.decimalSeparator = symbols.getSymbol(Symbols::kDecimalSeparatorSymbol).charAt(0);
    out.thousandsSeparator = symbols.getSymbol(Symbols::kGroupingSeparatorSymbol).charAt(0);
    // Keeps list items apart from decimals: with a decimal comma, "1,5;2,5" is two numbers.
    out.listSeparator = out.decimalSeparator == u',' ? u';' : u',';
    out.currencySymbol = ToUnistring(symbols.getSymbol(Symbols::kCurrencySymbol));
    // The British system counts as metric; only the United States one does not.
    out.metric = ulocdata_getMeasurementSystem(locale.getName(), &status) != UMS_US;
    if (const std::unique_ptr<icu::NumberFormat> money{icu::NumberFormat::createCurrencyInstance(locale, status)}) {
        icu::UnicodeString buffer;
        const unistring sample = ToUnistring(money->format(1, buffer));
        // Formats the number 1 and compares positions: in "$1.00" the symbol is at 0 and the digit
        // at 1, so it leads; in "1,00 €" they are at 5 and 0, so it follows. This needs the ASCII
        // digits that GetConventions asks for.
        out.currencyLeads = sample.find(out.currencySymbol) < sample.find(u'1');
    }
}

void ReadShortDate(const icu::Locale& locale, International& out) {
    // In the order of International::DateOrder, because the position found is cast to it:
    // "dd.MM.yy" yields "dMy", position 1, kDMY.
    constexpr std::u16string_view kOrders[] = {u"Mdy", u"dMy", u"yMd", u"Myd", u"dyM", u"ydM"};
    unistring order;
    for (const PatternField& field :
         SplitPattern(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale))) {
        if (field.letter != u'y' && field.letter != u'M' && field.letter != u'd') continue;
        // Only the text after the first of the three parts counts; text at the end of the pattern
        // is ignored.
        if (order.empty()) out.dateSeparator = SeparatorIn(field.after, u"/.-");
        if (field.letter == u'M') out.monthLeadingZero = field.width > 1;
        if (field.letter == u'd') out.dayLeadingZero = field.width > 1;
        order += field.letter;
    }
    const auto found = std::ranges::find(kOrders, order.view());
    // An order that is not in the list leaves the default in place.
    if (found != std::end(kOrders)) out.dateOrder = static_cast<International::DateOrder>(found - kOrders);
}

Element ElementOf(const PatternField& field) {
    switch (field.letter) {
        case u'E':
        case u'c': return Element::kWeekday;
        case u'M':
        // Three or more letters stand for a name, one or two for a number.
        case u'L': return field.width > 2 ? Element::kMonthName : Element::kMonthNumber;
        case u'd': return Element::kDay;
        case u'y': return Element::kYear;
        default: return Element::kNone;
    }
}

void ReadLongDate(const icu::Locale& locale, International& out) {
    size_t count = 0;
    for (const PatternField& field :
         SplitPattern(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale))) {
        const Element element = ElementOf(field);
        if (element != Element::kNone && count < out.longDateElements.size()) out.longDateElements[count++] = element;
        // The text goes to the separator after the last element stored. "EEEE, MMMM d, y" gives
        // "", ", ", " ", ", " and "". Fields without an element, and those beyond the fourth, add
        // only their text. The count stops at 4, the last index of the five separators.
        out.longDateSeparators[count] += field.after;
    }
}

void ReadTime(const icu::Locale& locale, International& out) {
    for (const PatternField& field :
         SplitPattern(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale))) {
        if (std::u16string_view(u"hHkK").find(field.letter) == std::u16string_view::npos) continue;
        // In ICU patterns h runs from 1 to 12 and K from 0 to 11; H and k are the 24-hour forms.
        out.twelveHourClock = field.letter == u'h' || field.letter == u'K';
        out.hourLeadingZero = field.width > 1;
        out.timeSeparator = SeparatorIn(field.after, u":.");
    }
}

void ReadNames(const icu::Locale& locale, International& out) {
    using Names = icu::DateFormatSymbols;
    UErrorCode status = U_ZERO_ERROR;
    const Names names(locale, status);
    int32_t count = 0;
    // The count is captured by reference: each getter sets it while the arguments are evaluated,
    // before the body reads it. Surplus names are cut off, and missing ones leave the target as it
    // was.
    const auto copy = [&count](const icu::UnicodeString* from, std::span<unistring> to, int32_t first = 0) {
        for (int32_t i = 0; i < std::ssize(to) && first + i < count; ++i) to[i] = ToUnistring(from[first + i]);
    };
    // ICU's weekday arrays have an unused entry 0 and begin with Sunday at 1, so the copy starts
    // there.
    copy(names.getWeekdays(count), out.dayNames, UCAL_SUNDAY);
    copy(names.getShortWeekdays(count), out.shortDayNames, UCAL_SUNDAY);
    copy(names.getMonths(count), out.monthNames);
    copy(names.getShortMonths(count), out.shortMonthNames);
    copy(names.getQuarters(count, Names::FORMAT, Names::WIDE), out.quarterNames);
    copy(names.getQuarters(count, Names::FORMAT, Names::ABBREVIATED), out.shortQuarterNames);
    unistring halves[2];
    copy(names.getAmPmStrings(count), halves);
    // The suffix is appended directly to the time, so it brings its own space.
    out.amText = u" " + halves[0];
    out.pmText = u" " + halves[1];
}

}  // namespace

SystemLocale::SystemLocale(std::u16string_view identifier) : mIdentifier(Canonical(Unicode::ToUTF8(identifier))) {
    // From here on the identifier is never empty, since UserIdentifier falls back to en_US.
    if (mIdentifier.empty()) mIdentifier = UserIdentifier();
}

International SystemLocale::GetConventions() const {
    // Values are kept in the Gregorian calendar and written with ASCII digits, whatever the locale prefers.
    const icu::Locale locale((mIdentifier + "@calendar=gregorian;numbers=latn").c_str());
    International conventions;
    conventions.type = LanguageOf(locale);
    ReadNumberConventions(locale, conventions);
    ReadShortDate(locale, conventions);
    ReadLongDate(locale, conventions);
    ReadTime(locale, conventions);
    ReadNames(locale, conventions);
    return conventions;
}

SystemLocale::Separators SystemLocale::GetNumberSeparators() const {
    // Asks for the locale's own symbols without the keywords that GetConventions adds, so the
    // separators can differ from those in its result where the locale prefers other digits.
    return ReadSeparators(mIdentifier, Symbols::kDecimalSeparatorSymbol, Symbols::kGroupingSeparatorSymbol);
}

SystemLocale::Separators SystemLocale::GetCurrencySeparators() const {
    return ReadSeparators(mIdentifier, Symbols::kMonetarySeparatorSymbol, Symbols::kMonetaryGroupingSeparatorSymbol);
}

unistring SystemLocale::Format(Instant instant, Style dateStyle, Style timeStyle) const {
    if (dateStyle == Style::kNone && timeStyle == Style::kNone) return {};
    const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        ToIcuStyle(dateStyle), ToIcuStyle(timeStyle), icu::Locale(mIdentifier.c_str())));
    if (!format) return {};
    icu::UnicodeString buffer;
    // Rounding down treats times before 1970 like later ones: -0.0005 seconds is -0.5 milliseconds
    // and becomes -1, not 0.
    unistring text = ToUnistring(format->format(std::floor(instant * kMillisPerSecond), buffer));
    text.ReplaceAll(kNarrowSpace, u' ');
    return text;
}

SystemLocale::Instant SystemLocale::Now() { return icu::Calendar::getNow() / kMillisPerSecond; }

SystemLocale::Instant SystemLocale::ToInstant(const Components& parts, Calendar kind) {
    UErrorCode status = U_ZERO_ERROR;
    const auto calendar = MakeCalendar(kind);
    // A new calendar holds the current time. Without this its milliseconds, which set does not
    // touch, would end up in the result.
    calendar->clear();
    // ICU numbers months from 0, so January goes in as 0. Its calendars are lenient by default:
    // month 13 runs on into the next year.
    calendar->set(parts.year, parts.month - 1, parts.day, parts.hour, parts.minute, parts.second);
    return calendar->getTime(status) / kMillisPerSecond;
}

SystemLocale::Components SystemLocale::ToComponents(Instant instant, Calendar kind) {
    UErrorCode status = U_ZERO_ERROR;
    const auto calendar = MakeCalendar(kind);
    calendar->setTime(std::floor(instant * kMillisPerSecond), status);
    const auto get = [&](UCalendarDateFields field) { return calendar->get(field, status); };
    // Adds back the 1 that ToInstant subtracts from the month. Fractions of a second are not kept,
    // so a round trip yields whole seconds.
    return {get(UCAL_YEAR),        get(UCAL_MONTH) + 1, get(UCAL_DATE),
            get(UCAL_HOUR_OF_DAY), get(UCAL_MINUTE),    get(UCAL_SECOND)};
}

}  // namespace Zelto
