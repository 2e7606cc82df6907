/*
 * Runs a TFTextSymbolScanner over a text once for each kind of symbol and rewrites the matches in
 * place. The results of the single conversions are ignored, so one symbol that fails does not stop
 * the rest. GetExpandedText chains three of the passes to turn an object's stored text into its
 * readable form.
 */
#include "engine/layout/symbols/TFTextSymbolAlgorithm.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBCursor.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/layout/symbols/TFTextSymbolScanner.h"

namespace Zelto {

using SymbolType = TFTextSymbolScanner::SymbolType;

void TFTextSymbolAlgorithm::ConvertMergeFieldNamesToKeys(const DBFileUser& file, const HBAbstractKey& defaultTable,
                                                         Text& text) {
    TFTextSymbolScanner scanner(text);
    // Each rewrite moves the scan behind the new text, so the loop goes forward and does not meet
    // its own output again.
    while (scanner.GetNextSymbolType(SymbolType::kMergeFieldName)) {
        scanner.ConvertMergeFieldNameToKey(file, defaultTable);
    }
}

void TFTextSymbolAlgorithm::ConvertMergeFieldKeysToNames(const DBFileUser& file, Text& text) {
    TFTextSymbolScanner scanner(text);
    while (scanner.GetNextSymbolType(SymbolType::kMergeFieldKey)) scanner.ConvertMergeFieldKeyToName(file);
}

void TFTextSymbolAlgorithm::ConvertGetFuncNamesToIDs(Text& text) {
    TFTextSymbolScanner scanner(text);
    while (scanner.GetNextSymbolType(SymbolType::kGetFunction)) scanner.ConvertGetFuncNameToID();
}

void TFTextSymbolAlgorithm::ConvertGetFuncIDsToNames(Text& text) {
    TFTextSymbolScanner scanner(text);
    while (scanner.GetNextSymbolType(SymbolType::kGetFunction)) scanner.ConvertGetFuncIDToName();
}

void TFTextSymbolAlgorithm::ConvertLayCalcsTextToTextFromDBCalcs(Text& text, const LayoutObject* object) {
    if (!object) return;
    const auto* flags = object->As<ITextFlags>();
    // An object that has text flags but not this one keeps its formulas as they are; an object
    // without the ITextFlags interface is still converted.
    if (flags && !flags->HasTextFlag(ITextFlags::kTextFlagLayoutCalculationsStored)) return;
    TFTextSymbolScanner scanner(text);
    // The index counts the layout calculations found, converted or not, so a failure does not
    // shift the formulas of those that follow.
    for (int index = 0; scanner.GetNextSymbolType(SymbolType::kLayoutCalculation); ++index) {
        scanner.ConvertLayCalcTextFromDBCalc(index, object);
    }
}

void TFTextSymbolAlgorithm::ConvertMergeFieldKeysToData(const DBCursor& cursor, Text& text) {
    TFTextSymbolScanner scanner(text);
    DBData value;
    for (DBFieldSpec field; scanner.GetNextSymbolType(SymbolType::kMergeFieldKey);) {
        // A field that cannot be read or has no data leaves its symbol in the text. An empty value
        // counts as data and removes the symbol.
        if (scanner.GetTokenizedMergeFieldSpec(field) && cursor.GetData(value, field).IsOK()) {
            scanner.ReplaceSymbolText(value.GetAsUnistring());
        }
    }
}

bool GetExpandedText(DBData& text, const LayoutObject& object) {
    const auto* flags = object.As<ITextFlags>();
    const auto* data = object.As<IExtendedData>();
    // Both interfaces are needed; without them `text` is not touched.
    if (!flags || !data) return false;
    data->LoadData(text);
    const LayoutObjectStore* store = object.GetLayoutObjectStore();
    // Without a store or the symbol flag the loaded text is returned unchanged, and the result is
    // still true.
    if (store && flags->HasTextFlag(ITextFlags::kTextFlagHasSymbols)) {
        Text& characters = text.GetWritableText();
        TFTextSymbolAlgorithm::ConvertMergeFieldKeysToNames(store->GetFileUser(), characters);
        TFTextSymbolAlgorithm::ConvertGetFuncIDsToNames(characters);
        // The formulas come last, so the two passes above do not run over the formula text written
        // here.
        TFTextSymbolAlgorithm::ConvertLayCalcsTextToTextFromDBCalcs(characters, &object);
    }
    return true;
}

}  // namespace Zelto
