#pragma once

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/locale/LocaleType.h"
#include "basekit/text/unistring.h"

#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace Zelto {

// Prefixes of string ids, by what the text names. No prefix occurs inside another, so that an id tells its kind by the
// prefix that it contains.
inline constexpr std::u16string_view kDotStringsBaseTable = u"BaseTable.";
inline constexpr std::u16string_view kDotStringsBaseTableField = u"BaseTableField.";
inline constexpr std::u16string_view kDotStringsTableOccurrence = u"TableOccurrence.";
inline constexpr std::u16string_view kDotStringsTableOccurrenceField = u"TableOccurrenceField.";
inline constexpr std::u16string_view kDotStringsValueList = u"ValueList.";
inline constexpr std::u16string_view kDotStringsLayout = u"Layout.";
inline constexpr std::u16string_view kDotStringsLayoutFolder = u"LayoutFolder.";
inline constexpr std::u16string_view kDotStringsLayoutObject = u"LayoutObject.";
inline constexpr std::u16string_view kDotStringsScript = u"Script.";
inline constexpr std::u16string_view kDotStringsScriptFolder = u"ScriptFolder.";
inline constexpr std::u16string_view kDotStringsScriptStep = u"ScriptStep.";
inline constexpr std::u16string_view kDotStringsCalculation = u"Calculation.";
inline constexpr std::u16string_view kDotStringsDataSource = u"DataSource.";
inline constexpr std::u16string_view kDotStringsExternalDataSource = u"ODBCSource.";
inline constexpr std::u16string_view kDotStringsFile = u"File.";
inline constexpr std::u16string_view kDotStringsBaseDirectory = u"BaseDirectory.";
inline constexpr std::u16string_view kDotStringsCustomMenuSet = u"CustomMenuSet.";
inline constexpr std::u16string_view kDotStringsPrivilegeSet = u"PrivilegeSet.";
inline constexpr std::u16string_view kDotStringsAccount = u"Account.";
inline constexpr std::u16string_view kDotStringsExtPriv = u"ExtendedPrivilege.";
/// Follows a catalog prefix when the text is free text rather than a name.
inline constexpr std::u16string_view kDotStringsText = u"Text.";
/// Stands between a table's name and a field's name, as in a formula.
inline constexpr std::u16string_view kDotStringsDoubleColon = u"::";
/// The extension of the documents that carry string ids, and of the strings files in XML.
inline constexpr std::u16string_view kDotStringsXMLExtension = u".xml";
/// The extension of the strings files in key-and-value notation.
inline constexpr std::u16string_view kDotStringsNotationExtension = u".strings";

/// The texts of a template or an add-on that are to be localised, each under a string id that the document holds in its
/// place. One id has one text; several ids may share a text. Ids are listed in their text order. Not thread-safe.
///
/// A manager may be tied to a strings file, which holds its texts on disk in one of two forms:
///
///     <?xml version="1.0" encoding="UTF-8"?>                     "BaseTable.Orders" = "Orders";
///     <DotStrings>                                               "Text.Hello" = "Say \"hello\"\n";
///         <String id="BaseTable.Orders">Orders</String>
///     </DotStrings>
///
/// The XML form drops the characters that XML cannot carry; the notation keeps every text as it is.
class DotStringsManager {
public:
    using View = std::u16string_view;

    /// The forms of a strings file, as the file names and the writer know them.
    enum class FileForm : uint32_t {
        kXML = 1,       ///< "<code>.xml", UTF-8 with a byte-order mark.
        kNotation = 2,  ///< "<code>.strings": one "id" = "text"; to a line, UTF-8 without a mark.
    };

    /// The longest id, in UTF-16 units, that a strings file may hold and that SetValueToMap makes: a file with a
    /// longer one is refused, and a longer text stays as it is in its document.
    static constexpr size_t kMaxIdLength = 65536;

