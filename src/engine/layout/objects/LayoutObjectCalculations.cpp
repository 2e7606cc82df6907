// Layout calculations: the formulas in an object's text.

#include "engine/layout/objects/LayoutObjectCalculations.h"

#include <algorithm>

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBCursor.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/layout/symbols/TFTextSymbolScanner.h"

namespace Zelto {
namespace {

using View = std::u16string_view;

// Opens a formula symbol in the text. The offsets handed around below mark the formula between
// this prefix and the suffix, so code that replaces a whole symbol has to widen them by both
// lengths.
constexpr View kPrefix = kLayoutCalculation_SymbolPrefix;
constexpr View kSuffix = kLayout_SymbolSuffix;

constexpr View kLayCalc_illegal_leftcurleys = u"{{";
constexpr View kLayCalc_encoded_leftcurleys = u"\u2026\u2026";
constexpr View kLayCalc_illegal_rightcurleys = u"}}";
constexpr View kLayCalc_encoded_rightcurleys = u"\u00E6\u00E6";
constexpr View kLayCalc_illegal_doublelessthan = u"<<";
constexpr View kLayCalc_encoded_doublelessthan = u"\u2264\u2264";
constexpr View kLayCalc_illegal_doublegreaterthan = u">>";
constexpr View kLayCalc_encoded_doublegreaterthan = u"\u2265\u2265";

// Each pair has two code units on both sides, so escaping and decoding keep the length of the
// text. No character occurs in more than one pair, so the order of the table doesn't affect the
// result in either direction.
constexpr struct {
    View illegal;
    View encoded;
} kEscapes[] = {
    {kLayCalc_illegal_leftcurleys, kLayCalc_encoded_leftcurleys},
    {kLayCalc_illegal_rightcurleys, kLayCalc_encoded_rightcurleys},
    {kLayCalc_illegal_doublelessthan, kLayCalc_encoded_doublelessthan},
    {kLayCalc_illegal_doublegreaterthan, kLayCalc_encoded_doublegreaterthan},
};

// Ties a result type to the letter that names it in a formula's prefix. Upper case is what gets
// written; both cases are accepted when reading.
struct TypeLetter {
    DBDataType type;
    char16_t upper;
    char16_t lower;
};

constexpr TypeLetter kTypeLetters[] = {
    {DBDataType::kNumber, u'N', u'n'},
    {DBDataType::kDate, u'D', u'd'},
    {DBDataType::kTime, u'I', u'i'},
    {DBDataType::kTimeStamp, u'M', u'm'},
};
constexpr char16_t kTextLetter = u'T';
constexpr char16_t kTypeMark = u'%';
constexpr size_t kTypePrefixLength = 3;

/// Stands for every index that is out of range; nothing is stored under it.
constexpr unsigned kNoSlot = 255;

// Callers also pass a signed index. A negative one converts to a huge unsigned value and so fails
// this test as well.
bool IsSlot(unsigned index) { return index < LayoutObject::kMaxLayoutCalculations; }

// An index out of range is sent to the unused slot instead of being cut down to a valid one, so it
// can't reach another formula's data.
HBAbstractKey SlotPath(unsigned index) { return KLayoutCalcs + HBAbstractKey(IsSlot(index) ? index : kNoSlot); }

/// The width in which a result type is written.
constexpr size_t kResultTypeSize = sizeof(uint32_t);

/// A result type of another width still converts the result, but the formula's text names it only when it was
/// written as one.
bool ReadResultType(const HBPosition& slot, DBDataType& type, bool exactWidth = false) {
    if (exactWidth) {
        const auto stored = slot.GetShared(KType);
        if (!stored || stored->size() != kResultTypeSize) return false;
    }
    uint32_t stored = 0;
    // The range check comes before the cast, and type is written only on success. Callers may
    // therefore leave it uninitialised as long as they test the return value first.
    if (!slot.GetSwapped(KType, stored) || stored > static_cast<uint32_t>(DBDataType::kUnknown)) return false;
    type = static_cast<DBDataType>(stored);
    return true;
}

}  // namespace

bool LayoutObject::HasLayoutCalculation_textflag() const {
    const auto* flags = As<ITextFlags>();
    return flags && flags->HasTextFlag(ITextFlags::kTextFlagHasLayoutCalculation);
}

// The flag gives the quick answer. Without it the slots are probed one by one, and a single
// compiled formula is enough.
bool LayoutObject::HasLayoutCalculation_dbcalcs() const {
    const auto* flags = As<ITextFlags>();
    if (flags && flags->HasTextFlag(ITextFlags::kTextFlagLayoutCalculationsStored)) return true;
    const HBPosition node = GetDataNode();
    if (!node.Exists(KLayoutCalcs)) return false;
    for (unsigned index = 0; IsSlot(index); ++index) {
        if (node.Exists(SlotPath(index) + KPolish)) return true;
    }
    return false;
}

bool LayoutObject::StoreLayoutCalculations(const DBData& text) {
    bool stored = false;
    size_t position = 0;
    unistring formula;
    // The position carries over from one round to the next, so each search resumes behind the
    // formula just found. The index starts at -1 to make the first symbol number 0, and a negative
    // return ends the loop.
    for (int index = -1; (index = LayCalc_GetNextFromTextData(text, index, position, formula, true)) >= 0;) {
        // The call is always made, even when stored is already true, so one formula that fails to
        // compile doesn't keep the later ones from being stored.
        stored |= LayCalc_StoreTextAsDBCalc(formula, index);
    }
    if (auto* flags = As<ITextFlags>()) {
        flags->SetTextFlag(ITextFlags::kTextFlagHasLayoutCalculation | ITextFlags::kTextFlagLayoutCalculationsStored,
                           stored);
        // This flag is only raised here; a text without stored formulas leaves it as it was.
        if (stored) flags->SetTextFlag(ITextFlags::kTextFlagHasSymbols, true);
    }
    if (!stored) LayCalc_DeleteDBCalcs();
    return stored;
}

// Returns true only when the formula compiled and its result type was brought up to date. An empty
// formula clears the slot and counts as not stored.
bool LayoutObject::LayCalc_StoreTextAsDBCalc(const unistring& formula, unsigned index) {
    HBPosition slot = GetDataNode().At(SlotPath(index));
    if (!IsSlot(index) || !slot) return false;
    if (formula.empty()) {
        slot.Delete(KNull);
        return false;
    }

    unistring stripped;
    bool hadPrefix = false;
    const DBDataType type = LayCalc_ExtractDataType(LayCalc_DecodeEscapedSequences(formula), stripped, hadPrefix);
    const TFLayout* layout = GetLayout();
    // A formula that is nothing but a type prefix, such as "%N:", has no text left to compile.
    if (!layout || stripped.empty()) return false;
    if (DBCalcFormula::Set(slot, KFormula, Text(stripped), layout->GetTableAliasKey(),
                           layout->GetFileUser().GetTableAliasCatalog(), layout->GetLocale(),
                           DBCalcOption::kTableBound)) {
        return false;
    }
    // Without a prefix an older type must go, or the result would still be converted to it. "%T:"
    // is not the same as no prefix: it stores the text type and so forces a conversion to text,
    // while no prefix leaves the result in the type the formula yields.
    return !(hadPrefix ? slot.PutSwapped(KType, static_cast<uint32_t>(type)) : slot.Delete(KType));
}

void LayoutObject::LayCalc_DeleteDBCalcs() {
    HBPosition node = GetDataNode();
    node.Delete(KTempTextLayoutCalc);
    node.Delete(KLayoutCalcs);
}

HBAbstractKey LayoutObject::GetDBCalcPolishPathForLayCalcIdx(unsigned index) { return SlotPath(index) + KFormula; }

Error LayoutObject::GetLayoutCalculationResult(int index, DBData& result, const DBCursor* record,
                                               const DBCursor* portalRow, int16_t repetition) const {
    return SolveLayoutCalculation(*this, index, result, record, portalRow, repetition, DBCursor::kNoSummaryLevel);
}

// Solves the stored formula, not the one in the text, so the text must have been stored first. A
// missing formula gives "?" as the result together with an error.
Error SolveLayoutCalculation(const LayoutObject& object, int index, DBData& result, const DBCursor* record,
                             const DBCursor* portalRow, int16_t repetition, uint16_t summaryLevel) {
    if (!IsSlot(index)) return Error::kCommandInvalid;
    const LayoutObjectStore* store = object.GetLayoutObjectStore();
    if (!store) return Error::kCommandUnavailable;

    const DBCalcFormulaPtr formula = DBCalcFormula::Get(store->GetFileUser(), object.GetDataNode(),
                                                        LayoutObject::GetDBCalcPolishPathForLayCalcIdx(index));
    if (!formula) {
        result.SetAsText(u"?", store->GetFileUser());
        return Error::kDataMissing;
    }
    // The repetition is part of the formula's context, so it has to be set before solving.
    formula->GetContext().repetition = repetition;
    if (Error error = formula->Solve(result, record, portalRow, nullptr, nullptr, summaryLevel)) return error;
    // Conversion happens only if a type was stored with the formula, and only after solving
    // succeeded.
    if (DBDataType type; ReadResultType(object.GetDataNode().At(SlotPath(index)), type)) {
        result.Translate(type, store->GetLocale());
    }
    return {};
}

// Rebuilds the text from the compiled formula, with table names looked up through the layout's
// catalog. If that fails, the raw text of the symbol is returned, and the first error is reported
// only if there is none.
Error LayoutObject::GetLayoutCalculationFormulaText(unsigned index, Text& text) const {
    const TFLayout* layout = GetLayout();
    if (!IsSlot(index) || !layout) return Error::kCommandInvalid;

    const HBPosition slot = GetDataNode().At(SlotPath(index));
    HBAbstractKey context = layout->GetTableAliasKey();
    const Error error = DBCalcFormula::Get(slot, KFormula, text, context, layout->GetFileUser().GetTableAliasCatalog(),
                                           layout->GetLocale());
    if (!error) {
        const unistring escaped = LayCalc_EscapeProblemSequences(text.view());
        DBDataType type;
        // The prefix is forced even for text, because a stored type means that the formula was
        // written with one. "%T:Name" thus comes back with its prefix.
        return text.Set(ReadResultType(slot, type, true) ? LayCalc_EmbedDataType(escaped, type, true) : escaped);
    }

    // A formula that never compiled is still there in its symbol.
    DBData data;
    if (const auto* value = As<IExtendedData>()) value->LoadData(data);
    size_t start = 0;
    size_t end = 0;
    if (!LayCalc_FindOccurPos(index, data.GetAsView(), start, end) || start == end) return error;
    return text.Set(data.GetAsView().substr(start, end - start));
}

// Replaces the whole symbol, delimiters included, so the new string must bring its own. Only the
// text is changed; the compiled formula stays as it is until the text is stored again.
Error LayoutObject::SetLayoutCalculationFormulaText(unsigned index, const unistring& symbol) {
    auto* value = As<IExtendedData>();
    if (!value) return Error::kCommandUnavailable;
    DBData data;
    value->LoadData(data);
    size_t start = 0;
    size_t end = 0;
    if (!LayCalc_FindOccurPos(index, data.GetAsView(), start, end)) return Error::kCommandUnavailable;
    // The subtraction can't go below zero, since a start that was found always lies behind a
    // prefix. On failure the changed data is not saved.
    if (Error error = data->Replace(start - kPrefix.size(), end + kSuffix.size(), symbol.view())) return error;
    value->SaveData(data);
    return {};
}

int LayoutObject::LayCalc_GetNextFromTextData(const DBData& data, int previousIndex, size_t& position,
                                              unistring& formula, bool decode) {
    // Position 0 means that the search would count from the beginning again, which is not accepted
    // once the previous index is 1 or higher.
    if (previousIndex >= 1 && position == 0) return -1;
    const int index = std::max(previousIndex + 1, 0);
    const View text = data.GetAsView();
    size_t start = position;
    size_t end = 0;
    if (!LayCalc_FindOccurPos(index, text, start, end)) return -1;
    const View found = text.substr(start, end - start);
    formula = decode ? LayCalc_DecodeEscapedSequences(found) : unistring(found);
    position = end;
    return index;
}

// On entry start is the place to search from; on success start and end enclose the formula without
// its delimiters, and on failure both are Text::kEnd.
bool LayoutObject::LayCalc_FindOccurPos(unsigned index, View text, size_t& start, size_t& end) {
    const size_t from = start;
    start = end = Text::kEnd;
    if (!IsSlot(index)) return false;

    size_t prefix = text.find(kPrefix, from);
    // Symbols are skipped only when searching from 0. For index 2 two prefixes are passed over and
    // the third is taken. From any other position the next prefix is the match, and the index is
    // merely checked for range.
    for (unsigned skipped = 0; from == 0 && skipped < index && prefix != View::npos; ++skipped) {
        prefix = text.find(kPrefix, prefix + kPrefix.size());
    }
    const size_t suffix = prefix == View::npos ? prefix : text.find(kSuffix, prefix + kPrefix.size());
    if (suffix == View::npos) return false;
    start = prefix + kPrefix.size();
    end = suffix;
    return true;
}

// Finds the symbol that the selection touches and widens the selection to cover it, delimiters
// included. Returns -1 and leaves the selection alone if there is none.
int LayoutObject::DetermineLayoutCalculationIndexByContext(View text, size_t& selectionStart, size_t& selectionEnd) {
    if (selectionStart == 0 && selectionEnd == 0) return -1;
    size_t start = text.find(kPrefix);
    for (int index = 0; start != View::npos; ++index) {
        const size_t suffix = text.find(kSuffix, start + kPrefix.size());
        const size_t end = suffix == View::npos ? text.size() : suffix + kSuffix.size();
        // With a symbol at 5 to 12, a caret at 8 is inside, but a caret at 5 or 12 is not, as it
        // only borders on the symbol. A selection from 3 to 6 overlaps it and counts.
        const bool touched = start < selectionStart ? selectionStart < end : start < selectionEnd;
        if (touched || suffix == View::npos) {
            selectionStart = start;
            selectionEnd = end;
            return index;
        }
        start = text.find(kPrefix, end);
    }
    return -1;
}

// Replaces only doubled characters; a single "<" or "{" stays. For example, "a{{b" becomes "a" and
// "b" with the encoded pair between them.
unistring LayoutObject::LayCalc_EscapeProblemSequences(View formula) {
    unistring escaped = formula;
    for (const auto& escape : kEscapes) escaped.ReplaceAll(escape.illegal, escape.encoded);
    return escaped;
}

unistring LayoutObject::LayCalc_DecodeEscapedSequences(View formula) {
    unistring decoded = formula;
    for (const auto& escape : kEscapes) decoded.ReplaceAll(escape.encoded, escape.illegal);
    return decoded;
}

unistring LayoutObject::LayCalc_EmbedDataType(View formula, DBDataType type, bool always) {
    if (type == DBDataType::kText && !always) return formula;
    const auto* entry = std::ranges::find(kTypeLetters, type, &TypeLetter::type);
    const char16_t prefix[] = {kTypeMark, entry == std::end(kTypeLetters) ? kTextLetter : entry->upper, u':'};
    // The array has no terminating zero, so the length must be passed. A date formula "X" becomes
    // "%D:X".
    return unistring(prefix, kTypePrefixLength) + formula;
}

// "%n:Total" gives the number type and "Total". With an unknown letter the prefix is still removed
// and the type is text. An empty formula returns before the output parameters are written, so
// callers must initialise hadPrefix.
DBDataType LayoutObject::LayCalc_ExtractDataType(const unistring& formula, unistring& stripped, bool& hadPrefix) {
    if (formula.empty()) return DBDataType::kText;
    hadPrefix = formula.size() >= kTypePrefixLength && formula[0] == kTypeMark;
    const char16_t letter = hadPrefix ? formula[1] : kTextLetter;
    stripped = formula.substr(hadPrefix ? kTypePrefixLength : 0);
    for (const TypeLetter& entry : kTypeLetters) {
        if (letter == entry.upper || letter == entry.lower) return entry.type;
    }
    return DBDataType::kText;
}

// A string without both delimiters is no symbol, and formula is then emptied instead of keeping
// its old value.
bool LayoutObject::LayCalc_FormulaFromSymbolString(View symbol, unistring& formula) {
    const bool isSymbol = symbol.starts_with(kPrefix) && symbol.ends_with(kSuffix);
    const size_t length = symbol.size() - kPrefix.size() - kSuffix.size();
    formula = isSymbol ? LayCalc_DecodeEscapedSequences(symbol.substr(kPrefix.size(), length)) : unistring();
    return isSymbol;
}

}  // namespace Zelto
