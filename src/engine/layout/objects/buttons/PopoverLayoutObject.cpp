/*
 * Implements a popover, which takes its part and portal from its button and falls back on its
 * parent when it has no usable one. The button is kept as a key, and GetButtonObject resolves it,
 * returning null if the button's own place leads back to this popover. GetOwningPortal and
 * FindPart ask the button, which may ask its containers in turn, so they must go through that
 * check to be sure of an end. The title is a formula whose flag, refreshed with the text, tells
 * the displayed name whether it varies.
 */
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"

#include <algorithm>

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/resource/DBResource.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/style/metrics/BaseStyleConverter.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"
#include "strings/objects.h"
#include "strings/style.h"

namespace Zelto {
namespace {

/// Whether the place of `button` depends on `popover`: an object's place is that of its container, and a popover's also
/// that of its button. A chain too long to be followed counts as well.
bool LeadsBackTo(const PopoverLayoutObject& popover, const LayoutObject& button, const LayoutObjectStore& store) {
    // The list grows while the loop walks it by index, and an object enters it once, so a cycle
    // that does not include the popover ends as well. If button B lies in group G inside popover
    // P, B adds G, G adds P, and the result is true.
    std::vector<const LayoutObject*> reached{&button};
    const auto reach = [&](const LayoutObject* object) {
        if (object && std::ranges::find(reached, object) == reached.end()) reached.push_back(object);
    };
    for (size_t next = 0; next < reached.size(); ++next) {
        const LayoutObject& object = *reached[next];
        // The index counts objects, not levels: at most kMaxNestingDepth + 1 of them, the button
        // included, are followed before the answer becomes true.
        if (&object == &popover || next > ContainerLayoutObject::kMaxNestingDepth) return true;
        reach(object.GetParent());
        // The stored key is looked up directly, because GetButtonObject would start this same
        // search again for the outer popover.
        if (const auto* outer = object.As<PopoverLayoutObject>()) reach(store.Get(outer->GetButtonKey()));
    }
    return false;
}

}  // namespace

PopoverLayoutObject::PopoverLayoutObject() : LayoutObjectExtendedAttrs(static_cast<LayoutObject&>(*this)) {}

unistring PopoverLayoutObject::GetTypeName() const { return Localized(StringId::kSubObjectPopover); }

unistring PopoverLayoutObject::GetObjectDisplayName() const {
    if (unistring name = GetObjectName(); !name.empty()) return name;
    if (HasPopoverFlag(kPopoverFlagDynamicTitle)) return Localized(StringId::kObjectCalculatedLabel);
    Text title;
    GetTitleCalcText(title);
    return title.empty() ? GetTypeName() : title.GetString();
}

std::unique_ptr<LayoutObject> PopoverLayoutObject::Create() const { return std::make_unique<PopoverLayoutObject>(); }

bool PopoverLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!ContainerLayoutObject::Serialize(message)) return false;
    TFLayoutPB::PopoverLayoutObject& stored = *message.mutable_popoverobj();
    stored.set_flags(mPopoverFlags);
    stored.set_position(static_cast<uint32_t>(mPosition));
    stored.set_buttonkey(mButtonKey.GetSerialKeyValue());
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool PopoverLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!ContainerLayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::PopoverLayoutObject& stored = message.popoverobj();
    if (stored.has_flags()) mPopoverFlags = stored.flags();
    if (stored.has_position()) mPosition = static_cast<Edge>(stored.position());
    if (stored.has_buttonkey()) mButtonKey.SetSerialKeyValue(stored.buttonkey());
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void PopoverLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    ContainerLayoutObject::CopyImpl(source, context);
    const auto* original = source.As<PopoverLayoutObject>();
    if (!original) return;
    // The button key is left out, since it names the original's button.
    // PopoverButtonLayoutObject::LinkPopover sets it when the button is copied together with its
    // popover. Visibility is not copied either.
    mPopoverFlags = original->mPopoverFlags;
    mPosition = original->mPosition;
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

LayoutObject* PopoverLayoutObject::GetButtonObject() const {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    LayoutObject* button = store ? store->Get(mButtonKey) : nullptr;
    return button && !LeadsBackTo(*this, *button, *store) ? button : nullptr;
}

PortalLayoutObject* PopoverLayoutObject::GetOwningPortal() const {
    const LayoutObject* button = GetButtonObject();
    return button ? button->GetOwningPortal() : ContainerLayoutObject::GetOwningPortal();
}

int16_t PopoverLayoutObject::FindPart(LayoutPartListIter& parts, LayoutPart*& part) const {
    const LayoutObject* deciding = GetButtonObject();
    if (!deciding) deciding = GetParent();
    // The base version is named explicitly: the override in this class calls FindPart, and the two
    // would call each other forever for a popover with neither button nor parent.
    return deciding ? deciding->FindPart(parts, part) : LayoutObject::FindPartIgnoringParent(parts, part);
}

int16_t PopoverLayoutObject::FindPartIgnoringParent(LayoutPartListIter& parts, LayoutPart*& part) const {
    return FindPart(parts, part);
}

void PopoverLayoutObject::SetVisible(bool visible, int64_t row) {
    mVisible = visible;
    if (LayoutObjectStore* store = GetLayoutObjectStore()) store->UpdateActivePopover(visible ? this : nullptr, row);
}

LayoutObject::Formula PopoverLayoutObject::GetTitleCalc() const { return GetFormula(KLabelCalc); }
Error PopoverLayoutObject::GetTitleCalcText(Text& text) const { return GetFormulaText(KLabelCalc, text); }

Error PopoverLayoutObject::SetTitleCalcText(const Text& text) {
    const Error error = SetFormulaText(KLabelCalc, text);
    SetPopoverFlag(kPopoverFlagDynamicTitle, HasVariableFormula(KLabelCalc));
    PostObjectChangeNotification();
    return error;
}

void PopoverLayoutObject::SetBounds(const CoordRect& bounds, bool snap) {
    // The members are scaled first, while GetBounds still returns the old size. After the base
    // call both sizes could be the same, and the members would not follow.
    ScaleSelectedMembers(GetBounds().Size(), bounds.Size(), snap);
    ContainerLayoutObject::SetBounds(bounds, snap);
}

uint32_t PopoverLayoutObject::SetDisplayBounds(Coord dx, Coord /*dyTop*/, Coord /*dyBottom*/, uint32_t allowedAnchors,
                                               Coord dyView) {
    // The changes of the part's edges are dropped, and the view's change is passed as that of the
    // bottom edge. With dyTop 30, dyBottom 50 and dyView 100, the base class receives 0 and 100.
    return ContainerLayoutObject::SetDisplayBounds(dx, 0, dyView, allowedAnchors, dyView);
}

void PopoverLayoutObject::SetPaddingTop(double top, const TFStyle::State& state) {
    using namespace TFStyle;
    ObjectStyle& style = GetStyle();
    const double fontSize = BaseStyleConverter(style, kSelf, state).GetValue(kFontSize).AsDouble();
    // With a font size of 12 and a top of 5, the text starts at 5 with a height of 17, and the
    // contents start at 22, which is 5 + 12 + 5.
    style.SetValue(kText, state, kTop, Length::Points(top));
    style.SetValue(kText, state, kHeight, Length::Points(fontSize + top));
    style.SetValue(kContents, state, kTop, Length::Points(fontSize + 2 * top));
}

}  // namespace Zelto
