/*
 * Walks a text by position, keeps one symbol at a time as the inclusive range from mStart to mEnd,
 * and edits it in place. GetNextSymbol finds a symbol, GetSymbolType classifies it from its
 * characters on demand, and the readers and rewriters derive their offsets from the range. A
 * rewrite shifts the text, so it clears mFound and moves mScan, and the caller must search again.
 * Changing the text from outside between a search and its use makes the positions stale.
 */
#include "engine/layout/symbols/TFTextSymbolScanner.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcNames.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/DBError.h"
#include "engine/layout/objects/LayoutObject.h"

namespace Zelto {
namespace {

using SymbolType = TFTextSymbolScanner::SymbolType;

constexpr int64_t kFirstGetFunctionID = 1001;
constexpr int64_t kLastGetFunctionID = 1141;

/// The characters that start a symbol, or end one, when they are doubled.
constexpr std::u16string_view kSymbolCharacters = u"/#:<>@{|}";
constexpr uint32_t kBracketLength = 2;
constexpr uint32_t kFormulaPrefixLength = kLayoutCalculation_SymbolPrefix.size();

// A stored merge field is "<<", this mark, the display type, the length of the key's text, that text and ">>".
constexpr char16_t kStoredFieldMark = 1;
// With a symbol at 0 and the key text "12", position 2 holds the mark, 3 the display type, 4 the
// length 2, 5 and 6 the key text, and 7 and 8 the closer.
constexpr uint32_t kDisplayTypeOffset = 3;
constexpr uint32_t kKeyTextOffset = 5;
constexpr uint32_t kMinKeyTextLength = 2;

// The character behind the opener decides: "<<$total>>" is a variable, and "<<Total>>" a field
// name. A field name is also the fallback, whether or not such a field exists.
SymbolType ClassifyAngleBrackets(char16_t first) {
    if (first == kStoredFieldMark) return SymbolType::kMergeFieldKey;
    if (first == u'$') return SymbolType::kMergeVariable;
    if (first == kLayoutCalculation_SymbolPrefix[kBracketLength]) return SymbolType::kLayoutCalculation;
    return SymbolType::kMergeFieldName;
}

}  // namespace

// The number is written back and compared, so "1001" passes and "01001" does not.
bool IsValidGetFuncOpID(const unistring& text) {
    const int64_t id = text.StringToNum();
    return id >= kFirstGetFunctionID && id <= kLastGetFunctionID && text == unistring::NumToString(id);
}

// mText takes its pointer from mOwnText, so mOwnText must stay declared before it in the class.
TFTextSymbolScanner::TFTextSymbolScanner() : mOwnText(std::make_unique<Text>()), mText(mOwnText.get()) {}

TFTextSymbolScanner::TFTextSymbolScanner(Text& text) : mText(&text) {}

// Defined here because the header only declares Text, and unique_ptr needs the full type to delete
// it.
TFTextSymbolScanner::~TFTextSymbolScanner() = default;

// Finding symbols

void TFTextSymbolScanner::Reset() {
    mScan = mStart = mEnd = 0;
    mFound = false;
}

std::optional<uint32_t> TFTextSymbolScanner::FindSymbolStart(uint32_t from) const {
    const Text& text = *mText;
    for (uint32_t at = from; at < text.size(); ++at) {
        const char16_t character = text[at];
        if (at + 1 == text.size() || text[at + 1] != character) {
            if (character == u'\t') return at;
        } else if (character == u'/' && at > 0 && text[at - 1] == u':') {
            ++at;  // The slashes of a web address
        } else if (kSymbolCharacters.find(character) != kSymbolCharacters.npos) {
            return at;
        }
    }
    return std::nullopt;
}

bool TFTextSymbolScanner::SetCurrent(uint32_t start, uint32_t end, uint32_t next) {
    mStart = start;
    mEnd = end;
    mScan = next;
    return mFound = true;
}

// Takes the first matching closer and steps over other symbols on the way. In "<<a{{b}}>>" the
// symbol runs from 0 to 9 and the next search starts at 1, which is how the inner "{{b}}" is found
// afterwards.
bool TFTextSymbolScanner::FindCloser(uint32_t opener, char16_t closer) {
    for (auto at = FindSymbolStart(opener + kBracketLength); at;) {
        const char16_t character = (*mText)[*at];
        if (character == closer) return SetCurrent(opener, *at + 1, opener + 1);
        // A tab is one character wide. Stepping two from a tab right before ">>" would land on the
        // second bracket and miss the closer. A stored key text of nine characters puts a 9, the
        // code of a tab, into its own symbol.
        at = FindSymbolStart(*at + (character == u'\t' ? 1 : kBracketLength));
    }
    mScan = opener + 1;
    return false;
}

// Clearing mFound first means that a failed search leaves no current symbol behind.
bool TFTextSymbolScanner::GetNextSymbol() {
    mFound = false;
    while (const std::optional<uint32_t> start = FindSymbolStart(mScan)) {
        switch ((*mText)[*start]) {
            case u'<': return FindCloser(*start, u'>');
            case u'{': return FindCloser(*start, u'}');
            case u'\t': return SetCurrent(*start, *start, *start + 1);
            case u'>':
            // A closer without an opener is no symbol; it is skipped and the search goes on.
            case u'}': mScan = *start + kBracketLength; break;
            default: return SetCurrent(*start, *start + 1, *start + kBracketLength);
        }
    }
    return false;
}

bool TFTextSymbolScanner::GetNextSymbolType(SymbolType type) {
    while (GetNextSymbol()) {
        if (GetSymbolType() == type) return true;
    }
    return false;
}

// Reading the current symbol

SymbolType TFTextSymbolScanner::GetSymbolType() const {
    if (!mFound) return SymbolType::kNone;
    switch ((*mText)[mStart]) {
        case u'/': return SymbolType::kDate;
        case u':': return SymbolType::kTime;
        case u'|': return SymbolType::kUserName;
        case u'#': return SymbolType::kPageNumber;
        case u'@': return SymbolType::kRecordNumber;
        case u'<': return ClassifyAngleBrackets((*mText)[mStart + kBracketLength]);
        case u'{': {
            // Braces need a look at the content: a name or id that GetSymbolIDByName does not know
            // makes the symbol kNone, and GetNextSymbolType passes over it.
            unistring name;
            GetMergeVariable(name);
            return GetSymbolIDByName(name) != kNoSymbolID ? SymbolType::kGetFunction : SymbolType::kNone;
        }
        default: return SymbolType::kNone;
    }
}

bool TFTextSymbolScanner::HasContentAfter(uint32_t prefixLength) const {
    return mFound && mEnd + 1 >= mStart + prefixLength + kBracketLength;
}

uint32_t TFTextSymbolScanner::GetCloserPosition() const { return mEnd + 1 - kBracketLength; }

bool TFTextSymbolScanner::GetSymbolText(unistring& symbol) const {
    return mFound && mText->Get(symbol, mStart, mEnd + 1 - mStart).IsOK();
}

bool TFTextSymbolScanner::GetMergeVariable(unistring& content) const {
    const uint32_t start = mStart + kBracketLength;
    return HasContentAfter(kBracketLength) && mText->Get(content, start, GetCloserPosition() - start).IsOK();
}

bool TFTextSymbolScanner::GetLayoutCalculation(Text& formula) const {
    if (GetSymbolType() != SymbolType::kLayoutCalculation || !HasContentAfter(kFormulaPrefixLength)) return false;
    const uint32_t start = mStart + kFormulaPrefixLength;
    return formula.Set(*mText, start, GetCloserPosition() - start).IsOK();
}

// The key text is taken from its offset up to the closer; the stored length is not consulted.
bool TFTextSymbolScanner::GetTokenizedMergeFieldSpec(DBFieldSpec& field) const {
    if (GetSymbolType() != SymbolType::kMergeFieldKey) return false;
    if (!HasContentAfter(kKeyTextOffset + kMinKeyTextLength)) return false;
    const uint32_t start = mStart + kKeyTextOffset;
    unistring digits;
    HBAbstractKey key;
    if (mText->Get(digits, start, GetCloserPosition() - start) || !key.InternalTextToKey(digits)) return false;
    field.Set(key);
    return true;
}

bool TFTextSymbolScanner::GetUnTokenizedMergeFieldSpec(const DBFileUser& file, const HBAbstractKey& defaultTable,
                                                       DBFieldSpec& field) const {
    unistring name;
    if (GetSymbolType() != SymbolType::kMergeFieldName || !GetMergeVariable(name)) return false;
    // A name with "::" carries its own table, so the default table is used for plain names alone.
    return field.Set(file, name, HasTableNamePrefix(name) ? KUnknown : defaultTable).IsOK();
}

bool TFTextSymbolScanner::HasTableNamePrefix(const unistring& name) { return name.contains(u"::"); }

uint32_t TFTextSymbolScanner::GetSymbolIDByName(const unistring& name) {
    // Ids are tried before names, so a symbol that already holds an id resolves to that id.
    if (IsValidGetFuncOpID(name)) return static_cast<uint32_t>(name.StringToNum());
    const uint16_t id = gGetParameterNames.GetCode(name);
    return id >= kFirstGetFunctionID && id <= kLastGetFunctionID ? id : kNoSymbolID;
}

// Rewriting it

bool TFTextSymbolScanner::ReplaceSymbolText(const unistring& replacement) {
    return ReplaceSymbolText(Text(replacement));
}

bool TFTextSymbolScanner::ReplaceSymbolText(const Text& replacement) {
    if (!mFound) return false;
    // Cleared before the edit, so a failed edit leaves no current symbol either.
    mFound = false;
    Text& text = *mText;
    const bool wholeParagraph = (mStart == 0 || text[mStart - 1] == u'\r') && text[mEnd + 1] == u'\r';
    // The end is exclusive. In "a\r<<x>>\rb" the symbol covers 2 to 6; an empty replacement takes
    // 2 up to 8, with the return, and leaves "a\rb" without an empty paragraph.
    const uint32_t end = mEnd + (replacement.empty() && wholeParagraph ? 2 : 1);
    if (text.SetSelection(mStart, end) || text.InputSelection(replacement)) return false;
    // The scan resumes behind the replacement, so symbols inside inserted text are not expanded.
    mScan = mStart + static_cast<uint32_t>(replacement.size());
    return true;
}

// Swaps what lies between prefix and closer and keeps both. For a symbol at 0 with a prefix of 2
// and new content of 4 characters, the closer moves to 6 and 7 and the scan resumes at 7, past the
// content.
template <class Content>
bool TFTextSymbolScanner::ReplaceContent(uint32_t prefixLength, const Content& content) {
    const uint32_t start = mStart + prefixLength;
    mFound = false;
    if (mText->Replace(start, GetCloserPosition(), content)) return false;
    mScan = start + static_cast<uint32_t>(content.size()) + 1;
    return true;
}

bool TFTextSymbolScanner::ReplaceMergeField(const unistring& content) {
    if (!HasContentAfter(kBracketLength)) return false;
    if (!content.empty()) return ReplaceContent(kBracketLength, std::u16string_view(content));
    // Empty content would leave bare brackets, so the whole symbol goes. A paragraph return after
    // it stays, unlike in ReplaceSymbolText.
    mFound = false;
    mScan = mStart;
    return mText->Delete(mStart, mEnd + 1).IsOK();
}

bool TFTextSymbolScanner::SetMergeFieldSpec(const DBFieldSpec& field, DisplayType display) {
    const SymbolType type = GetSymbolType();
    if (type != SymbolType::kMergeFieldName && type != SymbolType::kMergeFieldKey) return false;
    const unistring key = field.GetFieldSpecKey().InternalKeyToText();
    // These three characters fill offsets 2 to 4 of the symbol, so the key text starts at
    // kKeyTextOffset. Changing their number or order means changing the offsets too.
    const char16_t header[] = {kStoredFieldMark, static_cast<char16_t>(display), static_cast<char16_t>(key.size())};
    return ReplaceMergeField(unistring(header, std::size(header)) + key);
}

bool TFTextSymbolScanner::ConvertMergeFieldNameToKey(const DBFileUser& file, const HBAbstractKey& defaultTable) {
    DBFieldSpec field;
    unistring name;
    if (!GetUnTokenizedMergeFieldSpec(file, defaultTable, field) || !GetMergeVariable(name)) return false;
    // The display type records how the field was written: "Orders::Total" gives kWithTable and
    // "Total" gives kFieldOnly, which lets ConvertMergeFieldKeyToName restore the same form.
    return SetMergeFieldSpec(field, HasTableNamePrefix(name) ? DisplayType::kWithTable : DisplayType::kFieldOnly);
}

bool TFTextSymbolScanner::ConvertMergeFieldKeyToName(const DBFileUser& file) {
    if (GetSymbolType() != SymbolType::kMergeFieldKey) return false;
    DBFieldSpec field;
    // An unreadable key is replaced by the text of the missing-field error inside the brackets,
    // and that counts as a successful rewrite.
    if (!GetTokenizedMergeFieldSpec(field)) return ReplaceMergeField(DBError(Error::kFieldMissing).GetErrorString());
    // Read before the rewrite overwrites it. A display type other than kFieldOnly gives the
    // qualified name.
    const bool plain = static_cast<DisplayType>((*mText)[mStart + kDisplayTypeOffset]) == DisplayType::kFieldOnly;
    return ReplaceMergeField(
        field.GetName(file, plain ? DBFieldSpec::NameForm::kPlain : DBFieldSpec::NameForm::kQualified));
}

bool TFTextSymbolScanner::ConvertGetFuncNameToID() {
    unistring name;
    if (GetSymbolType() != SymbolType::kGetFunction || !GetMergeVariable(name)) return false;
    // The type check above has already ruled out kNoSymbolID, so a real id is written.
    return ReplaceMergeField(unistring::NumToString(GetSymbolIDByName(name)));
}

bool TFTextSymbolScanner::ConvertGetFuncIDToName() {
    unistring id;
    if (GetSymbolType() != SymbolType::kGetFunction || !GetMergeVariable(id)) return false;
    const std::u16string_view name = gGetParameterNames.GetName(static_cast<uint16_t>(id.StringToNum()));
    // An id without a name must stop here, since ReplaceMergeField removes the symbol when its
    // content is empty.
    return !name.empty() && ReplaceMergeField(name);
}

bool TFTextSymbolScanner::ConvertLayCalcTextFromDBCalc(int index, const LayoutObject* object) {
    if (GetSymbolType() != SymbolType::kLayoutCalculation || !HasContentAfter(kFormulaPrefixLength)) return false;
    Text formula;
    // The formula getter reports failure as true, and the symbol then keeps its old text.
    if (!object || !object->GetLayoutObjectStore() || object->GetLayoutCalculationFormulaText(index, formula)) {
        return false;
    }
    // An empty formula keeps the prefix and closer, so the symbols still match the object's
    // calculations by position.
    return ReplaceContent(kFormulaPrefixLength, formula);
}

}  // namespace Zelto
