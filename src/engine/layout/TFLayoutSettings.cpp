// The settings of a layout, and the flags that say which views it has.

#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"

namespace Zelto {
namespace {

// IsViewStyleEnabled uses the number of a view as the index here, so the entries must stay in the
// order of ViewStyle.
constexpr uint64_t kViewDisabled[] = {LayoutFlag::kFormViewDisabled, LayoutFlag::kListViewDisabled,
                                      LayoutFlag::kTableViewDisabled};

// True only when every wanted bit is set. With wanted 0b110, flags 0b111 pass, but flags 0b101
// leave 0b100 and fail.
constexpr bool HasAll(uint64_t flags, uint64_t wanted) { return (flags & wanted) == wanted; }

}  // namespace

const LayoutDef& TFLayout::GetLayoutDef() const {
    // The flag goes up before the read, so the definition is read once and a nested call during
    // the read would not start another. The reset also discards keys that GetDefWithKeys may have
    // copied in earlier.
    if (!std::exchange(mDefLoaded, true)) {
        mDef.Reset();
        mDef.Read(GetDataPos(), KType);
    }
    return mDef;
}

// Loads through the const overload first, so that a caller changes one setting of the stored
// definition and not of an empty one.
LayoutDef& TFLayout::GetLayoutDef() {
    std::as_const(*this).GetLayoutDef();
    return mDef;
}

// Writes the whole definition, not a single setting. Without force nothing happens unless the
// layout is open. With force a layout that is not open is written too, but is not marked as
// changed.
void TFLayout::PutLayoutDef(bool force) {
    HBPosition node;
    if ((!force && !IsOpen()) || !GrabLayoutPos(node, false)) return;
    GetLayoutDef().Write(node, KType, true);
    if (IsOpen()) SetChanged();
}

// Reads the two keys without loading the full definition of a layout that is not open. In that
// case only tableAliasKey and menuSetKey of the result are filled in from the catalog, so callers
// must not rely on other members.
const LayoutDef& TFLayout::GetDefWithKeys() const {
    if (mDefLoaded || IsOpen()) return GetLayoutDef();
    if (!std::exchange(mDefKeysCopied, true)) {
        const LayoutDef indexed = GetLayoutCatalog().GetLayoutDef(GetKey());
        mDef.tableAliasKey = indexed.tableAliasKey;
        mDef.menuSetKey = indexed.menuSetKey;
    }
    return mDef;
}

HBAbstractKey TFLayout::GetTableAliasKey() const { return GetDefWithKeys().tableAliasKey; }
HBAbstractKey TFLayout::GetMenuSetKey() const { return GetDefWithKeys().menuSetKey; }

// Common path of the simple setters: the definition is loaded, one member is replaced, and the
// whole is written back. On a layout that is not open the new value stays in memory, because
// PutLayoutDef then returns early.
template <class Value>
void TFLayout::ChangeSetting(Value LayoutDef::*setting, const Value& value) {
    GetLayoutDef().*setting = value;
    PutLayoutDef();
}

void TFLayout::SetTableAliasKey(const HBAbstractKey& key) { ChangeSetting(&LayoutDef::tableAliasKey, key); }
void TFLayout::SetMenuSetKey(const HBAbstractKey& key) { ChangeSetting(&LayoutDef::menuSetKey, key); }
void TFLayout::SetBaseWidth(Coord width) { ChangeSetting(&LayoutDef::baseWidth, width); }
void TFLayout::SetMaxWidth(Coord width) { ChangeSetting(&LayoutDef::maxWidth, width); }
void TFLayout::SetColumnWidth(Coord width) { ChangeSetting(&LayoutDef::printColumnWidth, width); }
void TFLayout::SetColumnCount(int32_t count) { ChangeSetting(&LayoutDef::printColumnCount, count); }
void TFLayout::SetFixedMargins(const CoordRect& margins) { ChangeSetting(&LayoutDef::customMargins, margins); }
void TFLayout::SetCustomRowHeight(Coord height) { ChangeSetting(&LayoutDef::tblCustomRowHeight, height); }
void TFLayout::SetTableHeaderSize(Coord height) { ChangeSetting(&LayoutDef::tblHeaderSize, height); }
void TFLayout::SetLayoutType(LayoutType type) { ChangeSetting(&LayoutDef::layoutType, type); }
void TFLayout::SetOrientation(Orientation orientation) { ChangeSetting(&LayoutDef::orientation, orientation); }
void TFLayout::SetLayoutClientType(LayoutClientType type) { ChangeSetting(&LayoutDef::layoutClientType, type); }

bool TFLayout::IsNonResponsiveLayout() const {
    const LayoutClientType type = GetLayoutClientType();
    return type == LayoutClientType::kNonResponsive || type == LayoutClientType::kNeverStamped;
}

void TFLayout::SetBackgroundStyle(const IStyle& style) {
    BackgroundStyle() = style;
    PutLayoutDef();
}

void TFLayout::SetBoxStyle(const IStyle& style) {
    BoxStyle() = style;
    PutLayoutDef();
}

void TFLayout::SetTableViewGridStyle(const IStyle& style) {
    GetLayoutDef().tableGridStyle = style;
    PutLayoutDef();
}

// Flags and views

TFLayout::LayoutFlags TFLayout::GetLayoutFlags() const {
    const LayoutFlags stored = GetPrivateMemberFlags();
    // A stored value of 0 counts as nothing stored and gives the defaults. The exclusive or then
    // flips the locally switched bits: stored 0b0110 with local 0b0010 gives 0b0100, and a local
    // bit that is not stored is turned on.
    return (stored != 0 ? stored : LayoutFlag::kDefaults) ^ mLocallySwitchedFlags;
}

void TFLayout::SetLayoutFlags(LayoutFlags flags) {
    if (!IsOpen()) return;
    // The new flags are final, so local switches must go, or GetLayoutFlags would flip those bits
    // again.
    mLocallySwitchedFlags = 0;
    // A table default is stored with the list bit as well, which is why GetDefaultViewStyle has to
    // test the table bit first.
    SetPrivateMemberFlags(flags & LayoutFlag::kDefaultViewTable ? flags | LayoutFlag::kDefaultViewList : flags);
    SetChanged();
}

bool TFLayout::IsViewStyleEnabled(ViewStyle view) const {
    // The range test comes first because it keeps the index inside the array. Views after kTable
    // are reported as not enabled.
    return view <= ViewStyle::kTable && !HasLayoutFlag(kViewDisabled[static_cast<uint32_t>(view)]);
}

TFLayout::ViewStyle TFLayout::GetDefaultViewStyle() const {
    if (HasLayoutFlag(LayoutFlag::kDefaultViewTable)) return ViewStyle::kTable;
    return HasLayoutFlag(LayoutFlag::kDefaultViewList) ? ViewStyle::kList : ViewStyle::kForm;
}

bool TFLayout::IsListViewOnly() const {
    using namespace LayoutFlag;
    // Disabling the other two views is not enough; list must also be the default view.
    return HasAll(GetLayoutFlags(), kFormViewDisabled | kTableViewDisabled | kDefaultViewList);
}

bool TFLayout::IsTableViewOnly() const {
    using namespace LayoutFlag;
    return HasAll(GetLayoutFlags(), kFormViewDisabled | kListViewDisabled | kDefaultViewTable);
}

bool TFLayout::IsFormViewOnly() const {
    using namespace LayoutFlag;
    return !HasLayoutFlag(kFormViewDisabled) && HasLayoutFlag(kListViewDisabled | kTableViewDisabled);
}

}  // namespace Zelto
