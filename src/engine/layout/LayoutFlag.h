#pragma once

#include <cstdint>

namespace Zelto {

/// The options of a layout: bits of its private member flags. Those without a name here are the host's.
namespace LayoutFlag {
enum Bits : uint64_t {
    kFormViewDisabled = 0x2,
    kListViewDisabled = 0x4,
    kTableViewDisabled = 0x8,
    kAskBeforeSaving = 0x10,
    kFixedMargins = 0x40,
    kDefaultViewList = 0x200,  ///< Also set whenever kDefaultViewTable is.
    kPrintInColumns = 0x400,
    kShowTextRuler = 0x1000,
    kDefaultViewTable = 0x4000,
    kQuickFindDisabled = 0x8000,

    // The table view
    kHorizontalGridLines = 0x10000,
    kVerticalGridLines = 0x20000,
    kTableIncludesHeader = 0x40000,
    kTableIncludesFooter = 0x80000,
    kShowColumnHeaders = 0x100000,
    kSortBySelectedColumn = 0x800000,
    kCustomRowHeight = 0x1000000,
    kColumnsArranged = 0x4000000,  ///< By the user; until then they follow the tab order.
    kTableIncludesTopNavigation = 0x20000000,
    kTableIncludesBottomNavigation = 0x40000000,

    /// Those of a layout whose flags were never set.
    kDefaults = 0xF00F30801,
};
}  // namespace LayoutFlag

}  // namespace Zelto
