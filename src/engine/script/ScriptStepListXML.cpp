#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStepList.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/steps/ScriptStepXML.h"

namespace Zelto {
namespace {

ObjectTransferXMLVersion DocumentVersion(const TF_XML_Results& xml) {
    return ObjectTransferXMLVersion(ObjectTransferUtility::GetVersion(xml));
}

/// Reads the step at `index` from the element with a serialiser of the document's version.
void ReadStep(ScriptStepList& list, int index, const RefCountedObjPtr<TF_XML_Results>& xml, TF_XML_Result* element,
              IObjectTransfer* transfer) {
    const auto serializer = ScriptStepXML::CREATE(list.GetStepPtr(index), &list, DocumentVersion(*xml), xml, element,
                                                  list.GetStringsManager());
    if (!serializer) return;
    serializer->SetTransferObject(transfer);
    serializer->DeserializeScriptStep();
    serializer->SetTransferObject(nullptr);
}

}  // namespace

TF_XML_Result* ScriptStepList::SerializeToXML(int index, const RefCountedObjPtr<TF_XML_Results>& xml,
                                              TF_XML_Result* parent) {
    if (!xml || !IsValidIndex(index)) return nullptr;
    const auto serializer =
        ScriptStepXML::CREATE(GetStepPtr(index), this, DocumentVersion(*xml), xml, parent, mStrings);
    return serializer ? serializer->SerializeScriptStep(static_cast<uint16_t>(index)) : nullptr;
}

int16_t ScriptStepList::DeserializeFromXML(const RefCountedObjPtr<TF_XML_Results>& xml, TF_XML_Result* element,
                                           IObjectTransfer* transfer) {
    if (!xml || !ScriptStepXML::IsStepElement(element)) return -1;
    const int16_t index = Add(ScriptStepXML::GetListedStepID(*xml, element), false);
    if (index >= 0) ReadStep(*this, index, xml, element, transfer);
    return index;
}

bool ScriptStepList::ReplaceFromXML(int index, const RefCountedObjPtr<TF_XML_Results>& xml, TF_XML_Result* element,
                                    IObjectTransfer* transfer) {
    if (!xml || !ScriptStepXML::IsStepElement(element) || !IsValidIndex(index)) return false;
    Replace(index, ScriptStepXML::GetListedStepID(*xml, element));
    ReadStep(*this, index, xml, element, transfer);
    return true;
}

}  // namespace Zelto
