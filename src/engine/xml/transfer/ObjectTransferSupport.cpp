#include "engine/xml/transfer/ObjectTransferSupport.h"

#include "datacore/catalog/IObjectTransfer.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"

namespace Zelto {

std::optional<uint32_t> GetTransferProcessingMode(const IObjectTransfer* transfer) {
    const DynTempXML_ProcessingInfo* info = transfer ? transfer->GetProcessingInfo() : nullptr;
    if (!info) return std::nullopt;
    return info->processingMode;
}

unistring UUIDToTransferText(const UUniqueID& uuid) { return uuid.IsNull() ? unistring() : uuid.ConvertToHex(true); }

}  // namespace Zelto
