// What an item's style is bound to: its layout, its object type and its theme.

#include "engine/style/store/ObjectStyle.h"

#include <sstream>

#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/session/TFFileUser.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"

namespace Zelto {

using namespace TFStyle;

namespace {

// Compares addresses, so `type` matches only the very object named among the candidates, not an
// equal copy.
bool IsAnyOf(const ObjectType* type, const auto&... candidates) { return ((type == &candidates) || ...); }

const ObjectType& GetFieldType(const FieldLayoutObject& field) {
    const ObjectStyle& style = field.GetStyle();
    // A style without a type is not asked, so a texty field then goes on to the tests below;
    // `UpdateFromObject` has a test of its own for that case.
    if (style.GetObjectType() != kUnknown && style.GetValue(kSelf, kNormal, kTextyField)) return kTextBox;

    const LayoutObjectStore* store = field.GetLayoutObjectStore();
    // The test needs the file user, which is reached through the store, so a field outside a store
    // skips it.
    if (store && FieldLayoutObject::IsContainerField(store->GetFileUser(), field)) return kFieldContainer;

    // A control that hides its icon looks like an edit box.
    const auto withIcon = [&field](const ObjectType& type) -> const ObjectType& {
        return field.HasIcon() ? type : kFieldEditBox;
    };
    switch (field.GetDisplayType()) {
        case FieldDisplayType::kEditBox: {
            const bool scrolls = field.HasFieldFlag(FieldLayoutObject::kFieldFlagScrollBar);
            // With a scroll bar and one repetition the field is a text area; with a scroll bar and
            // three repetitions it stays an edit box.
            return scrolls && field.GetRepetitionCount() == 1 ? kFieldTextArea : kFieldEditBox;
        }
        case FieldDisplayType::kDropDownList: return withIcon(kFieldDropDownList);
        case FieldDisplayType::kPopUpMenu: return withIcon(kFieldPopUpMenu);
        case FieldDisplayType::kDropDownCalendar: return withIcon(kFieldDropDownCalendar);
        case FieldDisplayType::kCheckboxSet: return kFieldCheckboxSet;
        case FieldDisplayType::kRadioButtonSet: return kFieldRadioButtonSet;
        case FieldDisplayType::kConcealedEditBox: return kFieldEditBox;
        case FieldDisplayType::kSelectionList: break;
    }
    return kUnknown;
}

const ObjectType& GetExternalType(const ExternalLayoutObject& object) {
    if (object.GetExternalTypeID() == QuadChar::kObjType_Webviewer) return kWebViewer;
    return object.GetExternalTypeID() == QuadChar::kObjType_Chart ? kChart : kUnknown;
}

}  // namespace

// Without an object the style has no layout and the type kUnknown, so it resolves from its local
// values and the defaults alone.
ObjectStyle::ObjectStyle(const LayoutObject* object) {
    if (object) UpdateFromObject(*object);
}

ObjectStyle::ObjectStyle(const TFLayout* layout, const ObjectType& type) : mLayout(layout), mObjectType(&type) {}

// Written out because the cached text styles are held by `unique_ptr`. The caches start empty here
// and fill again on reading.
ObjectStyle::ObjectStyle(const ObjectStyle& other)
    : BaseStyle(other),
      mLayout(other.mLayout),
      mObjectType(other.mObjectType),
      mCustomStyleNames(other.mCustomStyleNames),
      mCustomStyleDisplayNames(other.mCustomStyleDisplayNames) {}

ObjectStyle::ObjectStyle(ObjectStyle&& other) noexcept = default;

ObjectStyle& ObjectStyle::operator=(const ObjectStyle& other) {
    if (&other == this) return *this;
    BaseStyle::operator=(other);
    mLayout = other.mLayout;
    mObjectType = other.mObjectType;
    mCustomStyleNames = other.mCustomStyleNames;
    mCustomStyleDisplayNames = other.mCustomStyleDisplayNames;
    // The old entries were resolved with the former local values, layout, type and names.
    ClearCache();
    return *this;
}

// The cast picks the overload below; without it this operator would call itself.
ObjectStyle& ObjectStyle::operator=(const BaseStyle& other) { return *this = static_cast<const IStyle&>(other); }

ObjectStyle& ObjectStyle::operator=(const IStyle& other) {
    // Goes by the dynamic type, so a bound style that arrives as an `IStyle` or a `BaseStyle`
    // still hands over its layout, type and names. Any other style replaces the local values and
    // leaves the binding as it is.
    if (const auto* bound = dynamic_cast<const ObjectStyle*>(&other)) return *this = *bound;
    BaseStyle::operator=(other);
    return *this;
}

ObjectStyle::~ObjectStyle() = default;

void ObjectStyle::SetLayout(const TFLayout* layout) {
    mLayout = layout;
    ClearCache();
}

void ObjectStyle::SetObjectType(const ObjectType& type, bool clearNames) {
    // Compares with the old type, so it has to come before the assignment. Setting kUnknown, or
    // the same type again, keeps the names.
    if (clearNames && type != kUnknown && type != *mObjectType) ClearCustomStyleNames();
    mObjectType = &type;
    ClearCache();
}

void ObjectStyle::UpdateFromObject(const LayoutObject& object, bool force, bool clearNames) {
    // The layout is taken even when the type is then kept. An object outside a store leaves the
    // layout as it was.
    if (const LayoutObjectStore* store = object.GetLayoutObjectStore()) SetLayout(store->GetLayout());
    if (!force && *mObjectType != kUnknown) return;

    SetObjectType(GetObjectType(object), clearNames);
    // Catches the texty field whose own style has no type yet, which `GetFieldType` passes over.
    if (object.GetType() == LayoutObjectType::kField && object.GetStyle().IsTextyField()) {
        SetObjectType(kTextBox, clearNames);
    }
}

const ObjectType& ObjectStyle::GetObjectType(const LayoutObject& object) {
    switch (object.GetType()) {
        case LayoutObjectType::kField: return GetFieldType(static_cast<const FieldLayoutObject&>(object));
        case LayoutObjectType::kText: return kTextBox;
        case LayoutObjectType::kGraphic: return kGraphics;
        case LayoutObjectType::kLine: return kLine;
        case LayoutObjectType::kRect: return kShapeRectangle;
        case LayoutObjectType::kRoundedRect: return kShapeRoundedRectangle;
        case LayoutObjectType::kOval: return kShapeOval;
        case LayoutObjectType::kGroup: return kGroup;
        case LayoutObjectType::kPortal: return kPortal;
        case LayoutObjectType::kButton:
        case LayoutObjectType::kPopoverButton: return object.IsSegment() ? kButtonBarSegment : kButton;
        case LayoutObjectType::kTab: return kTabControl;
        case LayoutObjectType::kTabPanel: return kTabPanel;
        case LayoutObjectType::kExternal: return GetExternalType(static_cast<const ExternalLayoutObject&>(object));
        case LayoutObjectType::kPopover: return kPopover;
        case LayoutObjectType::kDot: return kDotControl;
        case LayoutObjectType::kDotPanel: return kDotPanel;
        case LayoutObjectType::kSegmentedBar: return kButtonBar;
        case LayoutObjectType::kNone: break;
    }
    return kUnknown;
}

bool ObjectStyle::IsFieldType() const {
    // `IsTextyField` completes the list because `GetObjectType` can report such a field as
    // kTextBox, which is not in it.
    return IsAnyOf(mObjectType, kFieldContainer, kFieldDropDownCalendar, kFieldRadioButtonSet, kFieldCheckboxSet,
                   kFieldPopUpMenu, kFieldDropDownList, kFieldSecureText, kFieldTextArea, kFieldEditBox) ||
           IsTextyField();
}

bool ObjectStyle::IsPartType() const { return mObjectType->HasBaseType(kPart); }

bool ObjectStyle::IsTextType() const { return *mObjectType == kTextBox; }

// Asks the whole cascade, so a named style or a theme can make a field texty without a local
// value.
bool ObjectStyle::IsTextyField() const { return GetValue(kSelf, kNormal, kTextyField); }

bool ObjectStyle::IsOverridenWithClassic() const {
    // Reads the local value through `BaseStyle`. The cascading getter needs the theme, and
    // `GetTheme` calls this method, so using it here would recurse without end. A value of
    // "inherit" holds no bool and counts as false.
    const bool* overridden = BaseStyle::GetValueBase(kSelf, kNormal, kOverrideWithClassicTheme).GetIf<bool>();
    return overridden && *overridden;
}

TFTheme* ObjectStyle::GetTheme() const {
    if (!mLayout) return nullptr;
    if (!IsOverridenWithClassic()) return mLayout->GetTheme();
    return static_cast<TFFileUser&>(mLayout->GetFileUser()).GetThemeCatalog().GetClassicTheme();
}

const ThemeDef* ObjectStyle::GetLayoutStyles() const { return mLayout ? mLayout->GetLocalStyles() : nullptr; }

const ThemeDef* ObjectStyle::GetThemeStyles() const {
    const TFTheme* theme = GetTheme();
    return theme ? theme->GetStyles() : nullptr;
}

void ObjectStyle::ClearAllLocalProperties() {
    // Read before the clearing, which removes the flag with the other local values. It is written
    // back as a local value even if it came from the cascade.
    const bool texty = IsTextType() && IsTextyField();
    BaseStyle::ClearAllLocalProperties();
    if (texty) SetValue(kSelf, kNormal, kTextyField, true);
}

std::string ObjectStyle::DebugStr(const DBFileUser* file) const {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "[ObjectStyle @ " << this;
    if (HasCustomStyleNames()) {
        out << " [CustomStyles: ";
        for (const unistring& name : mCustomStyleNames) out << name << ' ';
        out << ']';
    }
    if (CountSet() > 0) out << '\n' << BaseStyle::DebugStr(file);
    out << ']';
    return out.str();
}

}  // namespace Zelto
