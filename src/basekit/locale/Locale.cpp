/*
 * Builds locale handles on interned sets of conventions, and turns such sets into bytes and back.
 * Every constructor takes its pointer from Intern, directly or through a cache with one slot per
 * type, so equal conventions share one address and handles can be compared as pointers. Types
 * without an identifier get fixed conventions; the others go through SystemLocale. The static
 * lookups all search the one table of types, where kSystem has no entry and is first resolved to
 * its language.
 */
#include "basekit/locale/Locale.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <tuple>

#include "basekit/locale/SystemLocale.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Unicode.h"

namespace Zelto {

namespace {

using Type = LocaleType;

// An empty identifier marks a type that is not a language: it gets FixedConventions, and
// GetTypeFromNonLocalizedLanguage passes over it.
struct TypeEntry {
    Type type;
    std::u16string_view name;
    const char* identifier;
};

// Kept in ascending order of the type's number, since GetAllTypes hands out this order. kNone and
// kSystem are left out on purpose of the lookups: a search by name or code can never return
// kSystem.
constexpr TypeEntry kTypes[] = {
    {Type::kUnicode, u"Unicode", ""},
    {Type::kCanonical, u"Canonical", ""},
    {Type::kDefault, u"Default", ""},
    {Type::kCatalan, u"Catalan", "ca"},
    {Type::kCroatian, u"Croatian", "hr"},
    {Type::kCzech, u"Czech", "cs"},
    {Type::kDanish, u"Danish", "da"},
    {Type::kDutch, u"Dutch", "nl"},
    {Type::kEnglish, u"English", "en"},
    {Type::kFinnish, u"Finnish", "fi"},
    {Type::kFrench, u"French", "fr"},
    {Type::kGerman, u"German", "de"},
    {Type::kGreek, u"Greek", "el"},
    {Type::kHungarian, u"Hungarian", "hu"},
    {Type::kIcelandic, u"Icelandic", "is"},
    {Type::kItalian, u"Italian", "it"},
    {Type::kIndonesian, u"Indonesian", "id"},
    {Type::kHebrew, u"Hebrew", "he"},
    {Type::kJapanese, u"Japanese", "ja"},
    {Type::kNorwegian, u"Norwegian", "nb"},
    {Type::kPolish, u"Polish", "pl"},
    {Type::kPortuguese, u"Portuguese", "pt"},
    {Type::kRomanian, u"Romanian", "ro"},
    {Type::kRussian, u"Russian", "ru"},
    {Type::kSlovak, u"Slovak", "sk"},
    {Type::kSlovenian, u"Slovenian", "sl"},
    {Type::kSpanish, u"Spanish", "es"},
    {Type::kSwedish, u"Swedish", "sv"},
    {Type::kTurkish, u"Turkish", "tr"},
    {Type::kUkrainian, u"Ukrainian", "uk"},
    {Type::kArabic, u"Arabic", "ar"},
    {Type::kBulgarian, u"Bulgarian", "bg"},
    {Type::kSimplifiedChinese, u"SimplifiedChinese", "zh"},
    {Type::kTraditionalChinese, u"TraditionalChinese", "zh_Hant"},
    {Type::kEstonian, u"Estonian", "et"},
    {Type::kHindi, u"Hindi", "hi"},
    {Type::kLatvian, u"Latvian", "lv"},
    {Type::kLithuanian, u"Lithuanian", "lt"},
    {Type::kPersian, u"Persian", "fa"},
    {Type::kSerbian, u"Serbian", "sr"},
    {Type::kThai, u"Thai", "th"},
    {Type::kVietnamese, u"Vietnamese", "vi"},
    {Type::kKorean, u"Korean", "ko"},
};

// The first byte of the stored form. The fields and their order in ForEachConvention make up the
// rest, so a change there makes bytes stored under this number unreadable.
constexpr uint8_t kSerializedVersion = 1;

template <class Predicate>
const TypeEntry* FindEntry(Predicate matches) {
    const auto found = std::ranges::find_if(kTypes, matches);
    return found == std::end(kTypes) ? nullptr : found;
}

const TypeEntry* EntryOf(Type type) {
    // The system's conventions carry their language as type, so the search below runs with that
    // language.
    if (type == Type::kSystem) type = Locale().GetType();
    return FindEntry([type](const TypeEntry& entry) { return entry.type == type; });
}

Type TypeOf(const TypeEntry* entry) { return entry ? entry->type : Type::kNone; }

/// The one lasting copy of these conventions. Never destroyed, since static objects hold locales.
const International* Intern(const International& conventions) {
    static std::mutex mutex;
    // A deque leaves its elements in place when it grows at the end; a vector would move them and
    // break the pointers already handed out.
    static auto& known = *new std::deque<International>;
    const std::lock_guard lock(mutex);
    // Compares whole sets one after another. Nothing is ever removed, so each distinct set stays
    // in memory until the process ends.
    const auto found = std::ranges::find(known, conventions);
    return found != known.end() ? &*found : &known.emplace_back(conventions);
}

/// Spelled out, so that the fixed types are the same whatever locale data a machine has.
International EnglishConventions() {
    using Element = International::DateElement;
    // The type, the separators, the date order and the twelve-hour clock come from the member
    // defaults of International, so changing a default there also changes English here.
    International english;
    english.currencySymbol = u"$";
    english.amText = u" AM";
    english.pmText = u" PM";
    english.longDateElements = {Element::kWeekday, Element::kMonthName, Element::kDay, Element::kYear};
    // Element and separator alternate, beginning with separator 0: "Friday, January 31, 2020".
    english.longDateSeparators = {u"", u", ", u" ", u", ", u""};
    english.dayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    english.monthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                          u"July",    u"August",   u"September", u"October", u"November", u"December"};
    english.quarterNames = {u"1st quarter", u"2nd quarter", u"3rd quarter", u"4th quarter"};
    english.shortQuarterNames = {u"Q1", u"Q2", u"Q3", u"Q4"};
    // "Wednesday" becomes "Wed" and "September" becomes "Sep"; "May" stays whole.
    const auto shorten = [](const unistring& name) { return name.substr(0, 3); };
    std::ranges::transform(english.dayNames, english.shortDayNames.begin(), shorten);
    std::ranges::transform(english.monthNames, english.shortMonthNames.begin(), shorten);
    return english;
}

International FixedConventions(Type type) {
    International fixed = EnglishConventions();
    fixed.type = type;
    // With the slash and month-first order of English this gives 01/31/2020; kUnicode below turns
    // it into 2020-01-31.
    fixed.monthLeadingZero = fixed.dayLeadingZero = fixed.hourLeadingZero = true;
    fixed.twelveHourClock = false;
    if (type == Type::kUnicode) {
        fixed.dateOrder = International::DateOrder::kYMD;
        fixed.dateSeparator = u'-';
    }
    return fixed;
}

International ConventionsOf(const SystemLocale& platform) {
    const std::string& identifier = platform.GetIdentifier();
    // Both identifiers skip ICU's data, so a system locale of en_US and the type kEnglish end up
    // as the same interned object. Other English locales, such as en_GB, are read from the
    // platform.
    return identifier == "en" || identifier == "en_US" ? EnglishConventions() : platform.GetConventions();
}

International ConventionsOf(Type type) {
    // kSystem must not reach EntryOf here: that would construct the system locale, whose
    // conventions are just being made, and recurse without end.
    const TypeEntry* entry = type == Type::kSystem ? nullptr : EntryOf(type);
    if (!entry) return ConventionsOf(SystemLocale());
    if (!*entry->identifier) return FixedConventions(type);
    return ConventionsOf(SystemLocale(unistring(entry->identifier)));
}

/// What decides how numbers, dates and times are typed.
auto EntryConventions(auto& c) {
    // The tuple holds references, so this one list serves to compare, to write and to read. A
    // field added here changes both IsEquivalent and the stored bytes.
    return std::tie(c.decimalSeparator, c.thousandsSeparator, c.dateOrder, c.dateSeparator, c.monthLeadingZero,
                    c.dayLeadingZero, c.timeSeparator, c.twelveHourClock, c.hourLeadingZero, c.amText, c.pmText);
}

/// Visits every convention, in the stored order.
void ForEachConvention(auto& c, auto visit) {
    // The comma fold runs from left to right, which fixes the order of the bytes; writing and
    // reading both depend on it.
    const auto visitAll = [&visit](auto&... values) { (visit(values), ...); };
    const auto visitLists = [&visit](auto&... lists) { (std::ranges::for_each(lists, visit), ...); };
    std::apply(visitAll, EntryConventions(c));
    visitAll(c.type, c.listSeparator, c.currencySymbol, c.currencyLeads, c.metric, c.ampmText);
    visitLists(c.longDateElements, c.longDateSeparators, c.dayNames, c.shortDayNames, c.monthNames, c.shortMonthNames,
               c.quarterNames, c.shortQuarterNames);
}

}  // namespace

