/*
 * Reads and writes the pieces of XML that the profiles share, and puts calculations into script
 * steps. ReadCalculation builds on ReadChildText, and WriteCalculation makes the nesting it
 * expects: a holder with a "Calculation" element inside. An empty calculation gets no XML at all,
 * while StoreCalculation turns it into a cleared slot.
 */
#include "engine/impexp/spec/ProfileStorage.h"

#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/script/ScriptStep.h"

namespace Zelto::ProfileStorage {

bool ReadAttribute(const Results& results, const TF_XML_Result* node, View name, unistring& value) {
    return XMLGetNodeAttribute(results, node, name, value, false);
}

// Tells whether the element is there, not whether it has text: an empty element gives true as
// well.
bool ReadChildText(const Results& results, const TF_XML_Result* node, View name, unistring& text) {
    const TF_XML_Result* child = results->GetNextChildByName(name, node);
    if (child) text = results->GetNodeValueWithoutCDATAIfPresent(child);
    return child != nullptr;
}

void ReadCalculation(const Results& results, const TF_XML_Result* holder, const DBCatalogItemList& items,
                     unistring& calculation, std::vector<TFTranslationProfile::UnkeptFormula>& unkept) {
    if (!ReadChildText(results, holder, u"Calculation", calculation)) return;
    unistring asWritten;
    if (Error why = XMLReadDocumentCalc(calculation, items.GetFileUser().GetTableAliasCatalog(), KUnknown, nullptr,
                                        false, asWritten)) {
        // The caller still gets `calculation`; this adds the formula as it was written and the
        // reason.
        unkept.push_back({std::move(asWritten), std::move(why)});
    }
}

void WriteCalculation(const Results& results, TF_XML_Result* node, View holderName, const unistring& calculation) {
    if (calculation.empty()) return;
    TF_XML_Result* holder = results->AppendChild(holderName, {}, node);
    // CDATA lets a formula hold < and & unescaped; ReadChildText takes the wrapper off again.
    results->SetValueAsCDATA(results->AppendChild(u"Calculation", {}, holder), calculation);
}

void StoreCalculation(DBCatalogItemList& items, ScriptStep& step, int16_t slot, const unistring& calculation) {
    if (calculation.empty()) {
        step.ClearCalculation(items, slot);
    } else {
        static_cast<void>(step.SetCalculation(items, KUnknown, Text(calculation), DBDataType::kText, slot));
    }
}

}  // namespace Zelto::ProfileStorage