    DotStringsManager() = default;
    /// A manager for the strings file at `path`, which is neither read nor checked yet.
    explicit DotStringsManager(const UniversalPath& path) : mFilePath(path) {}
    /// A copy has the ids and texts, the path and the last reading's stop; it makes its own search for ids when it
    /// first searches, since the search views the ids of the manager that made it.
    DotStringsManager(const DotStringsManager& other)
        : mTexts(other.mTexts), mFilePath(other.mFilePath), mParseStop(other.mParseStop) {}
    DotStringsManager& operator=(const DotStringsManager& other) {
        if (this != &other) {
            mTexts = other.mTexts;
            mFilePath = other.mFilePath;
            mParseStop = other.mParseStop;
            mKeyIndex.reset();
        }
        return *this;
    }
    /// A move keeps the search, whose ids move with the texts.
    DotStringsManager(DotStringsManager&&) = default;
    DotStringsManager& operator=(DotStringsManager&&) = default;
    ~DotStringsManager() = default;

    /// The name of the strings file of a language in a form: its two-letter code and the form's extension, such as
    /// "de.xml". The system type stands for the system's language; empty for an unknown form.
    static unistring GetLanguageFile(LocaleType type, FileForm form);

    /// One line of the notation: the id and the text, each quoted and escaped, joined by " = " and ended by ";" and a
    /// line feed.
    static unistring FormatNotationLine(View id, View text);

    const UniversalPath& GetFilePath() const { return mFilePath; }
    void SetFilePath(const UniversalPath& path) { mFilePath = path; }

    /// Reads the strings file, in either form and with or without a byte-order mark, and enters its texts: a text of
    /// the file takes the place of the one that the manager held under the same id. kFileNotFound when there is no
    /// such file; kFileDamaged when it is not a strings file, or holds an id longer than kMaxIdLength, and then nothing
    /// is entered.
    Error ParseFile();
    /// Where the last ParseFile that found the file damaged stopped reading it: the line and column, from 1, and the
    /// characters around the place on one line; for an id past kMaxIdLength, its length and the place where it starts.
    /// Line 0 after a reading that did not stop so.
    struct ParseStop {
        size_t line = 0;
        size_t column = 0;
        unistring around;
        size_t idLength = 0;
    };
    const ParseStop& GetParseStop() const { return mParseStop; }
    /// Writes every id with its text into the strings file, replacing what it held; a folder that is missing is not
    /// made. kCommandInvalid for an unknown form or an unset path.
    Error WriteFile(FileForm form) const;

    /// The id of `text` under `prefix`; the same text under the same prefix always gives the same id.
    static unistring DeriveStringID(View prefix, View text);

    /// What a document holds in place of `value`: without a manager, and for a value that is only blanks, the value
    /// itself; else its id under `prefix`. With `add` a new id is entered with the value; without it, an id that the
    /// manager does not hold gives the value itself.
    static unistring SetValueToMap(View prefix, const unistring& value, bool add, DotStringsManager* manager);

    /// Empty when the id is not held.
    unistring GetMapValue(View id) const;
    /// The first id that stands for the text; empty when there is none.
    unistring GetMapKey(View text) const;
    /// All ids that stand for the text, in order.
    std::vector<unistring> GetMapKeys(View text) const;
    /// The first id, in id order, that occurs inside the text; empty when none does.
    unistring ContainsMapKeyInString(View text) const;
    bool HasMapKey(View id) const { return mTexts.contains(unistring(id)); }
    bool HasMapValue(View text) const { return !GetMapKey(text).empty(); }

    /// Gives the id a text, entering the id when it is new. False, storing nothing, for the empty id.
    bool UpdateMapValue(View id, const unistring& text);
    /// False when it was not held.
    bool RemoveMapKey(View id);

    /// Every id with its text.
    const std::map<unistring, unistring>& GetEntries() const { return mTexts; }
    bool IsEmpty() const { return mTexts.empty(); }

private:
    class KeyIndex;

    std::map<unistring, unistring> mTexts;
    UniversalPath mFilePath;
    ParseStop mParseStop;
    /// Finds the ids inside a text, made on the first search after the ids changed; it views the ids of `mTexts`.
    mutable std::shared_ptr<const KeyIndex> mKeyIndex;
};

using DotStringsManagerPtr = std::shared_ptr<DotStringsManager>;

}  // namespace Zelto