Locale::Locale() : Locale(Type::kSystem) {}

Locale::Locale(Type type) {
    // Initialized at compile time, so static objects of other source files can make locales before
    // main runs.
    static constinit std::atomic<const International*> byType[kLocaleTypeLimit] = {};
    // Negative numbers become huge in the cast and fall back to the system locale too. kNone
    // passes, and gets the system's conventions in ConventionsOf because it has no table entry.
    if (static_cast<size_t>(type) >= std::size(byType)) type = Type::kSystem;
    auto& slot = byType[static_cast<size_t>(type)];
    mInternational = slot.load(std::memory_order_acquire);
    if (mInternational) return;
    // Two threads may both find the slot empty and build the conventions. Intern gives them the
    // same pointer for equal sets, so the second store changes nothing. The release store pairs
    // with the acquire load above, so that a reader of the pointer also sees the data behind it.
    mInternational = Intern(ConventionsOf(type));
    slot.store(mInternational, std::memory_order_release);
}

Locale::Locale(const International& conventions) : mInternational(Intern(conventions)) {}

Locale Locale::FromIdentifier(std::u16string_view identifier) {
    return identifier.empty() ? Locale() : Locale(ConventionsOf(SystemLocale(identifier)));
}

bool Locale::IsEquivalent(const Locale& other) const {
    // Locales that differ only in, say, day names or currency symbol are equivalent.
    return *this == other || EntryConventions(*mInternational) == EntryConventions(*other.mInternational);
}

