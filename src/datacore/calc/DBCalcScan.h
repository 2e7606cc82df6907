#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/core/QuadChar.h"
#include "basekit/locale/Locale.h"
#include "datacore/calc/DBBindingEnv.h"
#include "datacore/calc/DBCalcNames.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBNameRemap.h"
#include "datacore/calc/DBOpcode.h"

namespace Zelto {

class DBFieldCatalog;
class DBFieldSpec;
class DBTableAliasCatalog;
class DBUnTokenizeFunctor;
class SwapIStream;
class SwapOStream;
struct DBExpressionEnv;

/// Turns the text of a formula into tokens, in which fields and functions are keys and codes, and back. Equal formulas
/// give equal bytes; docs/formulas.md has their layout. Not thread-safe, except for the static operations.
class DBCalcScan {
public:
    /// What formulas may name although the file's catalog does not hold it yet: custom functions, and the field that
    /// is being defined, under the name that it is being given.
    class ParsingInfo {
    public:
        /// A field of `fields` (the catalog of a base table's fields), known by that name, ignoring case, from
        /// every occurrence of its table. It comes before a field of the catalog with the same name.
        struct DefinedField {
            const DBFieldCatalog* fields = nullptr;
            unistring name;
            HBSerialKey<5> key;
        };

        void AddFunction(const unistring& name, const HBSerialKey<5>& key, int16_t arity);
        void RemoveFunction(const HBSerialKey<5>& key);
        const std::vector<DBFunctionSignature>& GetFunctions() const { return mFunctions; }
        void SetDefinedField(DefinedField field) { mField = std::move(field); }
        const std::optional<DefinedField>& GetDefinedField() const { return mField; }

    private:
        std::vector<DBFunctionSignature> mFunctions;
        std::optional<DefinedField> mField;
    };

    /// A registered function. `result` arrives as an empty text in the file's locale; an error makes it invalid. It is
    /// not called when an argument is `?`, which is then the result.
    using ExternalFunction =
        std::function<Error(int16_t id, const DBExpressionEnv& env, const DBDataVect& arguments, DBData& result)>;

    /// The flags of a function that is offered wherever formulas are written.
    static constexpr uint32_t kDisplayEverywhere = 0xFF00;
    /// As the most arguments of a function: no limit.
    static constexpr int16_t kAnyArgumentCount = -1;

    /// Levels of `GetQualifiedFieldName`: the field's name alone, and (as any other level) "Occurrence::Field".
    static constexpr uint8_t kBareName = 0;
    static constexpr uint8_t kQualifiedName = 1;
    static constexpr uint8_t kMaxQualificationLevel = 7;

    /// Numbers are read and written in `locale`; names are those that the catalog sees, in a schema or in its file.
    DBCalcScan(const Locale& locale, const DBTableAliasCatalog& occurrences);
    DBCalcScan(const Locale& locale, const DBFileUser& file);

    /// Remaps apply from the next `Tokenize` on and are not owned; null takes one off.
    void SetNameRemap(const DBTableFieldNameRemap* remap) { mNameRemap = remap; }
    void SetFunctionRemap(const DBFunctionNameRemap* remap) { mFunctionRemap = remap; }
    ParsingInfo& GetParsingInfo() { return mParsingInfo; }

    /// Writes the tokens of `text`, whose bare field names belong to `context` (an occurrence, a base table or
    /// `KUnknown`). Unknown names and bad grammar are no failure: such a text comes back exactly as it was, apart from
    /// remapped names. An open comment or literal fails, and nothing is written.
    Error Tokenize(SwapOStream& tokens, std::u16string_view text, const HBSerialKey<5>& context,
                   const DBBindingEnv& bindings = {}) const;
    /// Replaces `text`. Damaged tokens give `kCalcInvalidToken`.
    Error UnTokenize(SwapIStream& tokens, Text& text) const;
    Error UnTokenizeToFunctor(SwapIStream& tokens, DBUnTokenizeFunctor& functor) const;

    /// False at the end. The operand that may follow is read by `DBCalcSolver::ReadAsPolish`.
    static bool GetNextOpcode(SwapIStream& tokens, DBOpcode& opcode);
    /// The character of a one-character token; 0 for any other.
    static char16_t PunctLookup(DBOpcode opcode);

    /// The field as a formula spells it, with a placeholder for what is missing.
    unistring GetQualifiedFieldName(const DBFieldSpec& field, uint8_t level) const;
    /// The custom functions that formulas can call are those of `GetParsingInfo`, then those of the file: this one
    /// finds the file's by name, ignoring case.
    std::optional<DBFunctionSignature> FindCatalogFunction(std::u16string_view name) const;
    /// The name from the first of the two lists that has the key, else a placeholder.
    unistring GetCustomFunctionName(const HBSerialKey<5>& key) const;

    /// Whether a text that is no formula, such as a find criterion, mentions a "$" variable.
    static bool ContainsVariables(std::u16string_view text);

    /// Makes a function callable in every file. An id may be registered under a second name, one of the two being
    /// `localized`. Fails with `kCalcNameInUse` when another function has the name.
    static Error RegisterExternalFunction(QuadChar plugInId, int16_t id, const unistring& name,
                                          const unistring& prototype, const unistring& description,
                                          int16_t minArguments, int16_t maxArguments, uint32_t flags,
                                          ExternalFunction function, bool localized = false);
    /// Removes the function under all its names.
    static void UnRegisterExternalFunction(QuadChar plugInId, int16_t id);

    const DBFileUser& GetFileUser() const;
    const DBTableAliasCatalog& GetOccurrences() const { return *mOccurrences; }
    const Locale& GetLocale() const { return mLocale; }

private:
    friend class DBCalcLexer;

    /// The defined field of the parsing info, when `table` (an occurrence or a base table) holds it and `name` is its
    /// name; else `KUnknown`.
    HBSerialKey<5> FindDefinedField(const HBSerialKey<5>& table, std::u16string_view name) const;
    /// The field's name as formulas know it.
    unistring GetFieldName(const DBFieldSpec& field) const;

    Locale mLocale;
    const DBTableAliasCatalog* mOccurrences;
    const DBTableFieldNameRemap* mNameRemap = nullptr;
    const DBFunctionNameRemap* mFunctionRemap = nullptr;
    ParsingInfo mParsingInfo;
};

}  // namespace Zelto
