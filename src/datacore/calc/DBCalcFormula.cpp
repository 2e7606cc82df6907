/*
 * Stores formulas as tokens under a key, compiles them to trees and evaluates those. Set parses a
 * text, or makes the tokens for a single field, and StoredFormula writes them. Get either turns
 * the tokens back into text or wraps a tree from a cache that the whole process shares. Solve
 * fills in an environment and ends in Evaluate, which runs the tree with a solver and marks the
 * value with the formula's locale and file. Trees hold keys and not files, so the formula object
 * supplies the file in which those keys are looked up.
 */
#include "datacore/calc/DBCalcFormula.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/calc/DBCalcSchema.h"
#include "datacore/calc/DBCalcSolver.h"
#include "datacore/calc/functions/DBCalcOperation.h"
#include "datacore/calc/syntax/DBCalcTreeBuilder.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/store/HBPosition.h"

namespace Zelto {

namespace {

/// The value of a formula's node.
struct StoredFormula {
    // Leads the stored bytes, and is also the value of the KPolish mark. Bytes with another
    // version are not decoded.
    static constexpr uint8_t kVersion = 1;

    // Copies the tokens, so the result may outlive `bytes`.
    bool Decode(BlobProxy bytes) {
        BlobProxy tokenBytes;
        if (!Decode(bytes, tokenBytes)) return false;
        tokens = ByteBuffer(tokenBytes);
        return true;
    }
    /// Leaves the tokens where they lie in `bytes`, which `tokenBytes` must not outlive: a long formula's are
    /// megabytes.
    bool Decode(BlobProxy bytes, BlobProxy& tokenBytes) {
        // The members are read in the order in which Store writes them, so the two must change
        // together.
        SwapIStream in(bytes);
        if (in.Read<uint8_t>() != kVersion) return false;
        in >> textless >> options >> context;
        tokenBytes = in.ReadBlock();
        // The styled text comes last and is written only when it has styles, so a formula without
        // it simply ends here.
        if (!in.AtEnd()) in >> styledText;
        return in.IsGood();
    }

    Error Store(HBPosition& position, const HBAbstractKey& key) const;

    // The order of the members matters, as Set, SetEmpty and DeleteTextualPortion fill them by
    // position.
    HBSerialKey<5> context = KUnknown;
    uint32_t options = DBCalcOption::kNone;
    ByteBuffer tokens;
    // Set once the fillers have been taken out of the tokens; Get then succeeds with an empty
    // text.
    bool textless = false;
    /// The text as it was written, kept only for its styles.
    Text styledText;
};

/// A formula under KFormula is marked as compiled by a KPolish node beside it.
std::optional<HBAbstractKey> CompiledMarkOf(const HBAbstractKey& key) {
    // A formula under another key has no mark, and both Store and Delete then leave that step out.
    if (key.GetLastSubKey() != KFormula) return {};
    return key.GetParent() + KPolish;
}

Error StoredFormula::Store(HBPosition& position, const HBAbstractKey& key) const {
    SwapOStream out;
    (out << kVersion << textless << options << context).WriteBlock(tokens);
    if (styledText.HasStyles()) out << styledText;
    // The formula is written before its mark, so a failure here does not leave a new mark without
    // a formula.
    if (Error error = position.Put(key, out.GetBytes())) return error;
    const auto mark = CompiledMarkOf(key);
    return mark ? position.PutSwapped(*mark, kVersion) : Error();
}

// A null tree is not damage: it stands for a formula with nothing to evaluate, such as a lone
// comment. Damaged bytes have a tree, whose one node is kInvalid.
struct CompiledFormula {
    DBCalcPtr tree;
    HBSerialKey<5> context = KUnknown;
    bool onlyComment = false;
    bool damaged = false;
};

// Bytes that cannot be decoded, read as tokens or built into a tree all end in the same kInvalid
// node. The failure is thus a result like others, which can be cached and evaluated.
CompiledFormula Compile(BlobProxy bytes) {
    StoredFormula stored;
    CompiledFormula compiled;
    std::vector<DBCalcToken> tokens;
    if (BlobProxy tokenBytes; stored.Decode(bytes, tokenBytes)) {
        // The styles play no part in the tree and are let go before it is built. `tokenBytes` is
        // not touched by this, as it points into `bytes`.
        stored.styledText = Text();
        SwapIStream in{tokenBytes};
        bool hasComment = false;
        // Both calls answer with something false on success. After a failure `compiled` is dropped
        // as a whole, so a half-built tree does not get out.
        if (!DBCalcToken::ReadGrammar(in, tokens, hasComment) && !DBCalcTreeBuilder(tokens).Build(compiled.tree)) {
            compiled.context = stored.context;
            compiled.onlyComment = !compiled.tree && hasComment;
            return compiled;
        }
    }
    return {.tree = new DBCalcOperation(DBOpcode::kInvalid, {}), .damaged = true};
}

/// Trees by the bytes that they were compiled from. They hold nothing of any file, so no entry ever goes stale.
class FormulaCache {
public:
    static std::optional<CompiledFormula> Load(const HBPosition& position, const HBAbstractKey& key) {
        // The cache is never destroyed, so code that still runs while the process exits can use
        // it.
        static auto& cache = *new FormulaCache;
        const auto bytes = position.GetShared(key);
        // No stored node gives none, which callers can tell from a node with damaged bytes.
        if (!bytes) return {};
        return cache.Get(*bytes);
    }

private:
    // Counts the stored bytes that serve as keys, not the size of the trees.
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;

