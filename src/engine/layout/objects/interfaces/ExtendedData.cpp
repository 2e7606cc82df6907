/*
 * Loads and saves an object's value as the KValue record below its data node, and builds a quoted,
 * readable form of it. Without a node, loading gives an empty text and saving does nothing.
 */
#include "engine/layout/objects/interfaces/ExtendedData.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/symbols/TFTextSymbolAlgorithm.h"

namespace Zelto {

void ExtendedData::LoadData(DBData& data) const {
    data.Clear(DBDataType::kText);
    const HBPosition node = mOwner.GetDataNode();
    // A true result from Load means failure, so whatever it left behind is cleared again.
    if (node && data.Load(mOwner.GetLayoutObjectStore()->GetFileUser(), node, KValue)) data.Clear(DBDataType::kText);
}

void ExtendedData::SaveData(const DBData& data) {
    if (HBPosition node = mOwner.GetDataNode()) data.Save(node, mOwner.GetLayoutObjectStore()->GetFileUser(), KValue);
}

unistring ExtendedData::GetQuotedText(bool hasSymbols) const {
    DBData data;
    // The qualified call reads the stored record even if a derived class overrides LoadData. The
    // conversions below change only this local copy.
    ExtendedData::LoadData(data);
    if (data.IsEmpty()) return {};
    Text& text = data.GetWritableText();
    if (hasSymbols) {
        TFTextSymbolAlgorithm::ConvertMergeFieldKeysToNames(mOwner.GetLayoutObjectStore()->GetFileUser(), text);
        TFTextSymbolAlgorithm::ConvertGetFuncIDsToNames(text);
        TFTextSymbolAlgorithm::ConvertLayCalcsTextToTextFromDBCalcs(text, &mOwner);
    }
    return u'"' + text.GetString() + u'"';
}

}  // namespace Zelto
