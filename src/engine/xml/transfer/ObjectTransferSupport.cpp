#include "engine/xml/transfer/ObjectTransferSupport.h"

#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

std::optional<uint32_t> GetTransferProcessingMode(const IObjectTransfer* transfer) {
    const DynTempXML_ProcessingInfo* info = transfer ? transfer->GetProcessingInfo() : nullptr;
    if (!info) return std::nullopt;
    return info->processingMode;
}

void SetReferenceAttributes(TF_XML_Results& xml, TF_XML_Result* element, const unistring& uuid, const unistring& name,
                            const unistring& id) {
    xml.SetAttribute(kXMLEngine_UUID_Tag, uuid, element);
    xml.SetAttribute(kXMLEngine_name_Attribute, name, element);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, element);
}

unistring UUIDToTransferText(const UUniqueID& uuid) { return uuid.IsNull() ? unistring() : uuid.ConvertToHex(true); }

}  // namespace Zelto
