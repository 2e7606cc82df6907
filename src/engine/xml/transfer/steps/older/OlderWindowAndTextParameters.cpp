#include "basekit/text/DotStringsManager.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the older related-record, URL, selection and window forms.

void V1_ScriptStepXML::DeserializeGoToRelatedRecord(Node*) { TransferNotBuilt("DeserializeGoToRelatedRecord"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToRelatedRecord(Node*) {
    TransferNotBuilt("SerializeGoToRelatedRecord");
}
void V1_ScriptStepXML::DeserializeURL(Node*) { TransferNotBuilt("DeserializeURL"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeURL(Node*) { TransferNotBuilt("SerializeURL"); }
void V1_ScriptStepXML::DeserializeSetSelection(Node*) { TransferNotBuilt("DeserializeSetSelection"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeSetSelection(Node*) { TransferNotBuilt("SerializeSetSelection"); }
void V1_ScriptStepXML::DeserializeWindowOptions(Node*) { TransferNotBuilt("DeserializeWindowOptions"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeWindowOptions(Node*) { TransferNotBuilt("SerializeWindowOptions"); }
void V1_ScriptStepXML::DeserializeNewWindowHeader(Node*) { TransferNotBuilt("DeserializeNewWindowHeader"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeNewWindowHeader(Node*) { TransferNotBuilt("SerializeNewWindowHeader"); }
void V1_ScriptStepXML::DeserializeNewWindowFooter(Node*) { TransferNotBuilt("DeserializeNewWindowFooter"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeNewWindowFooter(Node*) { TransferNotBuilt("SerializeNewWindowFooter"); }

ScriptStepXML::Node* V1_ScriptStepXML::SerializeText(Node* element, bool localize, const unistring& name,
                                                     int16_t index) {
    if (!element || !mXML) return nullptr;
    Node* text = mXML->AddChild(name, {}, element);
    unistring value = mStep.GetTextData(mList, index);
    if (value.empty()) return text;
    if (localize) {
        const auto transfer = MakeOccurrenceTransferObject();
        value = ObjectTransferUtility::GetLocalizedTextIfNeeded(transfer.get(), value, kDotStringsScriptStep,
                                                                kDotStringsText);
    }
    SetAttribute(kXMLEngine_value_Attribute, value, text);
    return text;
}

void V1_ScriptStepXML::DeserializeText(Node* element, const unistring& name, int16_t index) {
    if (!element || !mStep.IsStepIDValid()) return;
    const unistring value = Attribute(kXMLEngine_value_Attribute, mXML->GetNextChildByName(name, element));
    if (!value.empty()) mStep.SetTextData(mList, value, index);
}

}  // namespace Zelto
