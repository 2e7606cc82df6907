#pragma once

// The nodes of a compiled formula that carry something of their own. They double as the operands of stored tokens.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "datacore/calc/DBCalc.h"
#include "datacore/calc/DBCalcNames.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/Keys.h"

namespace Zelto {

/// A text: a literal, a comment without its markers, or white space.
class DBDataArg : public DBCalc {
public:
    /// `spelling` is what stood between a literal's quotes, when that is not how the text is usually escaped.
    explicit DBDataArg(std::u16string_view text, std::u16string_view spelling = {});

    /// Adds `increment` to the last run of digits in `serial`, keeping its leading zeros and the text around it
    /// ("A-009" becomes "A-010"). A text without digits gets the increment appended.
    static void IncrementSerialNumber(unistring& serial, const FixPt& increment, const Locale& locale);

    const DBData& GetData() const { return mData; }
    const unistring& GetSpelling() const { return mSpelling; }
    Error Evaluate(DBCalcSolver& solver, DBData& result) const override;

private:
    DBData mData;
    unistring mSpelling;
};

/// One node for each text of white space, so that the tokens of one formula share them. Longer runs are not shared.
/// Not thread-safe.
class DBSharedSpaces {
public:
    /// That of the text of `space`, a DBDataArg.
    DBCalcPtr Share(DBCalcPtr space);
    DBCalcPtr Share(std::u16string_view text);

private:
    static constexpr size_t kMaxSharedLength = 16;

    std::unordered_map<std::u16string, DBCalcPtr> mSpaces;
};

/// One node for each number that one formula writes alike, so that the constants that recur in a long formula are made
/// once. A number is found by what it is made from, as its caller spells that: its text, or its stored bytes. Only
/// short keys are kept, and only the first kMaxShared numbers, as a formula's recurring constants come early and few.
/// Not thread-safe.
class DBSharedNumbers {
public:
    /// Null when no number was added under `key`.
    DBCalcPtr Find(std::string_view key) const;
    void Add(std::string_view key, DBCalcPtr number);

private:
    static constexpr size_t kMaxShared = 4096;
    static constexpr size_t kMaxKeyLength = 15;

    std::unordered_map<std::string, DBCalcPtr> mNumbers;
};

/// A number constant.
class DBConstantArg : public DBCalc {
public:
    explicit DBConstantArg(FixPt number) : DBCalc(DBOpcode::kNumber), mNumber(std::move(number)) {}

    const FixPt& GetNumber() const { return mNumber; }
    uint16_t GetNumberFormat() const override { return mFormat; }
    void SetNumberFormat(uint16_t format) override { mFormat = format; }
    Error Evaluate(DBCalcSolver& solver, DBData& result) const override;

private:
    FixPt mNumber;
    uint16_t mFormat = FixPt::kFormatPlain;
};

/// A "$" or "$$" variable; among tokens, also a name that stands for nothing.
class DBSymbolArg : public DBCalc {
public:
    DBSymbolArg(std::u16string_view name, bool bracketed)
        : DBCalc(DBOpcode::kSymbol), mKey(name, 1), mBracketed(bracketed) {}

    const unistring& GetName() const { return mKey.GetName(); }
    const DBVarMap::Key& GetKey() const { return mKey; }
    /// Whether the name is written between `fieldOpenBracket` and `fieldCloseBracket`.
    bool IsBracketed() const { return mBracketed; }
    bool IsVariable() const { return !mBracketed && GetName().starts_with(u'$'); }
    Error Evaluate(DBCalcSolver& solver, DBData& result) const override;

private:
    DBVarMap::Key mKey;
    bool mBracketed;
};

/// A name bound by Let, or a parameter of a custom function.
class DBScopedVar : public DBCalc {
public:
    /// `slot` counts the names in scope before this one, the parameters first.
    DBScopedVar(std::u16string_view name, uint16_t slot)
        : DBCalc(DBOpcode::kScopedVariable), mName(name), mSlot(slot) {}

    const unistring& GetName() const { return mName; }
    uint16_t GetSlot() const { return mSlot; }
    Error Evaluate(DBCalcSolver& solver, DBData& result) const override;

private:
    unistring mName;
    uint16_t mSlot;
};

/// A field: opcode `kField`, or `kQualifiedField` when it was written with its table occurrence.
class DBFieldRefArg : public DBCalc {
public:
    DBFieldRefArg(DBOpcode opcode, const DBFieldSpec& spec) : DBCalc(opcode), mSpec(spec) {}

    const DBFieldSpec& GetFieldSpec() const { return mSpec; }
    Error Evaluate(DBCalcSolver& solver, DBData& result) const override;

private:
    DBFieldSpec mSpec;
};

/// A call of the custom function with a key.
class DBKeyArg : public DBCalc {
public:
    explicit DBKeyArg(const HBSerialKey<5>& key, std::vector<DBCalcPtr> arguments = {})
        : DBCalc(DBOpcode::kCustomFunction, std::move(arguments)), mKey(key) {}

    const HBSerialKey<5>& GetKey() const { return mKey; }
    Error Evaluate(DBCalcSolver& solver, DBData& result) const override;

private:
    HBSerialKey<5> mKey;
};

/// A call of a function that is registered from outside.
class DBPluginFunction : public DBCalc {
public:
    explicit DBPluginFunction(DBPluginOpcode function, std::vector<DBCalcPtr> arguments = {})
        : DBCalc(DBOpcode::kPluginFunction, std::move(arguments)), mFunction(function) {}

    DBPluginOpcode GetPluginOpcode() const { return mFunction; }
    Error Evaluate(DBCalcSolver& solver, DBData& result) const override;

private:
    DBPluginOpcode mFunction;
};

}  // namespace Zelto
