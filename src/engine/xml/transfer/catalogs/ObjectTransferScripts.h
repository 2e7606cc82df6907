#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of scripts.
class ObjectTransferScripts : public ObjectTransferCatalogBase {
public:
    ObjectTransferScripts() : ObjectTransferCatalogBase(kObjectTransferType_Scripts) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_ScriptCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
};

}  // namespace Zelto
