// The JSON options of Save as XML.

#include "datacore/calc/DBDataType.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto {

namespace {

// Carries one calculation of a step between its slot and a JSONOptions element inside a SaXML
// element; writing and reading share the slot and the inner name, so neither can change on one
// side alone.
constexpr std::u16string_view kSaXML = u"SaXML";
constexpr std::u16string_view kJSONOptions = u"JSONOptions";

}  // namespace

TF_XML_Result* XMLScriptStep::GenerateSaXMLJSONOptions(TF_XML_Result* step) {
    TF_XML_Result* options = AppendElement(step, kSaXML);
    CreateCalcNode(options, StepSlot::SaveAsXML::kJSONOptions, kJSONOptions, false);
    // Appended and returned even if no calculation was written into it.
    return options;
}

void XMLIScriptStep::GetSaXMLJSONOptions(const TF_XML_Result* element) {
    for (const TF_XML_Result* child = mStepResults->GetFirstChild(element); child;
         child = mStepResults->GetNextPeer(child)) {
        if (IsNamed(child, kJSONOptions)) {
            // The calculation is read from the first child of JSONOptions, as text.
            GetStepCalc(mStepResults->GetFirstChild(child), StepSlot::SaveAsXML::kJSONOptions, DBDataType::kText);
        }
    }
}

}  // namespace Zelto
