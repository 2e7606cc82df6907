#pragma once

namespace Zelto {

class DBCursor;
class DBData;
class DBFileUser;
class HBAbstractKey;
class LayoutObject;
class Text;

/// Converts every symbol of one kind in the text of a layout; see TFTextSymbolScanner. What cannot be converted stays.
class TFTextSymbolAlgorithm {
public:
    static void ConvertMergeFieldNamesToKeys(const DBFileUser& file, const HBAbstractKey& defaultTable, Text& text);
    static void ConvertMergeFieldKeysToNames(const DBFileUser& file, Text& text);
    static void ConvertGetFuncNamesToIDs(Text& text);
    static void ConvertGetFuncIDsToNames(Text& text);
    /// Brings the formulas in the symbols up to date with those that the object stores.
    static void ConvertLayCalcsTextToTextFromDBCalcs(Text& text, const LayoutObject* object);
    /// Replaces each merge field by its value in the cursor's record.
    static void ConvertMergeFieldKeysToData(const DBCursor& cursor, Text& text);
};

/// The object's text as the user wrote it, with names. False for an object without a text.
bool GetExpandedText(DBData& text, const LayoutObject& object);

}  // namespace Zelto