    CompiledFormula Get(const std::string& bytes) {
        // The lock is also held while compiling, so threads that ask for the same new bytes at
        // once compile them only once; the others wait. The result is a copy with its own counted
        // reference to the tree, which therefore outlives a clearing of the map.
        const std::lock_guard lock(mMutex);
        if (const auto found = mFormulas.find(bytes); found != mFormulas.end()) return found->second;
        // The limit is checked before the new bytes are counted, so the cache may pass it by one
        // formula. With 4,000,000 bytes held, a formula of 500,000 still goes in, and the next one
        // that is not found empties the map first.
        if (mBytes > kMaxBytes) {
            mFormulas.clear();
            mBytes = 0;
        }
        mBytes += bytes.size();
        return mFormulas.emplace(bytes, Compile(bytes)).first->second;
    }

    std::mutex mMutex;
    std::unordered_map<std::string, CompiledFormula> mFormulas;
    size_t mBytes = 0;
};

/// Collects the keys of the custom functions that trees call.
class CallFinder : public DBCalc::ForeachFunction {
public:
    CallFinder() : ForeachFunction({DBOpcode::kCustomFunction}) {}

    void operator()(const DBCalc& node) override {
        // The cast relies on the opcode chosen in the constructor, which lets only calls of custom
        // functions through.
        const HBSerialKey<5>& key = static_cast<const DBKeyArg&>(node).GetKey();
        // Each key is kept once, in the order of the first call. GetAllFields needs both: it goes
        // through this list while it grows.
        if (std::ranges::count(keys, key) == 0) keys.push_back(key);
    }

    std::vector<HBSerialKey<5>> keys;
};

/// Collects the names of the global variables that trees name.
class GlobalFinder : public DBCalc::ForeachFunction {
public:
    GlobalFinder() : ForeachFunction({DBOpcode::kSymbol}) {}

    void operator()(const DBCalc& node) override {
        const auto& symbol = static_cast<const DBSymbolArg&>(node);
        // Bracketed names and names without a "$" share the opcode kSymbol with variables, so they
        // are sorted out here.
        if (!symbol.IsVariable() || !DBVarMap::IsGlobalName(symbol.GetName())) return;
        if (std::ranges::count(names, symbol.GetName()) == 0) names.push_back(symbol.GetName());
    }

    std::vector<unistring> names;
};

/// Adds the variables that a tree reads to a cache of slots, as long as there is room.
class VariableFinder : public DBCalc::ForeachFunction {
public:
    explicit VariableFinder(DBVarMap::SlotCache& cache) : ForeachFunction({DBOpcode::kSymbol}), mCache(cache) {}