std::string Locale::Serialize() const {
    SwapOStream out;
    out << kSerializedVersion;
    ForEachConvention(*mInternational, [&out](const auto& value) { out << value; });
    return std::string(BlobProxy(out.GetBytes()).AsStringView());
}

bool Locale::Deserialize(std::string_view bytes) {
    SwapIStream in{BlobProxy(bytes)};
    if (in.Read<uint8_t>() != kSerializedVersion) return false;
    // Filled apart from the object, so a failed read leaves this locale untouched.
    International conventions;
    ForEachConvention(conventions, [&in](auto& value) { in >> value; });
    // kSystem needs its own test, since EntryOf would resolve it to the user's language and accept
    // it, and GetType must not return it. Numbers in the gaps between types, such as 5, have no
    // entry and are refused.
    if (!in || conventions.type <= Type::kSystem || !EntryOf(conventions.type)) return false;
    *this = Locale(conventions);
    return true;
}

unistring Locale::GetNonLocalizedName(Type type) {
    const TypeEntry* entry = EntryOf(type);
    return entry ? entry->name : std::u16string_view();
}

Type Locale::GetTypeFromNonLocalizedName(std::u16string_view name) {
    return TypeOf(FindEntry([name](const TypeEntry& entry) { return entry.name == name; }));
}

Type Locale::GetTypeFromNonLocalizedLanguage(std::u16string_view name) {
    return TypeOf(FindEntry([name](const TypeEntry& entry) {
        return *entry.identifier && Unicode::CaseInsensitiveEqual(entry.name, name);
    }));
}

unistring Locale::GetISO639_1FromType(Type type) {
    const std::string_view identifier = GetIdentifier(type);
    // Cuts "zh_Hant" to "zh". Types with an empty identifier and unknown types both give "en".
    return unistring(identifier.empty() ? "en" : identifier.substr(0, 2));
}

Type Locale::GetTypeFromISO639_1(std::u16string_view code) {
    // An empty code would otherwise match the empty identifier of kUnicode, the first entry.
    if (code.empty()) return Type::kNone;
    // The whole identifier must match, so "zh" gives kSimplifiedChinese. Traditional Chinese
    // therefore does not survive a trip through its two-letter code.
    return TypeOf(
        FindEntry([code](const TypeEntry& entry) { return unistring(entry.identifier).CaseInsensitiveEqual(code); }));
}

const char* Locale::GetIdentifier(Type type) {
    const TypeEntry* entry = EntryOf(type);
    return entry ? entry->identifier : "";
}

std::span<const Type> Locale::GetAllTypes() {
    // Computed at compile time from the table; being static, it outlives the span that is
    // returned.
    static constexpr auto kAll = [] {
        std::array<Type, std::size(kTypes)> all{};
        std::ranges::transform(kTypes, all.begin(), &TypeEntry::type);
        return all;
    }();
    return kAll;
}

}  // namespace Zelto
