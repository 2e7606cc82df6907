#include "engine/addon/IXMLPackageCreator.h"

#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"

namespace Zelto {

bool IXMLPackageCreator::SkipSerializationBasedOnName(const unistring& name, uint32_t processingMode) {
    switch (processingMode) {
        case ObjectTransferProcessingMode::kDynamicTemplate:
        case ObjectTransferProcessingMode::kAddon:
            return name.CaseInsensitiveStartsWith(DynamicTemplateXML_Director::kTFATM_Metadata_TableName) ||
                   name.CaseInsensitiveStartsWith(DynamicTemplateXML_DirectorInterface::kAddonLayoutPrefix) ||
                   name.CaseInsensitiveContains(kContextOnlyMarker) || name.CaseInsensitiveContains(kXMLOmittedMarker);
        case ObjectTransferProcessingMode::kSaveAsXML: return name.CaseInsensitiveContains(kXMLOmittedMarker);
        default: return false;
    }
}

}  // namespace Zelto
