/*
 * Converts a kana reading to the script of the given mode by running it through a chain of ICU
 * transliteration steps. The mode's number is the index into the table of chains, so table and
 * enum must keep the same order. A mode without a chain, a number past the table's end and a chain
 * that ICU cannot build all give the reading back unchanged.
 */
#include "basekit/text/FuriganaConversion.h"

#include <unicode/translit.h>

#include <memory>

namespace Zelto {
namespace {

// By mode. Each first widens half-width katakana, and nothing else.
constexpr const char* kTransforms[] = {
    nullptr,
    "[\\uFF61-\\uFF9F] Halfwidth-Fullwidth; [^\\u30FC] Katakana-Hiragana",
    "[\\uFF61-\\uFF9F] Halfwidth-Fullwidth; Hiragana-Katakana",
    "[\\uFF61-\\uFF9F] Halfwidth-Fullwidth; Hiragana-Latin; Katakana-Latin; Latin-ASCII; Halfwidth-Fullwidth",
    "Hiragana-Katakana; Fullwidth-Halfwidth",
    "[\\uFF61-\\uFF9F] Halfwidth-Fullwidth; Hiragana-Latin; Katakana-Latin; Latin-ASCII; Fullwidth-Halfwidth",
};

}  // namespace

unistring FuriganaConversion(std::u16string_view reading, FuriganaMode mode) {
    const auto index = static_cast<size_t>(mode);
    if (index >= std::size(kTransforms) || !kTransforms[index]) return reading;

    // Each thread builds the transliterator of a mode on its first use and keeps it, so later
    // calls skip the parsing of the chain and need no lock.
    thread_local std::unique_ptr<icu::Transliterator> transliterators[std::size(kTransforms)];
    std::unique_ptr<icu::Transliterator>& transliterator = transliterators[index];
    if (!transliterator) {
        // After a leading "Null" a filter belongs to its own step, not to the whole chain.
        const icu::UnicodeString id = icu::UnicodeString(u"Null; ") + icu::UnicodeString::fromUTF8(kTransforms[index]);
        UErrorCode status = U_ZERO_ERROR;
        transliterator.reset(icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
        // The slot stays empty after a failure, so the next call tries again.
        if (!transliterator) return reading;
    }
    // The text is edited in place and may change length, so the result takes its size from the
    // text, not from the reading.
    icu::UnicodeString text(reading.data(), static_cast<int32_t>(reading.size()));
    transliterator->transliterate(text);
    return {text.getBuffer(), static_cast<size_t>(text.length())};
}

}  // namespace Zelto
