#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "basekit/text/unistring.h"

namespace Zelto {

class DBFieldSpec;
class DBFileUser;
class HBAbstractKey;
class LayoutObject;
class Text;

inline constexpr char16_t kLayoutCalculation_SymbolPrefixChars[] = u"<<\u0192:";
inline constexpr std::u16string_view kLayoutCalculation_SymbolPrefix = kLayoutCalculation_SymbolPrefixChars;
inline constexpr std::u16string_view kLayout_SymbolSuffix = u">>";

/// Whether the text is the id of a Get function, from 1001 to 1141, written plainly.
bool IsValidGetFuncOpID(const unistring& text);

/// Finds the symbols in the text of a layout, which stand for values when it is drawn, and rewrites them one by one.
/// Layouts store fields and Get functions by key and id; users and XML documents see their names.
///
/// The operations on the current symbol answer false when there is none, or when it is of another type. After a
/// rewrite there is no current symbol, and the scan goes on behind what was written.
class TFTextSymbolScanner {
public:
    enum class SymbolType : uint8_t {
        kNone = 0,                ///< Also a tab, and braces around anything but a Get function.
        kDate = 1,                ///< Two slashes
        kTime = 2,                ///< ::
        kUserName = 3,            ///< ||
        kPageNumber = 4,          ///< ##
        kRecordNumber = 5,        ///< @@
        kGetFunction = 6,         ///< {{name}} or {{id}}
        kMergeFieldName = 7,      ///< <<Occurrence::Field>>
        kMergeFieldKey = 8,       ///< The stored form of that
        kMergeVariable = 9,       ///< <<$name>>
        kLayoutCalculation = 10,  ///< The n-th of these stands for the object's calculation n.
    };
    /// How a merge field was named.
    enum class DisplayType : char16_t { kFieldOnly = 1, kWithTable = 2 };

    static constexpr uint32_t kNoSymbolID = 0xFFFFFFFF;

    /// Scans an empty text of its own.
    TFTextSymbolScanner();
    /// The text must outlive the scanner.
    explicit TFTextSymbolScanner(Text& text);
    ~TFTextSymbolScanner();

    Text& GetText() const { return *mText; }
    void Reset();
    /// An opener that is never closed ends the scan. Symbols inside a bracketed one are found after it.
    bool GetNextSymbol();
    bool GetNextSymbolType(SymbolType type);

    SymbolType GetSymbolType() const;
    /// The positions of the current symbol's first and last character.
    uint32_t GetSymbolStart() const { return mStart; }
    uint32_t GetSymbolEnd() const { return mEnd; }
    bool GetSymbolText(unistring& symbol) const;
    /// What stands between the brackets of any bracketed symbol; for a variable, with its "$".
    bool GetMergeVariable(unistring& content) const;
    bool GetLayoutCalculation(Text& formula) const;
    bool GetTokenizedMergeFieldSpec(DBFieldSpec& field) const;
    bool GetUnTokenizedMergeFieldSpec(const DBFileUser& file, const HBAbstractKey& defaultTable,
                                      DBFieldSpec& field) const;

    /// Removing a symbol that is a whole paragraph removes the paragraph.
    bool ReplaceSymbolText(const unistring& replacement);
    bool ReplaceSymbolText(const Text& replacement);
    /// Replaces what stands between the brackets. An empty content removes them too.
    bool ReplaceMergeField(const unistring& content);
    /// Makes a merge field the stored form of `field`.
    bool SetMergeFieldSpec(const DBFieldSpec& field, DisplayType display);

    /// A name that does not resolve stays as it is.
    bool ConvertMergeFieldNameToKey(const DBFileUser& file, const HBAbstractKey& defaultTable);
    bool ConvertMergeFieldKeyToName(const DBFileUser& file);
    bool ConvertGetFuncNameToID();
    bool ConvertGetFuncIDToName();
    /// Writes the present text of the object's calculation `index` into the symbol.
    bool ConvertLayCalcTextFromDBCalc(int index, const LayoutObject* object);

    static bool HasTableNamePrefix(const unistring& name);
    /// The id of a Get function from its name or its id; else kNoSymbolID.
    static uint32_t GetSymbolIDByName(const unistring& name);

private:
    std::optional<uint32_t> FindSymbolStart(uint32_t from) const;
    bool FindCloser(uint32_t opener, char16_t closer);
    bool SetCurrent(uint32_t start, uint32_t end, uint32_t next);
    /// Whether the current symbol is long enough for that prefix and a closer.
    bool HasContentAfter(uint32_t prefixLength) const;
    uint32_t GetCloserPosition() const;
    template <class Content>
    bool ReplaceContent(uint32_t prefixLength, const Content& content);

    std::unique_ptr<Text> mOwnText;
    Text* mText;
    uint32_t mScan = 0;
    uint32_t mStart = 0;
    uint32_t mEnd = 0;
    bool mFound = false;
};

}  // namespace Zelto
