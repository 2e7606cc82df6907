#include "basekit/text/unistring.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the older perform-script, go-to and variable forms.

void V1_ScriptStepXML::DeserializePerformScript(Node*) { TransferNotBuilt("DeserializePerformScript"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializePerformScript(Node*) { TransferNotBuilt("SerializePerformScript"); }
void V1_ScriptStepXML::DeserializePerformScriptParameter(Node*) {
    TransferNotBuilt("DeserializePerformScriptParameter");
}
ScriptStepXML::Node* V1_ScriptStepXML::SerializePerformScriptParameter(Node*) {
    TransferNotBuilt("SerializePerformScriptParameter");
}
void V1_ScriptStepXML::DeserializeGoToRecord(Node*) { TransferNotBuilt("DeserializeGoToRecord"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToRecord(Node*) { TransferNotBuilt("SerializeGoToRecord"); }
void V1_ScriptStepXML::DeserializeGoToPortalRow(Node*) { TransferNotBuilt("DeserializeGoToPortalRow"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToPortalRow(Node*) { TransferNotBuilt("SerializeGoToPortalRow"); }
void V1_ScriptStepXML::DeserializeGoToObject(Node*) { TransferNotBuilt("DeserializeGoToObject"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToObject(Node*) { TransferNotBuilt("SerializeGoToObject"); }
void V1_ScriptStepXML::DeserializeSetVariable(Node*) { TransferNotBuilt("DeserializeSetVariable"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeSetVariable(Node*) { TransferNotBuilt("SerializeSetVariable"); }

namespace {

/// The steps whose repetition slot holds no repetition.
bool KeepsNoRepetition(StepId id) {
    return id == StepId::kInstallMenuSet || id == StepId::kSetWebViewer || id == StepId::kRefreshPortal;
}

/// The slot of a repetition asked for as -1.
int16_t RepetitionSlot(StepId id, int16_t index) {
    constexpr int16_t kObjectRepetition = 1;
    constexpr int16_t kMediaObjectRepetition = 4;
    if (index != -1) return index;
    return id == StepId::kAVPlayerPlay ? kMediaObjectRepetition : kObjectRepetition;
}

}  // namespace

ScriptStepXML::Node* V1_ScriptStepXML::SerializeRepetitionCalc_INTERNAL(Node* repetition, int16_t index) {
    if (!mXML || !mStep.HasDataKey()) return nullptr;
    const StepId id = mStep.Id();
    const int16_t slot = RepetitionSlot(id, index);
    if (KeepsNoRepetition(id)) return repetition;
    unistring text;
    // Timer and callback scripts keep a plain calculation where other steps keep a repetition.
    if (id == StepId::kInstallTimerScript || id == StepId::kPerformScriptOnServerWithCallback) {
        mStep.GetCalculationString(mList, text, slot);
    } else {
        mStep.GetRepetitionString(mList, text, slot);
    }
    if (!text.empty()) SerializeCalculation(repetition, DBDataType::kText, slot, unistring(kXMLEngine_Calculation_Tag));
    return repetition;
}

void V1_ScriptStepXML::DeserializeRepetitionCalc_INTERNAL(Node* repetition, int16_t index) {
    if (!repetition || !mStep.IsStepIDValid() ||
        !repetition->name.CaseInsensitiveEqual(kXMLEngine_repetition_Attribute) ||
        !mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, repetition) || KeepsNoRepetition(mStep.Id())) {
        return;
    }
    DeserializeCalculation(repetition, RepetitionSlot(mStep.Id(), index), unistring(kXMLEngine_Calculation_Tag));
}

}  // namespace Zelto
