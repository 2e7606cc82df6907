#pragma once

// The names by which formulas call functions. The language has one spelling, so each localized table equals its twin.

#include <compare>
#include <cstdint>
#include <span>
#include <string_view>

#include "basekit/core/QuadChar.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// Names by opcode or by `DBGetId`. Usable at any time and from any thread.
class DBCalcNameTable {
public:
    struct Entry {
        std::u16string_view name;
        uint16_t code;
    };

    constexpr explicit DBCalcNameTable(std::span<const Entry> (*entries)()) : mEntries(entries) {}

    std::span<const Entry> GetEntries() const { return mEntries(); }
    /// Empty for an unknown code.
    std::u16string_view GetName(uint16_t code) const;
    /// Ignores case; 0 for an unknown name.
    uint16_t GetCode(std::u16string_view name) const;

private:
    std::span<const Entry> (*mEntries)();
};

/// Functions that take arguments, and the operators that are words.
extern const DBCalcNameTable gFunctionNames;
extern const DBCalcNameTable& gLocalizedFunctionNames;
extern const DBCalcNameTable gZeroArgFunctionNames;
extern const DBCalcNameTable& gLocalizedZeroArgFunctionNames;
extern const DBCalcNameTable gGetParameterNames;
extern const DBCalcNameTable& gLocalizedGetParameterNames;

/// Identifies a function that is registered from outside.
struct DBPluginOpcode {
    QuadChar plugInId;
    int16_t functionId = 0;

    friend auto operator<=>(const DBPluginOpcode&, const DBPluginOpcode&) = default;
};

/// A view of the names of the registered functions.
class DBPluginNameTable {
public:
    enum class Selection { kWithArguments, kWithoutArguments, kLocalized };

    constexpr explicit DBPluginNameTable(Selection selection) : mSelection(selection) {}

    /// Empty when no such function is registered.
    unistring GetName(DBPluginOpcode function) const;

private:
    Selection mSelection;
};

inline constexpr DBPluginNameTable gPluginNames{DBPluginNameTable::Selection::kWithArguments};
inline constexpr DBPluginNameTable gZeroArgPluginNames{DBPluginNameTable::Selection::kWithoutArguments};
inline constexpr DBPluginNameTable gLocalizedPluginNames{DBPluginNameTable::Selection::kLocalized};

}  // namespace Zelto
