// The name, width and parts with which a new layout starts.

#include <algorithm>

#include "engine/layout/TFLayout.h"
#include "engine/theme/TFTheme.h"
#include "strings/layouts.h"

namespace Zelto {
namespace {

using LayoutType = TFLayout::LayoutType;

// Stands in for the screen height when FindScreen knows no device for the type.
constexpr int kDefaultScreenHeight = 768;

struct Screen {
    int width;
    int height;
};

struct Device {
    LayoutType type;
    Screen landscape;
    Screen portrait;
};

// Both orientations are listed because one is not simply the other turned: a tablet is 1024 by 748
// in landscape but 768 by 1004 in portrait.
constexpr Device kDevices[] = {
    {LayoutType::kTablet, {1024, 748}, {768, 1004}},   {LayoutType::kSmallTablet, {1133, 700}, {744, 1089}},
    {LayoutType::kSmallPhone, {667, 375}, {375, 647}}, {LayoutType::kPhone, {712, 354}, {375, 728}},
    {LayoutType::kLargePhone, {754, 371}, {390, 763}},
};

/// Null for a type that stands for no device.
const Screen* FindScreen(const LayoutDef& settings) {
    const auto device = std::ranges::find(kDevices, settings.layoutType, &Device::type);
    if (device == std::end(kDevices)) return nullptr;
    // Every orientation but portrait counts as landscape. The pointer leads into the constant
    // table, so it stays valid.
    return settings.orientation == TFLayout::Orientation::kPortrait ? &device->portrait : &device->landscape;
}

// AddDefaultParts uses this to choose bars and GetDefaultBodyPartHeight to leave space for them,
// so a change here affects both.
bool HasRoomForAllBars(LayoutType type) {
    return type == LayoutType::kComputer || type == LayoutType::kTablet || type == LayoutType::kSmallTablet;
}

/// Null for a type of part that themes give no size.
const char16_t* GetMinSizeKey(PartType type) {
    // Tested before the switch, because all summary types share one key.
    if (IsSummaryPart(type)) return u"kSummaryPartMinSize";
    switch (type) {
        case PartType::kTitleHeader: return u"kTitleHeaderMinSize";
        case PartType::kHeader: return u"kHeaderMinSize";
        case PartType::kBody: return u"kBodyMinSize";
        case PartType::kFooter: return u"kFooterMinSize";
        case PartType::kTitleFooter: return u"kTitleFooterMinSize";
        case PartType::kTopNavigation: return u"kTopNavPartMinSize";
        case PartType::kBottomNavigation: return u"kBottomNavPartMinSize";
        default: return nullptr;
    }
}

std::optional<Coord> GetThemeSize(const TFTheme* theme, const char16_t* key) {
    if (!theme || !key) return std::nullopt;
    const Coord size = theme->GetMetadataValueAsCoord(ThemeMetadata::kLayoutBuilder, key);
    // The theme answers -1 when it has no value for the key, which must not pass as a size.
    return size != Coord::kNegativeOne ? std::optional(size) : std::nullopt;
}

// Padding that the theme lacks counts as 0. Content of 20 with padding of 4 and 6 makes 30, and a
// body minimum of 40 in the theme raises that to 40.
int16_t GetListRowHeight(const TFTheme* theme, Coord content) {
    const Coord padded = GetThemeSize(theme, u"kBodyPartPaddingTop").value_or(0) + content +
                         GetThemeSize(theme, u"kBodyPartPaddingBottom").value_or(0);
    return TFLayout::MinPartSize(theme, PartType::kBody, padded.AsShort());
}

}  // namespace

unistring TFLayout::GenerateNewName() const {
    // The number follows the member count: with 4 counted, the name ends in 5.
    return Localized(StringId::kNewLayoutName) + unistring::NumToString(GetCatalog().GetMemberCount(true) + 1);
}

// A device's width wins over `area`, which matters only for a custom size.
void TFLayout::CalculateDefaultBaseWidth(const CoordRect& area) {
    if (const Screen* screen = FindScreen(GetLayoutDef())) {
        SetBaseWidth(screen->width);
    } else {
        SetBaseWidth(GetLayoutType() == LayoutType::kCustomSize ? area.width : kDefaultLayoutWidth);
    }
}

// `minimum` is both the fallback and the floor. With a minimum of 20, a theme size of 30 gives 30,
// while 10 or none gives 20.
int16_t TFLayout::MinPartSize(const TFTheme* theme, PartType type, int16_t minimum) {
    return std::max(GetThemeSize(theme, GetMinSizeKey(type)).value_or(minimum).AsShort(), minimum);
}

// `height` is the space to fill for a computer layout, but the height of a row's content for a
// list on other types.
int16_t TFLayout::GetDefaultBodyPartHeight(Coord height, bool withFooter) const {
    const LayoutType type = GetLayoutType();
    if (type == LayoutType::kCustomSize) return 0;

    const TFTheme* theme = GetTheme();
    const auto sizeOf = [theme](PartType part) { return MinPartSize(theme, part, 0); };
    const int top = sizeOf(PartType::kTopNavigation);
    const int navigation = top + sizeOf(PartType::kBottomNavigation);
    const int headerAndFooter = sizeOf(PartType::kHeader) + (withFooter ? sizeOf(PartType::kFooter) : 0);

    if (type == LayoutType::kComputer) {
        const int space = IsListViewOnly() ? sizeOf(PartType::kBody) : height.AsShort();
        const int body = space - navigation - (IsTableViewOnly() ? headerAndFooter : 0);
        // A table in a height of 600, with bars of 40 and 30 and a header and footer of 20 each,
        // gets a body of 490. If the parts need more than there is, the theme's minimum is used.
        return body >= 0 ? static_cast<int16_t>(body) : sizeOf(PartType::kBody);
    }
    if (IsListViewOnly()) return GetListRowHeight(theme, height);

    const Screen* screen = FindScreen(GetLayoutDef());
    // A table adds both bars to this sum, while a form on a device replaces it with the bars it
    // will get. A landscape tablet with bars of 40 and 30 thus keeps 748 - 70 = 678.
    int taken = headerAndFooter;
    if (IsTableViewOnly()) {
        taken += navigation;
    } else if (screen) {
        taken = HasRoomForAllBars(type) ? navigation : top;
    }
    return static_cast<int16_t>((screen ? screen->height : kDefaultScreenHeight) - taken);
}

void TFLayout::AddDefaultParts(Coord height) {
    const LayoutPartListIter parts = GetPartList();
    const TFTheme* theme = GetTheme();
    // Existing parts are never touched, so a second call does nothing.
    if (parts.GetCount() > 0 || !theme) return;

    const LayoutType type = GetLayoutType();
    const bool table = IsTableViewOnly();
    const bool list = IsListViewOnly();
    const bool footer = table || (list && (type == LayoutType::kUnspecified || type == LayoutType::kCustomSize));
    const auto add = [&](PartType part) { parts->AddPart(LayoutPart(part, MinPartSize(theme, part, 0))); };

    add(PartType::kTopNavigation);
    if (table || (list && HasRoomForAllBars(type))) add(PartType::kHeader);
    // `footer` is passed on so that the height leaves space for the same parts that are added
    // here.
    parts->AddPart(LayoutPart(PartType::kBody, GetDefaultBodyPartHeight(height, footer)));
    if (footer) add(PartType::kFooter);
    // The same condition decides in GetDefaultBodyPartHeight whether a device layout gives up
    // space for this bar, so the two must change together.
    if (table || HasRoomForAllBars(type)) add(PartType::kBottomNavigation);
}

}  // namespace Zelto
