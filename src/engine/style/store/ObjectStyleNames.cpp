// The named styles that are applied to an item, the stored form of its style, and pasting one style onto another.

#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/TFLayout.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"

namespace Zelto {

using namespace TFStyle;

namespace {

/// The styles of the layout's own theme, whichever theme is in force for an item.
const ThemeDef* ThemeStylesOf(const TFLayout& layout) {
    const TFTheme* theme = layout.GetTheme();
    return theme ? theme->GetStyles() : nullptr;
}

/// Leaves `style` with values of `state` alone: those of its only state, or else its normal ones under those of
/// `state`.
void ConvertToState(ObjectStyle& style, const State& state) {
    std::vector<int> stateIds;
    style.GetSetStates(stateIds);
    if (stateIds.empty()) return;
    // With several states the normal values are the base. An id that names no known state, or a
    // lone state that is already `state`, leaves the style as it is.
    const State* from = stateIds.size() == 1 ? State::LookupInstance(stateIds.front()) : &kNormal;
    if (!from || (stateIds.size() == 1 && from == &state)) return;

    BaseStyle converted = style.ConvertAndExtractState(*from, state);
    // Laid over the converted values, so what the style sets for `state` itself wins. `style` is
    // still read here, which is why it is replaced last.
    converted.Merge(style, &state);
    style = converted;
}

}  // namespace

unistring ObjectStyle::GetCustomStyleName() const {
    return mCustomStyleNames.empty() ? unistring() : *mCustomStyleNames.begin();
}

void ObjectStyle::SetCustomStyleNames(const NameSet& names) {
    mCustomStyleNames = names;
    mCustomStyleDisplayNames.clear();
    if (mLayout && HasCustomStyleNames()) {
        mCustomStyleDisplayNames.insert(mLayout->GetDisplayNameForNamedStyle(GetCustomStyleName()));
    }
    ClearCache();
}

void ObjectStyle::SetCustomStyleName(const unistring& name) { SetCustomStyleName(name, mLayout); }

void ObjectStyle::SetCustomStyleName(const unistring& name, const TFLayout* layout) {
    mCustomStyleNames = NameSet{name};
    mCustomStyleDisplayNames.clear();
    // Reads the name back from the set, because `name` may refer to an element of the old set,
    // which the assignment above has destroyed.
    if (layout) mCustomStyleDisplayNames.insert(layout->GetDisplayNameForNamedStyle(GetCustomStyleName()));
    ClearCache();
}

void ObjectStyle::ClearCustomStyleNames() { SetCustomStyleNames({}); }

void ObjectStyle::AddCustomStyleName(const unistring& name) {
    mCustomStyleNames.insert(name);
    if (mLayout) mCustomStyleDisplayNames.insert(mLayout->GetDisplayNameForNamedStyle(name));
    ClearCache();
}

void ObjectStyle::RemoveCustomStyleName(const unistring& name) {
    // Comes before the erase below, since `name` may refer to the very element that goes.
    if (mLayout) mCustomStyleDisplayNames.erase(mLayout->GetDisplayNameForNamedStyle(name));
    mCustomStyleNames.erase(name);
    ClearCache();
}

bool ObjectStyle::CustomStyleNameExistsOnLayout(const TFLayout* layout) const {
    if (!layout) layout = mLayout;
    if (!layout || !HasCustomStyleNames()) return false;

    const unistring& name = *mCustomStyleNames.begin();
    const ThemeDef* local = layout->GetLocalStyles();
    const ThemeDef* theme = ThemeStylesOf(*layout);
    for (const ObjectType* type = mObjectType; type; type = type->GetParent()) {
        // A deletion in the layout hides the name for this type in the layout and in its theme
        // alike, but the walk goes on: a name deleted for a type and still styled for its parent
        // exists.
        if (local && local->IsDeleted(name, *type)) continue;
        if ((local && local->GetCustomStyle(name, *type)) || (theme && theme->GetCustomStyle(name, *type))) return true;
    }
    return false;
}

// Fits the names to `layout`. Names it knows just get fresh display names. Otherwise the display
// name is the bridge: if the style says "a1" shown as "Boxed", and the layout has "Boxed" under
// the key "b7" with a style for this object type, the name becomes "b7". Failing that, all names
// go. Without a layout nothing is changed.
void ObjectStyle::ValidateCustomStyleName(const TFLayout* layout) {
    if (!layout || !HasCustomStyleNames()) return;

    if (CustomStyleNameExistsOnLayout(layout)) {
        mCustomStyleDisplayNames.clear();
        for (const unistring& name : mCustomStyleNames) {
            mCustomStyleDisplayNames.insert(layout->GetDisplayNameForNamedStyle(name));
        }
        return;
    }

    const auto displayName = mCustomStyleDisplayNames.begin();
    if (displayName != mCustomStyleDisplayNames.end() && layout->DisplayNameForNamedStyleAlreadyExists(*displayName)) {
        const unistring name = layout->GetKeyForNamedStyle(*displayName);
        for (const ThemeDef* styles : {layout->GetLocalStyles(), ThemeStylesOf(*layout)}) {
            if (styles && styles->HasCustomStyle(name, *mObjectType)) return SetCustomStyleName(name, layout);
        }
    }
    ClearCustomStyleNames();
}

bool ObjectStyle::Serialize(TFLayoutPB::ObjectStyle* message) const {
    // `mutable_localstyles` creates the submessage by being called, so an unstyled item skips it
    // and stores none.
    if (CountSet() > 0) Serialize(message->mutable_localstyles());
    for (const unistring& name : mCustomStyleNames) message->add_customstylename(name.ConvertToStdString());
    for (const unistring& name : mCustomStyleDisplayNames) {
        message->add_customstyledisplayname(name.ConvertToStdString());
    }
    message->set_objecttypeid(mObjectType->GetId());
    return true;
}

bool ObjectStyle::Deserialize(const TFLayoutPB::ObjectStyle& message) {
    ClearAllLocalProperties();
    ClearCustomStyleNames();

    Deserialize(message.localstyles());
    // Stored names go in directly, without asking a layout, so the stored display names survive
    // for ValidateCustomStyleName to match by.
    for (const std::string& name : message.customstylename()) mCustomStyleNames.emplace(name);
    for (const std::string& name : message.customstyledisplayname()) mCustomStyleDisplayNames.emplace(name);
    if (message.has_objecttypeid()) {
        const ObjectType* type = ObjectType::LookupInstance(message.objecttypeid());
        // An unknown id becomes `kUnknown` rather than null, as Serialize and
        // ValidateCustomStyleName dereference the type. A message without an id leaves the type as
        // it was.
        mObjectType = type ? type : &kUnknown;
    }
    return true;
}

// `source` is changed too when `state` is given, as it is converted in place.
void ObjectStyle::ProcessForPaste(ObjectStyle& target, ObjectStyle& source, const State* state) {
    // Read before the paste, which can overwrite the target's value; the last line puts it back.
    const bool texty = target.IsTextyField();
    if (state) ConvertToState(source, *state);

    std::vector<int> stateIds;
    source.GetSetStates(stateIds);
    // Values for one state are added to the target, so pasting a style that sets just hover keeps
    // the target's normal values. A source with several states, or with none, replaces the target
    // as a whole.
    if (state || stateIds.size() == 1) {
        target.Merge(source);
    } else {
        target = source;
    }
    if (texty) target.SetValue(kSelf, kNormal, kTextyField, true);
}

}  // namespace Zelto
