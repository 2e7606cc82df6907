#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

#include "basekit/geometry/CoordRect.h"
#include "datacore/store/HBPosition.h"

namespace Zelto {

class LayoutObject;
class TFLayout;

/// Builds and walks the two stored orders of a layout's objects and their repetitions: the tab order, and the sort
/// order, which goes by their places in reading order and keeps the objects of a portal together.
class TabOrderMgr {
public:
    /// What an object's tab order list holds besides places, which count from 1.
    static constexpr int16_t kNotInTabOrder = 0;
    static constexpr int16_t kAutomaticPlace = -1;

    struct TabOrderEntry {
        HBAbstractKey object;
        int16_t repetition = 1;

        /// Nothing for a node that holds no entry.
        static std::optional<TabOrderEntry> Read(const HBPosition& order, const HBAbstractKey& key);
        void Write(HBPosition& order, const HBAbstractKey& key) const;
    };

    /// Works on the table view while the layout shows that. With `build` both orders start empty, and are filled by
    /// SetOrder for each object and then SaveOrder.
    TabOrderMgr(const TFLayout& layout, bool build);

    void SetOrder(LayoutObject& object);
    /// Gives out the automatic places, after the highest one that the user chose.
    void SaveOrder();

    /// Starts a walk of the tab order, or else of the sort order, at that repetition of that object. When it is not in
    /// the order, the walk starts at the end opposite to its direction, with kNoObjectKey and repetition 0.
    void InitPos(HBAbstractKey& object, int16_t& repetition, bool forward, bool tabOrder);
    /// False, with kNoObjectKey and repetition 1, when there is no further entry.
    bool GetNextPos(HBAbstractKey& object, int16_t& repetition, bool forward, bool wrap, bool tabOrder);

    /// Its place among all objects of the layout; 0 for one that is not there.
    int16_t GetLayoutObjectIndex(const LayoutObject& object);
    /// The frame of the top left repetition, in the layout's coordinates. For a field of more than one repetition, also
    /// the steps to the next.
    static void GetTabOrderFrame(const LayoutObject& object, Coord& dx, Coord& dy, CoordRect& frame);

private:
    HBAbstractKey MakePositionKey(const LayoutObject& object, const CoordRect& frame);
    void Rewind(bool forward, bool tabOrder);

    const TFLayout& mLayout;
    HBPosition mTabOrder;
    HBPosition mSortOrder;
    /// The entries that wait for an automatic place, in reading order: by the keys of their positions, which sort as
    /// the stored keys do.
    std::map<HBAbstractKey, TabOrderEntry> mAutomatic;
    uint16_t mHighestPlace = 0;
    /// How many portals the walk of the sort order has entered.
    int16_t mDepth = 0;
    std::unordered_map<const LayoutObject*, int16_t> mObjectIndexes;
};

}  // namespace Zelto
