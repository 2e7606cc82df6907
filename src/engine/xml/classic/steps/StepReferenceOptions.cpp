#include "engine/xml/classic/steps/StepReferenceOptions.h"

#include "engine/xml/classic/steps/OptionNotBuilt.h"

namespace Zelto {

// TODO(xml/classic/steps): build GenerateStepCustomDialogInputFields.
TF_XML_Result* StepReferenceOptions::GenerateStepCustomDialogInputFields(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GenerateStepCustomDialogInputFields");
}

// TODO(xml/classic/steps): build GenerateStepField.
TF_XML_Result* StepReferenceOptions::GenerateStepField(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GenerateStepField");
}

// TODO(xml/classic/steps): build GenerateStepLayout.
TF_XML_Result* StepReferenceOptions::GenerateStepLayout(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GenerateStepLayout");
}

// TODO(xml/classic/steps): build GenerateStepScript.
TF_XML_Result* StepReferenceOptions::GenerateStepScript(XMLScriptStep&, TF_XML_Result*, bool) {
    AbortOptionNotBuilt("StepReferenceOptions::GenerateStepScript");
}

// TODO(xml/classic/steps): build GenerateField.
TF_XML_Result* StepReferenceOptions::GenerateField(XMLScriptStep&, TF_XML_Result*, const DBFieldSpec&, bool, int16_t) {
    AbortOptionNotBuilt("StepReferenceOptions::GenerateField");
}

// TODO(xml/classic/steps): build GenerateStepScripts.
TF_XML_Result* StepReferenceOptions::GenerateStepScripts(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GenerateStepScripts");
}

// TODO(xml/classic/steps): build GenerateStepCallBackScript.
TF_XML_Result* StepReferenceOptions::GenerateStepCallBackScript(XMLScriptStep&, TF_XML_Result*, int16_t, bool) {
    AbortOptionNotBuilt("StepReferenceOptions::GenerateStepCallBackScript");
}

// TODO(xml/classic/steps): build GenerateStepPrivileges.
TF_XML_Result* StepReferenceOptions::GenerateStepPrivileges(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GenerateStepPrivileges");
}

// TODO(xml/classic/steps): build GenerateStepMenuSet.
TF_XML_Result* StepReferenceOptions::GenerateStepMenuSet(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GenerateStepMenuSet");
}

// TODO(xml/classic/steps): build GenerateStepRequest.
TF_XML_Result* StepReferenceOptions::GenerateStepRequest(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GenerateStepRequest");
}

// TODO(xml/classic/steps): build GenerateStepSort.
TF_XML_Result* StepReferenceOptions::GenerateStepSort(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GenerateStepSort");
}

// TODO(xml/classic/steps): build GetField.
bool StepReferenceOptions::GetField(XMLIScriptStep&, const TF_XML_Result*, DBFieldSpec&, const HBSerialKey<>*, bool) {
    AbortOptionNotBuilt("StepReferenceOptions::GetField");
}

// TODO(xml/classic/steps): build GetStepLayout.
void StepReferenceOptions::GetStepLayout(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GetStepLayout");
}

// TODO(xml/classic/steps): build GetStepScript.
void StepReferenceOptions::GetStepScript(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GetStepScript");
}

// TODO(xml/classic/steps): build GetStepScripts.
void StepReferenceOptions::GetStepScripts(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GetStepScripts");
}

// TODO(xml/classic/steps): build GetStepCallBackScript.
void StepReferenceOptions::GetStepCallBackScript(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GetStepCallBackScript");
}

// TODO(xml/classic/steps): build GetStepRequest.
void StepReferenceOptions::GetStepRequest(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GetStepRequest");
}

// TODO(xml/classic/steps): build GetStepSort.
void StepReferenceOptions::GetStepSort(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GetStepSort");
}

// TODO(xml/classic/steps): build GetStepPrivileges.
void StepReferenceOptions::GetStepPrivileges(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GetStepPrivileges");
}

// TODO(xml/classic/steps): build GetStepCustomMenuSet.
void StepReferenceOptions::GetStepCustomMenuSet(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GetStepCustomMenuSet");
}

// TODO(xml/classic/steps): build GetStepCustomDialogInputFields.
void StepReferenceOptions::GetStepCustomDialogInputFields(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("StepReferenceOptions::GetStepCustomDialogInputFields");
}

// TODO(xml/classic/steps): build GetSortEntryFieldSpec.
bool StepReferenceOptions::GetSortEntryFieldSpec(XMLIScriptStep&, const TF_XML_Result*, DBFieldSpec&) {
    AbortOptionNotBuilt("StepReferenceOptions::GetSortEntryFieldSpec");
}

// TODO(xml/classic/steps): build GetSortEntryValueListKey.
bool StepReferenceOptions::GetSortEntryValueListKey(XMLIScriptStep&, const TF_XML_Result*, HBAbstractKey&) {
    AbortOptionNotBuilt("StepReferenceOptions::GetSortEntryValueListKey");
}

}  // namespace Zelto
