#pragma once

#include <vector>

#include "engine/layout/objects/panels/TabLayoutObject.h"

namespace Zelto {

/// Where one tab lies, from the left edge of its control.
struct tcPanelLayoutInfo {
    explicit tcPanelLayoutInfo(Coord natural) : naturalWidth(natural), centeredWidth(natural) {}

    /// What the label and its insets need, in whole points.
    Coord naturalWidth;
    Coord left;
    Coord width;
    Coord labelLeft;
    Coord centeredWidth;
};

/// The row of tabs of a control. Constructing it lays the row out and writes the result into the control.
struct tcLayoutInfo {
    tcLayoutInfo(TabLayoutObject& control, TabLayoutObject::IPanelTextMetric& metric, Coord height, Coord inset);

    /// In the order of the panels.
    std::vector<tcPanelLayoutInfo> panels;
    Coord tabHeight;
};

}  // namespace Zelto
