#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace Zelto {

/// One entry of the layout list: a layout, or a folder with its entries in catalog order.
struct HLLayoutInfo {
    std::string name;
    /// The layout's table occurrence; empty for a folder.
    std::string tableOccurrenceName;
    bool isFolder = false;
    std::list<HLLayoutInfo> children;
};

/// One entry of the script list: a script, or a folder with its entries.
struct HLHierarchicalScriptListItem {
    std::string name;
    /// 1 for a folder.
    uint8_t isFolder = 0;
    std::list<HLHierarchicalScriptListItem> children;
};

}  // namespace Zelto
