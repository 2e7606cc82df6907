#pragma once

// What the stored forms of the profiles share. Each reader leaves its target alone when there is nothing to read.

#include "basekit/stream/ReadFields.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/impexp/spec/TFTranslationProfile.h"

namespace Zelto {

class DBCatalogItemList;
class ScriptStep;

namespace ProfileStorage {

using Results = RefCountedObjPtr<TF_XML_Results>;
using View = std::u16string_view;

/// An empty attribute counts as missing.
bool ReadAttribute(const Results& results, const TF_XML_Result* node, View name, unistring& value);
template <std::integral Number>
bool ReadAttribute(const Results& results, const TF_XML_Result* node, View name, Number& number) {
    unistring text;
    if (!ReadAttribute(results, node, name, text)) return false;
    number = std::is_same_v<Number, bool> ? text == u"True" : static_cast<Number>(text.StringToNum());
    return true;
}

bool ReadChildText(const Results& results, const TF_XML_Result* node, View name, unistring& text);

/// The element "Calculation" inside `holder`, which may be null, as it is stored: one that does not parse here
/// becomes a comment, which loses nothing, and one that no file could keep as written is added to `unkept` as well.
void ReadCalculation(const Results& results, const TF_XML_Result* holder, const DBCatalogItemList& items,
                     unistring& calculation, std::vector<TFTranslationProfile::UnkeptFormula>& unkept);
/// Adds the holder and its calculation, unless that is empty.
void WriteCalculation(const Results& results, TF_XML_Result* node, View holderName, const unistring& calculation);

/// An empty calculation clears the slot.
void StoreCalculation(DBCatalogItemList& items, ScriptStep& step, int16_t slot, const unistring& calculation);

}  // namespace ProfileStorage
}  // namespace Zelto
