#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of the library of stored binary data.
class ObjectTransferLibrary : public ObjectTransferCatalogBase {
public:
    ObjectTransferLibrary() : ObjectTransferCatalogBase(kObjectTransferType_Library) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_LibraryCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
};

}  // namespace Zelto
