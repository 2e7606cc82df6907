#pragma once

#include "basekit/locale/LocaleType.h"
#include "basekit/text/unistring.h"

#include <cstdint>
#include <string>
#include <string_view>

struct UCollator;

namespace Zelto {

/// The order of texts in one language. A cheap handle to shared rules, usable from any thread; keep one for a loop.
/// LocaleType::kUnicode orders by code point and ignores nothing, whatever the strength.
class Collator {
public:
    using View = std::u16string_view;

    enum class Strength : uint8_t {
        kIgnoreAccents,  ///< and case; letters that the language counts as its own still differ
        kIgnoreCase,
        kExact,  ///< case only breaks ties
    };

    explicit Collator(LocaleType language = LocaleType::kDefault, Strength strength = Strength::kIgnoreCase);

    /// Negative, zero or positive.
    int Compare(View left, View right) const;
    bool Equal(View left, View right) const { return Compare(left, right) == 0; }
    /// As the ordering of a set.
    bool operator()(View left, View right) const { return Compare(left, right) < 0; }
    using is_transparent = void;

    /// Bytes, none of them zero, whose unsigned order is that of Compare; none for the empty text.
    std::string GetSortKey(View text) const;
    void AppendSortKey(std::string& out, View text) const;
    /// Changes when the keys do, as they may with a new ICU: keys that are stored must then be made again.
    uint32_t GetVersion() const;

    /// The text without case, accents and width, in no particular language, for matching parts of words.
    static unistring Fold(View text);

private:
    const UCollator* mRules;
};

}  // namespace Zelto
