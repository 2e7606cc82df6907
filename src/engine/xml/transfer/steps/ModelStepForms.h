#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "basekit/text/unistring.h"
#include "datacore/calc/DBDataType.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/StepParameterTable.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

/// The label (table 129) of one stored value of a list.
struct StepValueLabel {
    int32_t value;
    int64_t label;
};

/// One option of a family whose items each travel in a "Parameter" of their own type.
struct V2_ScriptStepXML::ModelItem {
    enum Form : uint8_t { kCalculation, kList };

    std::u16string_view type;
    Form form;
    int16_t slot;
    /// Set when the item is read; 0 for none.
    uint32_t flag = 0;
    DBDataType dataType = DBDataType::kText;
    /// The labels of a list's values; a value without one gets an empty name.
    std::span<const StepValueLabel> labels = {};
};

namespace StepForms {

/// The label of the value, or empty text when the list has none for it.
unistring LabelOf(std::span<const StepValueLabel> labels, int32_t value);

/// The types of "Parameter" that the reader of a family of the model, dialog, PDF, spreadsheet and plug-in steps takes;
/// none for a kind that is no such family, or whose reader takes types it cannot list.
std::optional<std::vector<std::u16string_view>> FamilyTypesRead(StepParameterKind kind);

/// Whether a list's value read is the 0 written for a step that holds none, where 0 names no value of the list; such
/// a step is left holding none, which it runs with the list's first choice.
bool IsNoChoice(std::span<const StepValueLabel> labels, int32_t value);

/// The number in the "value" of the first "List" child of `parameter`; 0 when there is none.
int32_t ListValueOf(const TF_XML_Results& xml, const TF_XML_Result* parameter);

/// Calls `act(parameter, type)` for each "Parameter" among the children of `element`, from its first "Parameter" on;
/// other elements are skipped.
template <class Act>
void ForEachParameter(const TF_XML_Results& xml, const TF_XML_Result* element, Act act) {
    if (!element) return;
    for (TF_XML_Result* node = xml.GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
        act(node, xml.GetAttribute(kXMLEngine_type_Attribute, node));
    }
}

}  // namespace StepForms
}  // namespace Zelto
