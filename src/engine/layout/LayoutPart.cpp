/*
 * Models one horizontal band of a layout and links it to its objects, styles and stored form. The
 * kKinds table drives the answers that depend on the type: the name, the style type, whether the
 * part is fixed, and the rank, which is the row's position in the table. A part starts without a
 * store; SetLayoutObjectStore links it and passes the layout on to both styles. Until then,
 * methods that need the layout fall back to null, a zero width or a name without its field.
 * Definition converts to and from the PartDef message, which does not include the object list.
 */
#include "engine/layout/LayoutPart.h"

#include <algorithm>

#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/Zelto/TFLayout/ProtoBuf/TFLayout.pb.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/panels/PanelContainerLayoutObject.h"
#include "engine/layout/paste/PasteStyleStrategy.h"
#include "engine/style/properties/PropertyTable.h"
#include "strings/layouts.h"

namespace Zelto {
namespace {

// One row of kKinds. The order of the rows matters as much as their contents, because GetRank and
// FindPartBasedOnValue work with the row number: a row inserted in the middle raises the rank of
// every type below it.
struct PartKind {
    PartType type;
    bool fixed;
    ResourceId name;
    const TFStyle::ObjectType* styleType;
};

// Both the last row of kKinds and the answer of GetKind for a type that the table lacks, so
// callers of GetKind need no check of their own.
constexpr PartKind kUnknownKind{PartType::kUnknownPart, false, StringId::kUnknownLayoutItem, &TFStyle::kPart};

/// From the top of a layout down.
constexpr PartKind kKinds[] = {
    {PartType::kTopNavigation, true, StringId::kTopNavigationPartName, &TFStyle::kTopNavPart},
    {PartType::kTitleHeader, true, StringId::kTitleHeaderPartName, &TFStyle::kTitleHeaderPart},
    {PartType::kHeader, true, StringId::kHeaderPartName, &TFStyle::kHeaderPart},
    {PartType::kUnknownLeadingPart, false, StringId::kUnknownLayoutItem, &TFStyle::kPart},
    {PartType::kLeadingGrandSummary, false, StringId::kLeadingGrandSummaryPartName, &TFStyle::kLeadingGrandSummaryPart},
    {PartType::kLeadingSubSummary, false, StringId::kLeadingSubSummaryPartName, &TFStyle::kLeadingSubSummaryPart},
    {PartType::kBody, false, StringId::kBodyPartName, &TFStyle::kBodyPart},
    {PartType::kUnknownTrailingPart, false, StringId::kUnknownLayoutItem, &TFStyle::kPart},
    {PartType::kTrailingSubSummary, false, StringId::kTrailingSubSummaryPartName, &TFStyle::kTrailingSubSummaryPart},
    {PartType::kTrailingGrandSummary, false, StringId::kTrailingGrandSummaryPartName,
     &TFStyle::kTrailingGrandSummaryPart},
    {PartType::kFooter, true, StringId::kFooterPartName, &TFStyle::kFooterPart},
    {PartType::kTitleFooter, true, StringId::kTitleFooterPartName, &TFStyle::kTitleFooterPart},
    {PartType::kBottomNavigation, true, StringId::kBottomNavigationPartName, &TFStyle::kBottomNavPart},
    kUnknownKind,
};

/// In the name of a part, this and the character after it stand for the break field.
constexpr char16_t kBreakFieldMarker = 0x7F;
constexpr size_t kBreakFieldMarkerLength = 2;

const PartKind& GetKind(PartType type) {
    const auto found = std::ranges::find(kKinds, type, &PartKind::type);
    return found != std::end(kKinds) ? *found : kUnknownKind;
}

// A panel takes objects only while it is the active one of its container; portals and popovers
// qualify by their type alone.
bool TakesDroppedObjects(const LayoutObject& object) {
    if (const auto* panel = object.As<PanelContainerLayoutObject::Panel>()) return panel->IsActivePanel();
    return object.GetType() == LayoutObjectType::kPortal || object.GetType() == LayoutObjectType::kPopover;
}

/// Where a container takes objects, in the layout's coordinates: for a portal, only in its first row.
CoordRect GetDropFrame(const ContainerLayoutObject& container) {
    const CoordRect bounds = container.GetGlobalBounds();
    const auto* portal = container.As<PortalLayoutObject>();
    if (!portal) return bounds;
    Coord rowHeight;
    CoordRect row;
    // Only the size of the row is used. The origin comes from the global bounds, and the row
    // height is there because the call asks for it.
    portal->CalcPortalFrame(true, 1, rowHeight, row);
    return {bounds.Origin(), row.Size()};
}

}  // namespace

// The definition

bool LayoutPart::Definition::UseAltStyling() const {
    // This switch is a property of the main style, not a bit of `flags` or a part of altStyle, so
    // it is copied and stored along with the main style.
    return style.GetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kBodyPartAltBackground);
}

