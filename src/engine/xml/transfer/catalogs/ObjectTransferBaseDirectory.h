#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of base directories.
class ObjectTransferBaseDirectory : public ObjectTransferCatalogBase {
public:
    ObjectTransferBaseDirectory() : ObjectTransferCatalogBase(kObjectTransferType_BaseDirectories) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_BaseDirectoryCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
};

}  // namespace Zelto
