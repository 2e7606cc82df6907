#include "engine/xml/classic/XMLTheme.h"

#include "engine/foundation/xml/TF_XML_Result.h"
#include "engine/theme/ThemeMetadata.h"

namespace Zelto {

void XMLTheme::ReadMetadataNode(const TF_XML_Result* metadataElement, ThemeMetadata& metadata) {
    if (!metadataElement) return;
    for (const TF_XML_Result* category = metadataElement->firstChild; category; category = category->next) {
        for (const TF_XML_Result* entry = category->firstChild; entry; entry = entry->next) {
            if (!entry->name.empty() && !entry->value.empty()) {
                metadata.SetValue(category->name, entry->name, entry->value);
            }
        }
    }
}

}  // namespace Zelto