void LayoutPart::Definition::SetUseAltStyling(bool use) {
    style.SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kBodyPartAltBackground, use);
}

bool LayoutPart::Definition::UseCurrentRowStyling() const {
    return style.GetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kUseBodyCurrentRowStyle);
}

void LayoutPart::Definition::SetUseCurrentRowStyling(bool use) {
    style.SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kUseBodyCurrentRowStyle, use);
}

bool LayoutPart::Definition::Read(const HBPosition& position, const HBAbstractKey& key) {
    TFLayoutPB::PartDef message;
    return HBCharIStream(position, key).ReadMessage(message) && Deserialize(message);
}

// Fields are overwritten one by one before the final check, so after a false answer the definition
// may hold a mix of old and new values.
bool LayoutPart::Definition::Deserialize(const TFLayoutPB::PartDef& message) {
    if (message.has_type()) type = PartType{message.type()};
    if (message.has_flags()) flags = static_cast<uint32_t>(message.flags());
    if (message.has_pagebreakafter()) pageBreakAfter = message.pagebreakafter();
    if (message.has_offset()) offset = message.offset();
    if (message.has_size()) size = message.size();
    // Assigned without asking whether the message has it, so a key from an earlier read does not
    // survive.
    breakFieldKey = HBAbstractKey::FromStored(message.breakfieldkey());
    if (message.has_style()) style.Deserialize(message.style());
    if (message.has_altstyle()) altStyle.Deserialize(message.altstyle());
    return message.IsInitialized();
}

bool LayoutPart::Definition::Write(HBPosition& position, const HBAbstractKey& key) const {
    TFLayoutPB::PartDef message;
    // The message is completed before the output stream is opened, so a style that fails to
    // serialize leaves the stored definition as it was.
    if (!Serialize(&message)) return false;
    HBCharOStream out(position, key);
    return out.WriteMessage(message) && out.Close().IsOK();
}

bool LayoutPart::Definition::Serialize(TFLayoutPB::PartDef* message) const {
    message->set_type(static_cast<int32_t>(type));
    message->set_flags(flags);
    message->set_pagebreakafter(pageBreakAfter);
    message->set_offset(offset.AsDouble());
    message->set_size(size.AsDouble());
    if (breakFieldKey != KNull) {
        // Stored as one length byte followed by the bytes of the key: a key of 3 bytes takes 4,
        // the first of them 3. Reading goes through HBAbstractKey::FromStored.
        message->set_breakfieldkey(static_cast<char>(breakFieldKey.size()) + std::string(breakFieldKey.GetBytes()));
    }
    return style.Serialize(message->mutable_style()) && altStyle.Serialize(message->mutable_altstyle());
}

// The order of the types

const std::map<PartType, int> LayoutPart::partOrderMap = InitPartOrderMap();

std::map<PartType, int> LayoutPart::InitPartOrderMap() {
    std::map<PartType, int> ranks;
    for (const PartKind& kind : kKinds) ranks[kind.type] = GetRank(kind.type);
    return ranks;
}

// The row number in kKinds: kTopNavigation is 0, kHeader 2, kBody 6 and kFooter 10. As a type
// outside the table also gives 0, the result alone does not tell it from kTopNavigation.
int LayoutPart::GetRank(PartType type) {
    const auto found = std::ranges::find(kKinds, type, &PartKind::type);
    return found != std::end(kKinds) ? static_cast<int>(found - kKinds) : 0;
}

// The inverse of GetRank: 6 gives kBody, while -1 or 14, one past the last row, gives
// kUnknownPart.
PartType LayoutPart::FindPartBasedOnValue(int rank) {
    return rank >= 0 && rank < std::ssize(kKinds) ? kKinds[rank].type : kUnknownPart;
}

// The part

LayoutPart::LayoutPart(PartType type, Coord size) {
    mDefinition.type = type;
    mDefinition.size = size;
}

// The copy refers to the same store as the original, and its display values start at their
// defaults. LayoutPartList::AddPart then links the copy to the store of its own list.
LayoutPart::LayoutPart(const LayoutPart& other)
    : mDefinition(other.mDefinition), mObjects(other.mObjects), mStore(other.mStore) {}

