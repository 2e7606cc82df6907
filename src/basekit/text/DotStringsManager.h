#pragma once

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
/// The extension of the documents that carry string ids.
inline constexpr std::u16string_view kDotStringsXMLExtension = u".xml";

/// The texts of a template or an add-on that are to be localised, each under a string id that the document holds in its
/// place. One id has one text; several ids may share a text. Ids are listed in their text order. Not thread-safe.
class DotStringsManager {
public:
    using View = std::u16string_view;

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
    bool RemoveMapKey(View id) { return mTexts.erase(unistring(id)) > 0; }

    /// Every id with its text.
    const std::map<unistring, unistring>& GetEntries() const { return mTexts; }
    bool IsEmpty() const { return mTexts.empty(); }

private:
    std::map<unistring, unistring> mTexts;
};

using DotStringsManagerPtr = std::shared_ptr<DotStringsManager>;

}  // namespace Zelto