    void operator()(const DBCalc& node) override { mCache.Add(&node); }

private:
    DBVarMap::SlotCache& mCache;
};

}  // namespace

void DBCalcFormula::VariableSlots::Prepare(const DBCalc* tree) {
    // Cleared even when there is no tree, so that no slots of an earlier tree stay behind.
    mCache.Clear();
    VariableFinder finder(mCache);
    if (tree) tree->Foreach(finder);
    mReady = true;
}

DBCalcFormula::DBCalcFormula(const DBFileUser& file, DBCalcPtr tree, const HBSerialKey<5>& tableKey)
    : mFile(&file), mTree(std::move(tree)), mContext{tableKey} {}

Error DBCalcFormula::Set(HBPosition& position, const HBAbstractKey& key, const Text& text,
                         const HBSerialKey<5>& context, const DBTableAliasCatalog& occurrences, const Locale& locale,
                         uint32_t options, const DBBindingEnv& bindings) {
    // This parser serves one call; a caller with many formulas can pass its own to the other
    // overload.
    DBCalcParse parser(locale, occurrences);
    return Set(position, key, text, context, parser, options, bindings);
}

Error DBCalcFormula::Set(HBPosition& position, const HBAbstractKey& key, const Text& text,
                         const HBSerialKey<5>& context, DBCalcParse& parser, uint32_t options,
                         const DBBindingEnv& bindings) {
    // An empty text removes the node altogether. SetEmpty is the way to keep a node that has a
    // context but no tokens.
    if (text.empty()) return Delete(position, key);
    SwapOStream tokens;
    // Parsing comes before anything is written, so a text with an error leaves the stored formula
    // as it was.
    if (Error error = parser.DoParse(text.view(), context, bindings, nullptr, &tokens)) return error;
    return StoredFormula{context, options, tokens.TakeBytes(), false, text.HasStyles() ? text : Text()}.Store(position,
                                                                                                              key);
}

Error DBCalcFormula::Set(HBPosition& position, const HBAbstractKey& key, const DBFieldSpec& field,
                         const HBSerialKey<5>& context) {
    // A field of the context's own table needs no table occurrence in front of it.
    const DBOpcode opcode = field.GetTableKey() == context ? DBOpcode::kField : DBOpcode::kQualifiedField;
    std::vector<DBCalcToken> tokens{{.opcode = opcode, .operand = new DBFieldRefArg(opcode, field.WithRepetition(1))}};
    // The repetition is stored as an index in brackets and not in the field's operand, which has
    // 1. Repetition 3 gives four tokens: the field, an opening bracket, the number 3 and a closing
    // bracket.
    if (field.GetRepetition() > 1) {
        tokens.push_back({.opcode = DBOpcode::kOpenBracket});
        tokens.push_back({.opcode = DBOpcode::kNumber, .operand = new DBConstantArg(field.GetRepetition())});
        tokens.push_back({.opcode = DBOpcode::kCloseBracket});
    }
    SwapOStream out;
    DBCalcToken::WriteAll(tokens, out);
    return StoredFormula{.context = context, .tokens = out.TakeBytes()}.Store(position, key);
}

Error DBCalcFormula::SetEmpty(HBPosition& position, const HBAbstractKey& key, const HBSerialKey<5>& context) {
    return StoredFormula{context}.Store(position, key);
}

Error DBCalcFormula::Delete(HBPosition& position, const HBAbstractKey& key) {
    // The mark goes first, so a failure between the two steps leaves a formula without a mark and
    // not a mark without its formula.
    if (const auto mark = CompiledMarkOf(key)) {
        if (Error error = position.Delete(*mark)) return error;
    }
    return position.Delete(key);
}

Error DBCalcFormula::Get(const HBPosition& position, const HBAbstractKey& key, Text& text, HBSerialKey<5>& context,
                         const DBTableAliasCatalog& occurrences, const Locale& locale) {
    return Get(position, key, text, context, DBCalcScan(locale, occurrences));
}

Error DBCalcFormula::Get(const HBPosition& position, const HBAbstractKey& key, Text& text, HBSerialKey<5>& context,
                         const DBCalcScan& scanner) {
    // The text is emptied before the lookup, so it holds nothing old when the formula is missing
    // or cannot be read.
    text.Reset();
    const auto bytes = position.GetShared(key);
    if (!bytes) return Error::kDataMissing;
    StoredFormula stored;
    if (!stored.Decode(*bytes)) return Error::kCalcInvalidToken;
    // The context is handed out before the check for a textless formula, so callers get it in that
    // case too.
    context = stored.context;
    if (stored.textless) return {};

    SwapIStream tokens{BlobProxy(stored.tokens)};
    if (Error error = scanner.UnTokenize(tokens, text)) return error;
    if (!stored.styledText.HasStyles()) return {};
    // The styled copy counts only while it reads the same as the text rebuilt from the tokens.
    // Otherwise the rebuilt text stands, wholly in the style of the copy's first character.
    if (stored.styledText.view() == text.view()) return text.Set(stored.styledText);
    // A name has changed, so the runs no longer fit.
    text.SetStyle(stored.styledText.GetCharacterStyle(0));
    return {};
}

DBCalcFormulaPtr DBCalcFormula::Get(const DBFileUser& file, const HBPosition& position, const HBAbstractKey& key) {
    const auto compiled = FormulaCache::Load(position, key);
    // Null only when nothing is stored. A damaged formula comes back as an object whose tree is
    // the kInvalid node.
    if (!compiled) return nullptr;
    const auto formula = MakeRefCounted<DBCalcFormula>(file, compiled->tree, compiled->context);
    formula->mOnlyComment = compiled->onlyComment;
    return formula;
}

DBCalcFormulaPtr DBCalcFormula::GetAlways(const DBFileUser& file, const HBPosition& position,
                                          const HBAbstractKey& key) {
    const DBCalcFormulaPtr formula = Get(file, position, key);
    return formula ? formula : MakeRefCounted<DBCalcFormula>(file);
}

DBCalcPtr DBCalcFormula::LoadCalc(const HBPosition& position, const HBAbstractKey& key) {
    const auto compiled = FormulaCache::Load(position, key);
    // Null both when nothing is stored and when the stored formula has no tree.
    return compiled ? compiled->tree : nullptr;
}

DBCalcFormulaPtr DBCalcFormula::ConvertToFormula(const DBFileUser& file, const DBCalc& node) {
    // The formula takes a counted reference to `node`, so the node must be one that counted
    // pointers own, not a local object.
    return MakeRefCounted<DBCalcFormula>(file, &node);
}

Error DBCalcFormula::IsValid(std::u16string_view text, const HBSerialKey<5>& context,
                             const DBTableAliasCatalog& occurrences, const Locale& locale) {
    return DBCalcParse(locale, occurrences).DoParse(text, context);
}

unistring DBCalcFormula::QuoteText(std::u16string_view text) {
    // Only the carriage return has a sign of its own; other line breaks stand as they are.
    unistring literal = u"\"";
    for (const char16_t unit : text) {
        // A bare pilcrow in a literal means a carriage return, so one that belongs to the text
        // gets a backslash, as do the quote and the backslash itself. The three characters a"b
        // become "a\"b".
        if (unit == u'\\' || unit == u'"' || unit == Unicode::kPilcrow) literal += u'\\';
        literal += unit == Unicode::kReturn ? Unicode::kPilcrow : unit;
    }
    return std::move(literal) + u'"';
}

Error DBCalcFormula::DeleteTextualPortion(HBPosition& position, const HBAbstractKey& key) {
    const auto bytes = position.GetShared(key);
    // Without a stored formula there is nothing to strip, which is no error.
    if (!bytes) return {};
    StoredFormula stored;
    if (!stored.Decode(*bytes)) return Error::kCalcInvalidToken;
    std::vector<DBCalcToken> tokens;
    SwapIStream in{BlobProxy(stored.tokens)};
    if (Error error = DBCalcToken::ReadAll(in, tokens)) return error;

    std::erase_if(tokens, [](const DBCalcToken& token) { return token.IsFiller(); });
    SwapOStream out;
    DBCalcToken::WriteAll(tokens, out);
    // The context and options are kept, while the styled text is left out along with the fillers.
    // The last value marks the formula as textless.
    return StoredFormula{stored.context, stored.options, out.TakeBytes(), true}.Store(position, key);
}

bool DBCalcFormula::UsesField(const HBPosition& position, const HBAbstractKey& key,
                              std::span<const HBSerialKey<5>> tables, const HBSerialKey<5>& field) {
    std::vector<DBFieldSpec> fields;
    if (const DBCalcPtr tree = LoadCalc(position, key)) tree->GetAllFields(fields);
    // KUnknown as `field` matches whatever field the formula names in one of the tables. The
    // bodies of called custom functions are not looked into, unlike in GetAllFields.
    return std::ranges::any_of(fields, [&](const DBFieldSpec& used) {
        return (field == KUnknown || used.GetFieldKey() == field) && std::ranges::count(tables, used.GetTableKey());
    });
}

void DBCalcFormula::AddCalledFunctions(const DBCalc& tree, std::vector<HBSerialKey<5>>& functions) {
    CallFinder calls;
    // The caller's list is moved into the finder and back, so keys that are already in it stay and
    // are not added again.
    calls.keys = std::move(functions);
    tree.Foreach(calls);
    functions = std::move(calls.keys);
}

void DBCalcFormula::AddGlobalVariables(const DBCalc& tree, std::vector<unistring>& names) {
    GlobalFinder globals;
    globals.names = std::move(names);
    tree.Foreach(globals);
    names = std::move(globals.names);
}

void DBCalcFormula::AddCalledFunctions(std::string_view bytes, std::vector<HBSerialKey<5>>& functions) {
    // A call is its opcode's byte followed by the function's key, so a formula without that byte calls none.
    constexpr auto kCallByte = static_cast<char>(DBOpcode::kCustomFunction);
    // The byte may also turn up within a key or a number, so finding it proves nothing yet; the
    // tokens decide.
    if (bytes.find(kCallByte) == std::string_view::npos) return;
    StoredFormula stored;
    std::vector<DBCalcToken> tokens;
    // Bytes that cannot be read add no functions and are not reported.
    if (!stored.Decode(BlobProxy(bytes.data(), bytes.size()))) return;
    SwapIStream in{BlobProxy(stored.tokens)};
    if (DBCalcToken::ReadAll(in, tokens)) return;
    // Going through the tokens is enough to find the calls, so no tree is built and the cache is
    // not involved.
    for (const DBCalcToken& token : tokens) {
        if (token.opcode != DBOpcode::kCustomFunction) continue;
        const HBSerialKey<5>& function = token.As<DBKeyArg>().GetKey();
        if (std::ranges::count(functions, function) == 0) functions.push_back(function);
    }
}

bool DBCalcFormula::Recover(HBPosition& position, const HBAbstractKey& key) {
    const auto compiled = FormulaCache::Load(position, key);
    // True only when a damaged formula was found and its deletion returned no error. A sound or
    // missing formula is left alone.
    return compiled && compiled->damaged && !Delete(position, key);
}

Error DBCalcFormula::Set(std::u16string_view text, const HBSerialKey<5>& context) {
    // The new context is taken over before parsing, so it stays even when the text has an error.
    mContext.tableKey = context;
    // The slots were prepared for the tree that is about to be replaced.
    mSlots.Reset();
    Error error = DBCalcParse(mFile->GetLocale(), *mFile).DoParse(text, context, {}, &mTree);
    // A text that parses to no tree but is more than white space can only be a comment. Three
    // spaces trim to nothing and do not count as one.
    mOnlyComment = !error && !mTree && !Unicode::Trim(text).empty();
    return error;
}

Error DBCalcFormula::Solve(DBData& result, const DBCalcRecord* record, const DBCalcRecord* portalRow,
                           const DBData* self, const DBFieldSpec* selfField, uint16_t summaryLevel) const {
    DBExpressionEnv env(mContext);
    env.file = mFile;
    env.record = record;
    env.portalRow = portalRow;
    env.self = self;
    env.selfField = selfField;
    env.summaryLevel = summaryLevel;
    if (selfField && selfField->GetRepetition() > 1) env.repetition = selfField->GetRepetition();
    return Solve(result, env);
}

Error DBCalcFormula::Solve(DBData& result, const DBExpressionEnv& env) const {
    // The environment may come from a formula of another file. The copy names this formula's file,
    // so the second call passes this check and goes on.
    if (env.file != mFile) {
        // Keys mean something only in the formula's own file.
        DBExpressionEnv own = env;
        own.file = mFile;
        return Solve(result, own);
    }
    // `result` may be Self or a variable, so it is left alone until the end.
    const DBData::Temp value = DBData::GetTempDBData();
    const Error error = Evaluate(*value, env);
    // The value is moved over after an error too; Evaluate has made it invalid by then.
    result = std::move(*value);
    return error;
}

Error DBCalcFormula::SolveInPlace(DBData& result, const DBCalcRecord* record, const DBCalcRecord* portalRow) const {
    DBExpressionEnv env(mContext);
    env.file = mFile;
    env.record = record;
    env.portalRow = portalRow;
    // The rest works in `result` itself, so it must not be a value that the formula reads on its
    // way. A bound one takes the route through a temporary value.
    if (result.IsBound()) return Solve(result, env);
    // As the value that `Solve` takes from its pool. The process keeps one system locale throughout.
    static const Locale kSystem;
    result.Clear();
    result.SetLocale(kSystem);
    result.SetFileUser(nullptr);
    return Evaluate(result, env);
}

Error DBCalcFormula::Evaluate(DBData& value, const DBExpressionEnv& env) const {
    Error error;
    try {
        // The tree is not held for the evaluation: nothing that a formula does while it is solved replaces its tree.
        if (const DBCalc* tree = mTree.get()) {
            DBCalcSolver solver(env);
            // May be null, in which case the solver works without prepared slots and there is
            // nothing to release.
            DBVarMap::SlotCache* slots = mSlots.Claim(tree);
            // Gives the slots back however the block is left, also when the evaluation throws.
            const struct Released {
                ~Released() {
                    if (slots) owner.Release();
                }
                VariableSlots& owner;
                DBVarMap::SlotCache* slots;
            } released{mSlots, slots};
            solver.UseSlots(slots);
            error = solver.Evaluate(*tree, value);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported like other errors, so the exception does not reach the
        // caller.
        error = Error::kOutOfMemory;
    }
    // After an error the value may be half made, so it is made invalid before the locale and file
    // are set, which happens in either case.
    if (error) value.SetInvalid();
    value.SetLocale(mFile->GetLocale());
    value.SetFindRequest(false);
    value.SetFileUser(mFile);
    return error;
}

bool DBCalcFormula::IsTextConstant(unistring* text) const {
    // The cast of a null tree gives null, so an empty formula is not a constant. `text` may be
    // null when only the answer is wanted.
    const auto* literal = dynamic_cast<const DBDataArg*>(mTree.get());
    if (literal && text) *text = literal->GetData().GetAsView();
    return literal != nullptr;
}

bool DBCalcFormula::IsNumericConstant(FixPt* number) const {
    // A negative number is a kNegate node over a positive constant, so for -5 the operand 5 is
    // found and its sign turned. Only one such node is looked through: a negation of a negation is
    // not taken for a constant.
    const bool negated = mTree && mTree->GetOpcode() == DBOpcode::kNegate;
    const auto* constant = dynamic_cast<const DBConstantArg*>(negated ? mTree->GetOperands()[0].get() : mTree.get());
    if (constant && number) *number = negated ? -constant->GetNumber() : constant->GetNumber();
    return constant != nullptr;
}

bool DBCalcFormula::CalcHasTheDBOpcode(DBOpcode opcode) const { return mTree && mTree->HasOpcode(opcode); }

std::vector<DBFieldSpec> DBCalcFormula::GetAllFields() const {
    std::vector<DBFieldSpec> fields;
    CallFinder calls;
    const auto collect = [&](const DBCalcPtr& tree) {
        if (!tree) return;
        tree->GetAllFields(fields);
        tree->Foreach(calls);
    };
    collect(mTree);
    // The list grows while it is gone through, hence the index. If the formula calls A, and A
    // calls itself and B, the list goes from A to A and B and then ends, as a key is not added
    // twice.
    for (size_t i = 0; i < calls.keys.size(); ++i) {
        // A function whose body cannot be had counts as a null tree and adds no fields.
        collect(DBCalcSchema::LoadFunctionBody(*mFile, calls.keys[i]).value_or(nullptr));
    }
    std::set<DBFieldSpec> seen;
    // Keeps the first mention of each field, so the order in which they were found stays. The set
    // is captured by reference, so copies of the predicate share it.
    std::erase_if(fields, [&seen](const DBFieldSpec& field) { return !seen.insert(field).second; });
    return fields;
}

}  // namespace Zelto
