#pragma once

#include <cstdint>

namespace Zelto {

/// A set of conventions or a language. The numbers are stored in files, as index and sort languages.
enum class LocaleType : int32_t {
    kNone = 0,
    kSystem = 1,     ///< Stands for the user's locale, whose own type is its language.
    kUnicode = 2,    ///< ISO 8601 dates and times; text is ordered by code point.
    kCanonical = 3,  ///< 01/31/2020, 13:05:09 and 1234.5: the form in which values are exchanged.
    kDefault = 4,    ///< The formats of kCanonical; text is ordered by the rules common to all languages.
    kCatalan = 16,
    kCroatian = 17,
    kCzech = 18,
    kDanish = 19,
    kDutch = 20,
    kEnglish = 21,  ///< United States English.
    kFinnish = 22,
    kFrench = 23,
    kGerman = 24,
    kGreek = 25,
    kHungarian = 26,
    kIcelandic = 27,
    kItalian = 28,
    kIndonesian = 29,
    kHebrew = 30,
    kJapanese = 31,
    kNorwegian = 32,
    kPolish = 33,
    kPortuguese = 34,
    kRomanian = 35,
    kRussian = 36,
    kSlovak = 37,
    kSlovenian = 38,
    kSpanish = 39,
    kSwedish = 40,
    kTurkish = 41,
    kUkrainian = 42,
    kArabic = 43,
    kBulgarian = 44,
    kSimplifiedChinese = 45,
    kTraditionalChinese = 46,
    kEstonian = 47,
    kHindi = 48,
    kLatvian = 49,
    kLithuanian = 50,
    kPersian = 51,
    kSerbian = 52,
    kThai = 53,
    kVietnamese = 54,
    kKorean = 76,
};

/// Every locale type is below this number.
inline constexpr int32_t kLocaleTypeLimit = 77;

}  // namespace Zelto
