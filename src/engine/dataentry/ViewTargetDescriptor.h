#pragma once

#include "datacore/store/Keys.h"
#include "engine/layout/PartType.h"
#include "engine/layout/objects/LayoutObjectType.h"

#include <array>
#include <cstdint>

namespace Zelto {

class ActiveObjectBase;
class ActiveObjectState;
class TFWindowModel;

/// One place in a window's view: a row, an object, a repetition, a portal row. The fields named "host" are the
/// application's. Keys that are not set are LayoutObject::kNoObjectKey.
struct ViewTargetDescriptor {
    explicit ViewTargetDescriptor(TFWindowModel* targetWindow = nullptr) : window(targetWindow) {}
    void Reset(TFWindowModel* targetWindow) { *this = ViewTargetDescriptor(targetWindow); }

    bool IsSameTarget(const ViewTargetDescriptor& other) const;
    bool IsSameTarget(const ActiveObjectBase& active) const;
    bool IsValidPortalRow() const;
    /// Whether the focus may move here, and to which object. A button leaves it with the object of `state`, when that
    /// lies in the same portal and can be seen in this row.
    bool ResolveFocusChange(const ActiveObjectState& state, HBAbstractKey& focusKey);

    TFWindowModel* window;
    PartType viewPartType = PartType::kUnknownPart;
    int32_t hostPartIndex = -1;
    /// In the found set, from 1.
    int64_t row = 0;
    /// 0 for none.
    int64_t portalRow = 0;
    HBAbstractKey portalKey = KUnknown;
    uint16_t hostValue = 0;
    LayoutObjectType objectType = LayoutObjectType::kNone;
    HBAbstractKey objectKey = KUnknown;
    int16_t repetition = 0;
    int32_t hostItemIndex = -1;
    std::array<int64_t, 2> hostData{};
    std::array<uint8_t, 8> hostFlags{};
};

}  // namespace Zelto
