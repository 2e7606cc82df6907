#pragma once

#include "engine/xml/transfer/ObjectTransferObjectListBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of the steps of one script.
class ObjectTransferScriptSteps : public ObjectTransferObjectListBase {
public:
    ObjectTransferScriptSteps() : ObjectTransferObjectListBase(kObjectTransferType_ScriptSteps) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_ObjectList_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
};

}  // namespace Zelto
