#pragma once

#include <span>
#include <string>
#include <string_view>

#include "basekit/locale/International.h"
#include "basekit/locale/LocaleType.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// A handle to an immutable `International` that lives as long as the process: as cheap to make, copy and compare as
/// a pointer, and usable from any thread. `locale->decimalSeparator` reads a convention.
class Locale {
public:
    using Type = LocaleType;

    /// The system locale, which comes from the environment; United States English when that names none.
    Locale();
    /// The conventions of a type. `kNone` and unknown numbers give the system locale.
    explicit Locale(Type type);
    /// A locale with exactly these conventions.
    explicit Locale(const International& conventions);

    /// The locale of an identifier such as "de_CH" or "fr-FR.UTF-8"; the system locale for an empty or unknown one.
    static Locale FromIdentifier(std::u16string_view identifier);

    const International& GetInternational() const { return *mInternational; }
    const International* operator->() const { return mInternational; }

    /// Never `kSystem`: the system locale answers its language.
    Type GetType() const { return mInternational->type; }

    /// Whether both read and write numbers, dates and times in the same way.
    bool IsEquivalent(const Locale& other) const;
    bool operator==(const Locale&) const = default;

    /// All conventions as bytes, so that a file keeps the locale it was made in on every machine.
    std::string Serialize() const;
    /// False, leaving the locale as it was, when the bytes are damaged.
    bool Deserialize(std::string_view bytes);

    /// The fixed English name of a type, empty for an unknown one; and its inverse, `kNone` for an unknown name.
    static unistring GetNonLocalizedName(Type type);
    static Type GetTypeFromNonLocalizedName(std::u16string_view name);
    /// The same, for the names of languages only and ignoring case.
    static Type GetTypeFromNonLocalizedLanguage(std::u16string_view name);

    /// The two-letter code of a type's language ("en" for those without one); and its inverse, `kNone` when unknown.
    static unistring GetISO639_1FromType(Type type);
    static Type GetTypeFromISO639_1(std::u16string_view code);

    /// The identifier under which ICU knows a type's language; empty for the root rules.
    static const char* GetIdentifier(Type type);

    /// Every type that has a name, in ascending order.
    static std::span<const Type> GetAllTypes();

private:
    const International* mInternational;
};

}  // namespace Zelto
