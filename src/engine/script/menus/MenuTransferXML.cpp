/*
 * Writes flags in the wording of the transfer XML and reads flags and formulas back. Writing and
 * reading use the same constant for true, so a flag survives the round trip. A formula is taken
 * from its element and converted in place, and an error in that goes to the transfer, not to the
 * caller.
 */
#include "engine/script/menus/MenuTransferXML.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransfer_Calculation.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto::MenuTransferXML {

std::u16string_view TrueFalse(bool value) { return value ? kXMLEngine_True_Value : kXMLEngine_False_Value; }

bool IsExactlyTrue(const TF_XML_Results& xml, std::u16string_view name, const TF_XML_Result* element) {
    // The comparison is case-sensitive, so "true" or "1" counts as false.
    return xml.GetAttribute(name, element).view() == kXMLEngine_True_Value;
}

unistring ReadFormula(const TF_XML_Results& xml, const TF_XML_Result* element, const DBFileUser& file,
                      IObjectTransfer* transfer) {
    const TF_XML_Result* calculation = xml.GetNextChildByName(kXMLEngine_Calculation_Tag, element);
    if (!calculation) return {};
    const TF_XML_Result* text = xml.GetNextChildByName(kXMLEngine_Text_Tag, calculation);
    unistring formula = xml.GetNodeValueWithoutCDATAIfPresent(text ? text : calculation);
    // The menu's own reading notes nothing for a later attempt, so the transfer hears only of a formula that no
    // file could keep.
    const Error error = ObjectTransfer_Calculation::DeserializeFromXML(formula, file.GetTableAliasCatalog(), KUnknown,
                                                                       true, false, nullptr, nullptr);
    // Called on success as well as on failure; the formula is returned either way.
    ObjectTransferUtility::NoteCommentedOutCalculation(transfer, xml, calculation, error);
    return formula;
}

}  // namespace Zelto::MenuTransferXML
