#pragma once

#include <cstdint>

#include "basekit/geometry/CoordRect.h"
#include "datacore/store/Keys.h"
#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

class HBPosition;

/// The settings of a layout. A plain value.
struct LayoutDef {
    /// The kind of screen that the layout was made for, which gives its first size. 1 to 3 are older numbers.
    enum class LayoutType : uint32_t {
        kUnspecified = 0,
        kComputer = 4,
        kCustomSize = 5,
        kTablet = 6,
        kSmallTablet = 7,
        kSmallPhone = 8,
        kPhone = 9,
        kLargePhone = 10,
    };
    /// Every other value is landscape too.
    enum class Orientation : uint32_t { kLandscape = 0, kPortrait = 1 };
    enum class LayoutClientType : uint32_t {
        kNeverStamped = 0,  ///< Counts as not responsive.
        kNotSet = 1,        ///< The next commit decides.
        kResponsive = 2,
        kNonResponsive = 3,
    };

    static constexpr Coord kDefaultWidth = 1024;

    HBAbstractKey tableAliasKey = KUnknown;
    /// KUnknown for the file's default.
    HBAbstractKey menuSetKey = KUnknown;
    Coord printColumnWidth;
    int32_t printColumnCount = 2;
    /// Each edge of the rectangle is the margin of that side.
    CoordRect customMargins = CoordRect::FromEdges(36, 36, 36, 36);
    /// The heights of the table view's rows and column headers; 0 until they are set.
    Coord tblCustomRowHeight;
    Coord tblHeaderSize;
    ObjectStyle backgroundStyle;
    ObjectStyle boxStyle;
    ObjectStyle tableGridStyle;
    Coord baseWidth = kDefaultWidth;
    /// 0 for none.
    Coord maxWidth;
    LayoutType layoutType = LayoutType::kUnspecified;
    Orientation orientation = Orientation::kPortrait;
    LayoutClientType layoutClientType = LayoutClientType::kNeverStamped;

    LayoutDef();
    /// Returns to the settings of a new layout. The styles stay bound to their layout.
    void Reset();
    /// Has the background and the box take the styles of a layout. The grid belongs to none.
    void BindStyles(const TFLayout* layout);

    /// What the message lacks keeps its value; so does everything when the message is missing or damaged.
    bool Read(const HBPosition& position, const HBAbstractKey& key);
    bool Deserialize(const TFLayoutPB::LayoutDef& message);
    /// Without `full`, only the two keys. Nothing is written when a style cannot be.
    bool Write(HBPosition& position, const HBAbstractKey& key, bool full) const;
    bool Serialize(TFLayoutPB::LayoutDef* message, bool full) const;
};

}  // namespace Zelto
