#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "basekit/geometry/CoordRect.h"
#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"
#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"
#include "engine/layout/PartType.h"
#include "engine/layout/objects/LayoutObjectType.h"
#include "engine/layout/objects/traversal/LayoutObjectList.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

class ContainerLayoutObject;
class CopiedObjectStyle;
class HBPosition;
class LayoutObjectStore;
class PasteStyleStrategy;
class TFLayout;

/// One horizontal band of a layout, and the objects that lie in it. A change of its type, size or flags reaches the
/// list's measurements with the next LayoutPartList::RecalcOffsets.
class LayoutPart {
public:
    using PartType = Zelto::PartType;
    using enum Zelto::PartType;

    /// Those without a name here are the host's.
    enum Flags : uint32_t {
        kDeleted = 0x20,             ///< Takes no room and is found by no lookup.
        kHasSlidingObjects = 0x80,   ///< Kept by the field index.
        kMadeForTableView = 0x200,   ///< The body of a table view.
        kStretches = 0x400,          ///< Holds an object that is not anchored at the top only. Kept by the field index.
        kSuppressed = 0x800,         ///< The layout has it, but the user took it out of the table view.
        kUserAdded = 0x1000,         ///< Only the table view has it.
        kNoBreakFieldCell = 0x2000,  ///< A sub-summary of the table view that does not show its break field.
    };

    /// What is stored of a part, apart from its objects.
    struct Definition {
        PartType type = kUnknownPart;
        uint32_t flags = 0;
        uint32_t pageBreakAfter = 0;
        /// From the top of the layout. The part list works it out.
        Coord offset;
        Coord size = 40;
        /// The DBFieldSpec::GetFieldSpecKey of a sub-summary's break field; else KNull.
        HBAbstractKey breakFieldKey;
        ObjectStyle style;
        /// For every other row of a body.
        ObjectStyle altStyle;

        bool UseAltStyling() const;
        void SetUseAltStyling(bool use);
        bool UseCurrentRowStyling() const;
        void SetUseCurrentRowStyling(bool use);

        /// What the message lacks keeps its value, except the break field.
        bool Read(const HBPosition& position, const HBAbstractKey& key);
        bool Deserialize(const TFLayoutPB::PartDef& message);
        /// Nothing is written when a style cannot be.
        bool Write(HBPosition& position, const HBAbstractKey& key) const;
        bool Serialize(TFLayoutPB::PartDef* message) const;
    };

    LayoutPart(PartType type, Coord size);
    /// Neither copies the display values.
    LayoutPart(const LayoutPart& other);
    LayoutPart& operator=(const LayoutPart& other);

    Definition& GetDefinition() { return mDefinition; }
    const Definition& GetDefinition() const { return mDefinition; }
    PartType GetType() const { return mDefinition.type; }
    /// The styles follow with the next LayoutPartList::CalculateObjectTypes.
    void SetType(PartType type) { mDefinition.type = type; }
    /// Headers, footers and navigation bars, which do not scroll with the records.
    bool IsFixedPart() const;
    /// For a sub-summary, with its break field.
    unistring GetName() const;
    DBFieldSpec GetBreakField() const;

    uint32_t GetFlags() const { return mDefinition.flags; }
    /// Whether any of them is set.
    bool HasFlag(uint32_t flags) const { return (mDefinition.flags & flags) != 0; }
    void SetFlag(uint32_t flags, bool on) { on ? mDefinition.flags |= flags : mDefinition.flags &= ~flags; }

    Coord GetOffset() const { return mDefinition.offset; }
    Coord GetSize() const { return mDefinition.size; }
    Coord GetBottom() const { return mDefinition.offset + mDefinition.size; }
    /// As wide as the layout.
    CoordRect GetBounds() const;
    /// While the layout is fitted to a view: how far the top moves down, and how much taller the part is shown.
    Coord GetDisplayTopShift() const { return mDisplayTopShift; }
    Coord GetDisplayGrowth() const { return mDisplayGrowth; }
    void SetDisplayShift(Coord topShift, Coord growth);
    /// The height that its fields need, which is at least its own; the right edge of its objects; and the width of a
    /// table view's filler column.
    void CalculateSizes(Coord& height, Coord& right, Coord& newFieldColumnWidth) const;

    ObjectStyle& GetStyle() { return mDefinition.style; }
    const ObjectStyle& GetStyle() const { return mDefinition.style; }
    ObjectStyle& GetAltStyle() { return mDefinition.altStyle; }
    const ObjectStyle& GetAltStyle() const { return mDefinition.altStyle; }
    /// Gives both styles their object type. `level` numbers the sub-summaries of a kind from 1.
    void CalculateObjectType(int level);
    std::unique_ptr<PasteStyleStrategy> GetPasteStyleStrategy(const CopiedObjectStyle& copied) const;

    /// Its top-level objects, and those whose container lies in another part. The field index keeps the list.
    LayoutObjectList& GetObjects() { return mObjects; }
    const LayoutObjectList& GetObjects() const { return mObjects; }
    /// Both are null until the part is in a list.
    LayoutObjectStore* GetLayoutObjectStore() const { return mStore; }
    TFLayout* GetLayout() const;
    void SetLayoutObjectStore(LayoutObjectStore* store);
    /// The portal, popover or shown panel that would take a new object at `bounds`, which then change from the
    /// layout's coordinates to the container's. Null when there is none.
    ContainerLayoutObject* FindParentObjectIfAny(LayoutObjectType type, CoordRect& bounds) const;

    /// The rank of each type, from the top of a layout down.
    static const std::map<PartType, int> partOrderMap;
    static std::map<PartType, int> InitPartOrderMap();
    /// 0 for a type that has none.
    static int GetRank(PartType type);
    /// kUnknownPart for a rank that no type has.
    static PartType FindPartBasedOnValue(int rank);

private:
    Definition mDefinition;
    LayoutObjectList mObjects;
    LayoutObjectStore* mStore = nullptr;
    Coord mDisplayGrowth;
    Coord mDisplayTopShift;
};

}  // namespace Zelto
