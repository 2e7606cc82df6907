#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of the persistent data store.
class ObjectTransferPersistentDatas : public ObjectTransferCatalogBase {
public:
    ObjectTransferPersistentDatas() : ObjectTransferCatalogBase(kObjectTransferType_PersistentDatas) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_PStoreCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
};

}  // namespace Zelto
