#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of fields.
class ObjectTransferFields : public ObjectTransferCatalogBase {
public:
    ObjectTransferFields() : ObjectTransferCatalogBase(kObjectTransferType_FieldsOwn) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_FieldCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    void Replay_NoteContext(const HBAbstractKey& first, const HBAbstractKey& second, uint64_t value) override;
    void Replay_NoteStringData(const unistring& text) override;
    void Replay_FinalizeContext() override;
    void Replay_ClearList() override;
    void Replay_ProcessList() override;
};

}  // namespace Zelto
