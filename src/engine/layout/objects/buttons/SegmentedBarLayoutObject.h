#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/layout/objects/ContainerLayoutObject.h"

namespace Zelto {

/// A button bar: a row or a column of buttons, its segments, of which one may be marked active.
class SegmentedBarLayoutObject : public ContainerLayoutObject {
public:
    enum SegmentedBarObjFlagValues : uint32_t {
        kSegmentedBarFlagVertical = 0x1,
        kSegmentedBarFlagActiveSegmentCalc = 0x2,
    };

    using Divider = std::pair<CoordPoint, CoordPoint>;

    LayoutObjectType GetType() const override { return LayoutObjectType::kSegmentedBar; }
    unistring GetTypeName() const override;
    bool IsTabbable() const override { return true; }
    bool IsSegmentedBar() const override { return true; }
    bool CanAdd(const LayoutObject* object) const override;
    void Lock(bool locked) override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;

    uint32_t GetSegmentedBarFlags() const { return mBarFlags; }
    void SetSegmentedBarFlags(uint32_t flags) { mBarFlags = flags; }
    bool HasSegmentedBarFlag(uint32_t bits) const { return (mBarFlags & bits) != 0; }
    void SetSegmentedBarFlag(uint32_t bits, bool on) { mBarFlags = WithBits(mBarFlags, bits, on); }

    bool HasSelectedSegments() const;
    bool IsSubSelected() const { return IsSelected() && HasSelectedSegments(); }
    void SelectAllSegments(bool selected);

    /// The active segment while no formula decides.
    const HBAbstractKey& GetActiveSegmentKey() const { return mActiveSegmentKey; }
    void SetActiveSegmentKey(const HBAbstractKey& key) { mActiveSegmentKey = key; }
    /// The formula gives the object name of the active segment.
    Formula GetActiveSegmentCalc() const;
    RefCountedObjPtr<const DBCalc> GetActiveSegmentCalcTree() const;
    Error GetActiveSegmentCalcText(Text& text) const;
    Error SetActiveSegmentCalcText(const Text& text);
    /// kNoObjectKey when there is no formula or it names no segment.
    HBAbstractKey EvaluateActiveSegment(TFWindowModel& window, const DBCursor* record, const DBCursor* portalRow) const;
    /// The first with that object name, whatever its case; kNoObjectKey for none.
    HBAbstractKey FindSegmentByName(const unistring& name) const;
    /// Those that no hide condition hides.
    void GetVisibleSegments(std::vector<HBAbstractKey>& segments, TFWindowModel& window, const DBCursor* record,
                            const DBCursor* portalRow) const;

    /// Divides the bar among `count` segments, in the space of its bounds. With `devicePixels` their edges fall on
    /// whole pixels of a device that offsets and then scales.
    void GetSegmentAndDividerPositions(std::vector<CoordRect>& segments, std::vector<Divider>& dividers, unsigned count,
                                       bool devicePixels = false, CoordPoint scale = {1, 1},
                                       CoordPoint offset = {}) const;

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    uint32_t mBarFlags = 0;
    HBAbstractKey mActiveSegmentKey = kNoObjectKey;
    Unknowns mUnknownFields;
};

}  // namespace Zelto
