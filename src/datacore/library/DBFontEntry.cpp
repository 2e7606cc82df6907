/*
 * Chooses the code set for a language with a single stateless switch.
 */
#include "datacore/library/DBFontEntry.h"

namespace Zelto {

SystemFontID::CodeSet DBFontEntry::LocaleLanguageToCodeSet(LocaleType language) {
    using CodeSet = SystemFontID::CodeSet;
    using enum LocaleType;
    switch (language) {
        case kJapanese: return CodeSet::kShiftJIS;
        case kTraditionalChinese: return CodeSet::kTraditionalChinese;
        case kSimplifiedChinese: return CodeSet::kSimplifiedChinese;
        case kKorean: return CodeSet::kKorean;
        case kGreek: return CodeSet::kGreek;
        case kTurkish: return CodeSet::kTurkish;
        // Grouped by script, not by kinship: Serbian goes with Cyrillic, Croatian with Central
        // Europe.
        case kBulgarian:
        case kRussian:
        case kSerbian:
        case kUkrainian: return CodeSet::kCyrillic;
        case kCroatian:
        case kCzech:
        case kHungarian:
        case kPolish:
        case kRomanian:
        case kSlovak:
        case kSlovenian: return CodeSet::kCentralEurope;
        // Takes in whatever is not listed above, so a new language that needs another code set
        // must get its own case.
        default: return CodeSet::kRoman;
    }
}

}  // namespace Zelto
