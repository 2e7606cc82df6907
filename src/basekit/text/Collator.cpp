#include "basekit/text/Collator.h"

#include "basekit/locale/Locale.h"
#include "basekit/text/Unicode.h"

#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>

namespace Zelto {
namespace {

using View = std::u16string_view;

constexpr UColAttributeValue kStrengths[] = {UCOL_PRIMARY, UCOL_SECONDARY, UCOL_TERTIARY};

/// Opened on first use and kept for the life of the process. Null stands for the order of code points.
const UCollator* RulesFor(LocaleType language, Collator::Strength strength) {
    if (language == LocaleType::kUnicode) return nullptr;
    if (language == LocaleType::kSystem) language = Locale().GetType();
    if (static_cast<uint32_t>(language) >= kLocaleTypeLimit) language = LocaleType::kDefault;

    static std::atomic<UCollator*> sRules[kLocaleTypeLimit][std::size(kStrengths)];
    std::atomic<UCollator*>& slot = sRules[static_cast<size_t>(language)][static_cast<size_t>(strength)];
    UCollator* known = slot.load(std::memory_order_acquire);
    if (known) return known;

    UErrorCode status = U_ZERO_ERROR;
    UCollator* opened = ucol_open(Locale::GetIdentifier(language), &status);
    ucol_setAttribute(opened, UCOL_STRENGTH, kStrengths[static_cast<size_t>(strength)], &status);
    if (slot.compare_exchange_strong(known, opened, std::memory_order_acq_rel)) return opened;
    ucol_close(opened);
    return known;
}

int32_t Length(View text) { return static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)); }

/// ICU takes a null pointer for an error, even with a length of 0.
const unichar* Units(View text) { return text.empty() ? u"" : text.data(); }

/// UTF-8 of each code point plus one, which keeps the order and leaves no zero byte.
void AppendCodePointKey(std::string& out, View text) {
    for (size_t position = 0; position < text.size();) {
        const char32_t shifted = Unicode::NextCodePoint(text, position) + 1;
        char bytes[U8_MAX_LENGTH];
        size_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, shifted);
        out.append(bytes, length);
    }
}

bool IsAccent(unichar unit) {
    return unit >= 0x300 && unit <= 0x36F;  // other marks, such as the vowels of Indic scripts, are no accents
}

}  // namespace

Collator::Collator(LocaleType language, Strength strength) : mRules(RulesFor(language, strength)) {}

int Collator::Compare(View left, View right) const {
    if (!mRules) return std::clamp(u_strCompare(Units(left), Length(left), Units(right), Length(right), true), -1, 1);
    return ucol_strcoll(mRules, Units(left), Length(left), Units(right), Length(right));
}

std::string Collator::GetSortKey(View text) const {
    std::string key;
    AppendSortKey(key, text);
    return key;
}

void Collator::AppendSortKey(std::string& out, View text) const {
    if (!mRules) return AppendCodePointKey(out, text);
    const auto write = [&](void* buffer, int32_t room) {
        return ucol_getSortKey(mRules, Units(text), Length(text), static_cast<uint8_t*>(buffer), room);
    };
    char small[256];
    const int32_t size = write(small, sizeof small);  // with a terminating zero
    if (size > static_cast<int32_t>(sizeof small)) {
        out.resize(out.size() + size);
        write(out.data() + out.size() - size, size);
        out.pop_back();
        return;
    }
    // A text of which everything is ignored has nothing but the separators of the levels.
    constexpr char kLevelSeparator = 1;
    const std::string_view key(small, std::max(size, 1) - 1);
    if (key.find_first_not_of(kLevelSeparator) != key.npos) out += key;
}

uint32_t Collator::GetVersion() const {
    UVersionInfo version{};
    if (mRules) ucol_getVersion(mRules, version);
    uint32_t number = 0;
    for (uint8_t byte : version) number = number << 8 | byte;
    return number;
}

unistring Collator::Fold(View text) {
    if (std::ranges::all_of(text, [](unichar unit) { return unit < 0x80; }))
        return std::move(unistring(text).Lowercase());
    UErrorCode status = U_ZERO_ERROR;
    (void)unorm2_getNFKCCasefoldInstance(&status);
    if (U_FAILURE(status)) return unistring(text).Folded();
    unistring folded = Unicode::Decompose(Unicode::FoldCompatibly(text));
    folded.resize(std::remove_if(folded.begin(), folded.end(), IsAccent) - folded.begin());
    return Unicode::Compose(folded);
}

}  // namespace Zelto
