#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/menus/CustomMenuItemList.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/steps/ScriptStepXML.h"

namespace Zelto {
namespace {

ObjectTransferXMLVersion DocumentVersion(const TF_XML_Results& xml) {
    return ObjectTransferXMLVersion(ObjectTransferUtility::GetVersion(xml));
}

}  // namespace

TF_XML_Result* CustomMenuItemList::GetScriptStepNode(int index, const RefCountedObjPtr<TF_XML_Results>& xml,
                                                     TF_XML_Result* parent) {
    CustomMenuItem* item = GetItemPtr(index);
    if (!item || !xml) return nullptr;
    const auto serializer = ScriptStepXML::CREATE(&item->GetStep(), this, DocumentVersion(*xml), xml, parent);
    return serializer ? serializer->SerializeScriptStep(0) : nullptr;
}

void CustomMenuItemList::DeserializeScriptStep(int index, const RefCountedObjPtr<TF_XML_Results>& xml,
                                               TF_XML_Result* action, IObjectTransfer* transfer) {
    CustomMenuItem* item = GetItemPtr(index);
    if (!item || !xml) return;
    const auto serializer = ScriptStepXML::CREATE(&item->GetStep(), this, DocumentVersion(*xml), xml, action);
    if (!serializer) return;
    serializer->SetTransferObject(transfer);
    serializer->DeserializeScriptStep();
}

}  // namespace Zelto
