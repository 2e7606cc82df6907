#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of layouts.
class ObjectTransferLayouts : public ObjectTransferCatalogBase {
public:
    ObjectTransferLayouts() : ObjectTransferCatalogBase(kObjectTransferType_Layouts) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_LayoutCatalog_Tag); }
    /// Whether local CSS is also written in full.
    bool GetFullCSS() const { return mFullCSS; }
    void SetFullCSS(bool full) { mFullCSS = full; }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    void PostCatalogMemberCleanup(DBCatalogMember& member) override;

private:
    bool mFullCSS = false;
};

}  // namespace Zelto