// The target keeps the display values that it had before.
LayoutPart& LayoutPart::operator=(const LayoutPart& other) {
    mDefinition = other.mDefinition;
    mObjects = other.mObjects;
    mStore = other.mStore;
    return *this;
}

bool LayoutPart::IsFixedPart() const { return GetKind(GetType()).fixed; }

DBFieldSpec LayoutPart::GetBreakField() const { return DBFieldSpec(mDefinition.breakFieldKey); }

unistring LayoutPart::GetName() const {
    unistring name = Localized(GetKind(GetType()).name);
    const size_t marker = name.find(kBreakFieldMarker);
    if (!IsSubSummaryPart(GetType()) || marker == unistring::npos) return name;
    // The marker and the character after it go even when there is no layout to name the field, so
    // the raw marker never shows in a sub-summary's name. The field's name then takes the same
    // place.
    name.erase(marker, kBreakFieldMarkerLength);
    if (const TFLayout* layout = GetLayout()) {
        name.insert(marker, GetBreakField().GetNameIn(layout->GetFileUser(), layout->GetTableAliasKey()));
    }
    return name;
}

TFLayout* LayoutPart::GetLayout() const { return mStore ? mStore->GetLayout() : nullptr; }

void LayoutPart::SetLayoutObjectStore(LayoutObjectStore* store) {
    mStore = store;
    // The styles hold the layout themselves, so they must be told whenever the store changes; a
    // null store gives them a null layout.
    GetStyle().SetLayout(GetLayout());
    GetAltStyle().SetLayout(GetLayout());
}

void LayoutPart::CalculateObjectType(int level) {
    const TFStyle::ObjectType& type = *TFStyle::ObjectType::GetObjectTypeByLevel(*GetKind(GetType()).styleType, level);
    GetStyle().SetObjectType(type);
    // Only a body has an object type of its own for alternate rows. In other parts both styles
    // share one type.
    GetAltStyle().SetObjectType(GetType() == kBody ? TFStyle::kBodyPartAlt : type);
}

CoordRect LayoutPart::GetBounds() const {
    const TFLayout* layout = GetLayout();
    return {0, GetOffset(), layout ? layout->GetLayoutDef().baseWidth : Coord::kZero, GetSize()};
}

void LayoutPart::SetDisplayShift(Coord topShift, Coord growth) {
    mDisplayTopShift = topShift;
    mDisplayGrowth = growth;
}

void LayoutPart::CalculateSizes(Coord& height, Coord& right, Coord& newFieldColumnWidth) const {
    // Starts from the part's own bottom, so the height never falls below the part's size. With an
    // offset of 100, a size of 40 and a field that ends at 155, the height is 55.
    Coord bottom = GetBottom();
    right = newFieldColumnWidth = 0;
    if (mStore && mStore->GetObjectCount() > 0) {
        mObjects.TraversePreorder([&](const LayoutObject& object) {
            // Objects in a popover lie outside the band and must not widen or heighten it.
            if (object.GetOwningPopover()) return;
            const CoordRect& bounds = object.GetBounds();
            // Only fields extend the height, but the right edge takes in objects of every type.
            if (object.GetType() == LayoutObjectType::kField) bottom = std::max(bottom, bounds.Bottom());
            right = std::max(right, bounds.Right());
            if (object.HasFlag(ObjectFlag::kFillerColumn)) newFieldColumnWidth = bounds.width;
        });
    }
    height = bottom - GetOffset();
}

ContainerLayoutObject* LayoutPart::FindParentObjectIfAny(LayoutObjectType type, CoordRect& bounds) const {
    if (!mStore || mStore->GetObjectCount() == 0) return nullptr;
    // In preorder a container comes before what it contains, and the first match wins. An outer
    // container that accepts the type is therefore chosen over one nested in it.
    for (LayoutObject* object : mObjects.GetPreorderList()) {
        auto* container = object->As<ContainerLayoutObject>();
        if (!container || !TakesDroppedObjects(*container) || !container->CanAcceptAsChild(type)) continue;
        const CoordRect frame = GetDropFrame(*container);
        // The left and top edges may touch the frame, but the right and bottom must lie strictly
        // inside it: in a frame from 0 to 100, bounds that end at 100 are refused.
        if (frame.left <= bounds.left && frame.top <= bounds.top && bounds.Right() < frame.Right() &&
            bounds.Bottom() < frame.Bottom()) {
            // `bounds` changes only on success; when null is returned the caller still has the
            // layout's coordinates.
            bounds.Offset(-frame.Origin() - container->GetDescendentOffset());
            return container;
        }
    }
    return nullptr;
}

}  // namespace Zelto
