#pragma once

#include <cstdint>

namespace Zelto {

/// What an operation on an object-transfer document is. The template director keeps it in its processing information;
/// it chooses the document's root element and some behaviour of the transfer objects. Stored as a plain number.
struct ObjectTransferProcessingMode {
    static constexpr uint32_t kUnknown = 0;  ///< A reader that takes any known root.
    static constexpr uint32_t kSnippet = 1;
    static constexpr uint32_t kCopyPaste = 2;
    static constexpr uint32_t kDefaultFields = 3;
    static constexpr uint32_t kDynamicTemplate = 4;  ///< Also record data.
    static constexpr uint32_t kDynamicTemplateApply = 5;
    static constexpr uint32_t kUpgradePatch = 6;
    static constexpr uint32_t kAddon = 7;
    static constexpr uint32_t kSnippetOther = 8;  ///< Names are not localised.
    static constexpr uint32_t kAddonInstall = 9;  ///< Creates members anew and stamps the add-on's owner id.
    static constexpr uint32_t kAddonPackage = 10;
    static constexpr uint32_t kAddonUpdate = 11;  ///< Creates members anew.
    static constexpr uint32_t kSaveAsXML = 12;
    static constexpr uint32_t kSaveAsXMLForTools = 13;
};

}  // namespace Zelto
