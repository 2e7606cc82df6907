// The cascade: where an item's style finds the values that it does not set itself.

#include <algorithm>
#include <span>

#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectFactory.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/style/store/StyleExaminers.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"

namespace Zelto {

using namespace TFStyle;

namespace {

/// The states that a combined state falls back on before the normal one, which all states end with.
struct Fallback {
    const State& state;
    const State* first;
    // Null when there is one fallback only, as for kPlaceholderHover.
    const State* second;
};

// The order within a row is the precedence: kCheckedHover asks kChecked, then kHover. A state
// without a row, such as kHover, has nothing between itself and the normal state.
constexpr Fallback kFallbacks[] = {
    {kFocusHover, &kFocus, &kHover},
    {kPressedFocus, &kPressed, &kFocus},
    {kCheckedHover, &kChecked, &kHover},
    {kCheckedPressed, &kChecked, &kPressed},
    {kCheckedFocus, &kChecked, &kFocus},
    {kIndeterminateHover, &kIndeterminate, &kHover},
    {kIndeterminatePressed, &kIndeterminate, &kPressed},
    {kPlaceholderHover, &kHover, nullptr},
};

/// The first answer for a fallback state, other than the normal one, that is neither false nor null.
template <class Question>
auto AskFallbackStates(const State& state, Question question) -> decltype(question(state)) {
    for (const Fallback& fallback : kFallbacks) {
        if (fallback.state != state) continue;
        auto answer = question(*fallback.first);
        // The second state is asked only when the first has no answer, and its answer is returned
        // even if that is empty too.
        return answer || !fallback.second ? answer : question(*fallback.second);
    }
    return {};
}

/// The same for a type and then its ancestors.
template <class Question>
auto AskTypeChain(const ObjectType& start, Question question) -> decltype(question(start)) {
    // Begins with the type itself and ends after a root, whose parent is null. A value of
    // "inherit" is an answer like any other and stops the climb.
    for (const ObjectType* type = &start; type; type = type->GetParent()) {
        if (auto answer = question(*type)) return answer;
    }
    return {};
}

/// The same for the styles of the cascade of one type.
template <class Question>
auto AskCascade(const ObjectStyle& style, const ObjectType& type, Question question,
                IStyleExaminer::Local local = IStyleExaminer::Local::kSkip) {
    // By default the style itself is skipped. `IsComponentSet` and `IsStateSet` rely on this:
    // asked about itself, the style would enter the same virtual method again without end.
    FirstAnswerExaminer examiner(type, question, local);
    style.TraverseInCascadingOrder(examiner);
    return examiner.answer;
}

// These go together in `PreservePropertyForThemeSwitch`: a picture that is kept would be placed
// wrongly without its position, size and the rest.
constexpr const Property* kBackgroundImageProperties[] = {&kBackgroundImage,  &kBackgroundPosition, &kBackgroundSize,
                                                          &kBackgroundRepeat, &kBackgroundOrigin,   &kBackgroundClip};
constexpr const Property* kBorderImageProperties[] = {&kBorderImageSource, &kBorderImageSlice, &kBorderImageWidth,
                                                      &kBorderImageOutset, &kBorderImageRepeat};

bool IsAmong(const Property& property, std::span<const Property* const> properties) {
    return std::ranges::find(properties, &property) != properties.end();
}

bool HaveSameCSS(const Property& property, const PropertyValue& a, const PropertyValue& b, const DBFileUser& file) {
    // Compares the written form, so two values that give the same CSS count as equal however they
    // are held.
    return property.SerializeToCSS(a, &file) == property.SerializeToCSS(b, &file);
}

}  // namespace

void ObjectStyle::TraverseInCascadingOrder(IStyleExaminer& examiner) const {
    TraverseInCascadingOrder(examiner, GetLayoutStyles(), GetThemeStyles());
}

void ObjectStyle::TraverseInCascadingOrder(IStyleExaminer& examiner, const ThemeDef* layoutStyles,
                                           const ThemeDef* themeStyles) const {
    const ObjectType& type = examiner.GetObjectType();
    // The examiner answers false to end the walk. A definition that does not exist is null and is
    // passed over.
    const auto stopsAt = [&examiner](const IStyle* style) { return style && !examiner(*style); };

    if (examiner.IncludesLocal() && stopsAt(this)) return;

    // The set is sorted upwards, so it is read from its end: of the names "a" and "b", "b" is
    // asked first, in the layout and in the theme, before "a" is asked at all.
    for (auto name = mCustomStyleNames.rbegin(); name != mCustomStyleNames.rend(); ++name) {
        // A name that the layout marks as deleted for this type is skipped in the theme as well,
        // so the theme's definition does not show through.
        if (layoutStyles && layoutStyles->IsDeleted(*name, type)) continue;
        for (const ThemeDef* styles : {layoutStyles, themeStyles}) {
            if (!styles) continue;
            if (stopsAt(styles->GetCustomStyle(*name, type))) return;
            // A named style of the unknown type applies to every type.
            if (type != kUnknown && stopsAt(styles->GetCustomStyle(*name, kUnknown))) return;
        }
    }

    // Default styles belong to a known type, so for kUnknown the walk ends with the named styles.
    if (type == kUnknown) return;
    for (const ThemeDef* styles : {layoutStyles, themeStyles}) {
        if (styles && stopsAt(styles->GetStyle(type))) return;
    }
}

const PropertyValue& ObjectStyle::GetValueBase(const Component& component, const State& state,
                                               const Property& property) const {
    // A freshly resolved value has another owner: a style of the cascade, the theme or its property.
    if (!IsCacheEnabled(state)) return *Resolve(component, state, property);

    // The key has no state because only values of the normal state are kept. It holds addresses,
    // so the same component and property objects must be used to find an entry again.
    const ValueKey key{&component, &property};
    if (const auto cached = mValueCache.find(key); cached != mValueCache.end()) return *cached->second;
    // `Resolve` may add other entries on its way, as when an icon colour reads the fill effect. It
    // is finished before `emplace` touches the map, and `cached` is not used after it.
    return *mValueCache.emplace(key, Resolve(component, state, property)).first->second;
}

SharedPropertyValue ObjectStyle::Resolve(const Component& component, const State& state,
                                         const Property& property) const {
    // The asked state is tried on the whole chain of types before any other state. A kHover value
    // in an ancestor's default style therefore wins over a local kNormal value.
    SharedPropertyValue value = AskTypeChain(
        *mObjectType, [&](const ObjectType& type) { return CascadedValue(type, component, state, property); });
    if (!value) value = GetValueForNonNormalState(component, state, property);

    // For kSelf, "inherit" gives way to the default. For other components it is returned as it is,
    // and the caller has to deal with it.
    if (value && !(value->IsInherited() && component == kSelf)) return value;
    if (component == kIcon && property == kIconColor) return DeriveIconColor(state);
    return GetDefaultValue(component, state, property);
}

SharedPropertyValue ObjectStyle::DeriveIconColor(const State& state) const {
    const FillEffectValue effect = GetValue(kSelf, state, kFillEffect);
    // An engraved item shows its inner border. An embossed one does so only if it is a field: an
    // embossed button takes the colour from kSelf. `ClearCache` for a single property has to know
    // what is read here.
    const bool inner = effect == FillEffectValue::kEngraved || (effect == FillEffectValue::kEmbossed && IsFieldType());
    // The component is not kIcon, so this second `Resolve` cannot lead back here.
    return Resolve(inner ? kInnerBorder : kSelf, state, kBorderTopColor);
}

SharedPropertyValue ObjectStyle::CascadedValue(const ObjectType& type, const Component& component, const State& state,
                                               const Property& property) const {
    // Local values belong to no type, so they are found in the first step of a climb through the
    // types, ahead of any definition. A local "inherit" also ends the search.
    if (SharedPropertyValue local = FindLocalValue(component, state, property)) return local;
    return type == kUnknown ? nullptr : GetValueFromThemeAndLayout(type, component, state, property);
}

SharedPropertyValue ObjectStyle::GetValueFromThemeAndLayout(const ObjectType& type, const Component& component,
                                                            const State& state, const Property& property) const {
    // An item with the classic override ignores its layout's styles; the null passed below makes
    // the walk leave them out. The override property itself is still looked up in them.
    const bool withLayout = property == kOverrideWithClassicTheme || !IsOverridenWithClassic();
    FirstAnswerExaminer examiner(type,
                                 [&](const IStyle& style) { return style.FindLocalValue(component, state, property); });
    TraverseInCascadingOrder(examiner, withLayout ? GetLayoutStyles() : nullptr, GetThemeStyles());
    return std::move(examiner.answer);
}

SharedPropertyValue ObjectStyle::GetValueForNonNormalState(const Component& component, const State& state,
                                                           const Property& property) const {
    // `Resolve` has already asked for the normal state on every type.
    if (state.IsNormal()) return nullptr;
    // Here all fallbacks of one type come before its parent. For kCheckedHover the order is
    // kChecked, kHover and kNormal of the type, then the same three of the parent, so a type's
    // normal value wins over its parent's kChecked value.
    return AskTypeChain(*mObjectType, [&](const ObjectType& type) {
        return GetValueWithStateFallbackForObjectType(type, component, state, property);
    });
}

SharedPropertyValue ObjectStyle::GetValueWithStateFallbackForObjectType(const ObjectType& type,
                                                                        const Component& component, const State& state,
                                                                        const Property& property) const {
    const auto valueIn = [&](const State& fallback) { return CascadedValue(type, component, fallback, property); };
    const SharedPropertyValue value = AskFallbackStates(state, valueIn);
    return value ? value : valueIn(kNormal);
}

SharedPropertyValue ObjectStyle::GetDefaultValue(const Component&, const State&, const Property& property) const {
    // The theme's base size stands in for the font size alone. Without a layout, a theme or that
    // entry in its metadata, the property's own default is used.
    if (const TFTheme* theme = property == kFontSize && mLayout ? mLayout->GetTheme() : nullptr) {
        if (auto size = theme->GetMetadataValueAsPropertyValue(ThemeMetadata::kLayoutBuilder, u"kBaseFontSize")) {
            return size;
        }
    }
    // Properties live as long as the program, so their defaults need no owner.
    return {SharedPropertyValue(), &property.GetDefaultValue()};
}

bool ObjectStyle::IsComponentSet(const Component& component) const {
    return AskTypeChain(*mObjectType, [&](const ObjectType& type) { return CascadedIsComponentSet(type, component); });
}

bool ObjectStyle::CascadedIsComponentSet(const ObjectType& type, const Component& component) const {
    // The qualified call looks at the local values only; the unqualified one would come back to
    // the override above.
    return BaseStyle::IsComponentSet(component) ||
           AskCascade(*this, type, [&](const IStyle& style) { return style.IsComponentSet(component); });
}

bool ObjectStyle::IsStateSet(const State& state) const {
    return AskTypeChain(*mObjectType, [&](const ObjectType& type) { return IsStateSetForObjectType(type, state); });
}

bool ObjectStyle::IsStateSetForObjectType(const ObjectType& type, const State& state) const {
    const auto isSet = [&](const State& candidate) { return CascadedIsStateSet(type, candidate); };
    // With only kHover set, kCheckedHover counts as set too. The normal state is not asked, since
    // every state ends with it and the answer would say nothing about this one.
    return isSet(state) || AskFallbackStates(state, isSet);
}

bool ObjectStyle::CascadedIsStateSet(const ObjectType& type, const State& state) const {
    return BaseStyle::IsStateSet(state) ||
           AskCascade(*this, type, [&](const IStyle& style) { return style.IsStateSet(state); });
}

bool ObjectStyle::IsSetOnAnyLevel(const Component& component, const State& state, const Property& property) const {
    const auto isSet = [&](const IStyle& style) { return style.IsSet(component, state, property); };
    // The style can be asked about itself here because this class does not override `IsSet`, which
    // therefore sees its local values and starts no new walk.
    return AskCascade(*this, *mObjectType, isSet, IStyleExaminer::Local::kInclude);
}

std::vector<const IStyle*> ObjectStyle::GetStylesForCascading() const {
    std::vector<const IStyle*> styles{this};
    AddCascadedStylesForObjectType(styles, *mObjectType, GetLayoutStyles(), GetThemeStyles());
    return styles;
}

void ObjectStyle::AddCascadedStylesForObjectType(std::vector<const IStyle*>& styles, const ObjectType& type,
                                                 const ThemeDef* layoutStyles, const ThemeDef* themeStyles) const {
    AddStylesInCascadingOrderExaminer examiner(type, styles);
    TraverseInCascadingOrder(examiner, layoutStyles, themeStyles);
    // The parent's styles are appended after those of the type, which keeps the highest precedence
    // first. A named style of the unknown type is met again for each ancestor; its first place in
    // the list decides its precedence.
    if (type.GetParent()) AddCascadedStylesForObjectType(styles, *type.GetParent(), layoutStyles, themeStyles);
}

BaseStyle ObjectStyle::GetMergedStyle(bool withDefaults, const State* state) const {
    BaseStyle merged = withDefaults ? LayoutObjectFactory::GetDefaultStyles(*mObjectType, state) : BaseStyle();

    // The normal values go in first, so that a value of the state itself at any level wins over them.
    BaseStyle ofState;
    const std::vector<const IStyle*> styles = GetStylesForCascading();
    // Goes from the lowest precedence to the highest, so that later values replace earlier ones.
    // With kHover as the state, a normal value goes into `merged` as a kHover value and a real
    // kHover value into `ofState`, which is laid over it afterwards. Without a state, everything
    // goes through `ofState`.
    for (auto style = styles.rbegin(); style != styles.rend(); ++style) ofState.Merge(**style, state, &merged);
    merged.Merge(ofState);

    if (withDefaults && *mObjectType == kTabPanel) {
        for (const LengthProperty* padding : {&kPaddingTop, &kPaddingBottom, &kPaddingLeft, &kPaddingRight}) {
            CorrectTabPaddingForState(merged, *padding);
        }
    }
    return merged;
}

void CorrectTabPaddingForState(IStyle& style, const TypedProperty<Length>& padding) {
    const auto complete = [&](const State& state, const State& from) {
        if (style.IsSet(kTabInnerBorder, state, padding)) return;
        style.SetValue(kTabInnerBorder, state, padding, style.GetValue(kTabInnerBorder, from, padding));
    };
    // The order matters, since the second step copies what the first may have filled in. With 4
    // for kNormal and nothing else set, both states get 4; with 6 set for kChecked, kCheckedFocus
    // gets 6.
    complete(kChecked, kNormal);
    complete(kCheckedFocus, kChecked);
}

CharacterStyle ObjectStyle::GetCharacterStyle(const Component& component, const State& state) const {
    // There is one slot, for the item itself in its normal state. Any other combination is built
    // anew on each call.
    if (component != kSelf || state != kNormal) return BaseStyle::GetCharacterStyle(component, state);
    if (!mCharacterStyle) {
        mCharacterStyle = std::make_unique<CharacterStyle>(BaseStyle::GetCharacterStyle(component, state));
    }
    return *mCharacterStyle;
}

ParagraphStyle ObjectStyle::GetParagraphStyle(const Component& component, const State& state) const {
    if (component != kSelf || state != kNormal) return BaseStyle::GetParagraphStyle(component, state);
    if (!mParagraphStyle) {
        mParagraphStyle = std::make_unique<ParagraphStyle>(BaseStyle::GetParagraphStyle(component, state));
    }
    return *mParagraphStyle;
}

bool ObjectStyle::IsCacheEnabled(const State& state) const { return gCacheEnabled && state == kNormal; }

void ObjectStyle::ClearCache() const {
    mValueCache.clear();
    mCharacterStyle.reset();
    mParagraphStyle.reset();
}

void ObjectStyle::ClearCache(const Component& component, const State& state, const Property& property) const {
    // Values of other states are not cached, and a normal value does not depend on them.
    if (state != kNormal) return;
    // The override changes which theme and layout styles apply, so any cached value may be out of
    // date.
    if (property == kOverrideWithClassicTheme) return ClearCache();

    mValueCache.erase({&component, &property});
    // `DeriveIconColor` reads the top border colour and the fill effect, and kTextyField through
    // `IsFieldType`. The component is not checked, so the entry is sometimes dropped without need
    // and is then just resolved again.
    if (property == kBorderTopColor || property == kFillEffect || property == kTextyField) {
        mValueCache.erase({&kIcon, &kIconColor});  // It may have been derived from these.
    }
    mCharacterStyle.reset();
    mParagraphStyle.reset();
}

bool ObjectStyle::PropertyValueMatchesTheme(const Component& component, const State& state, const Property& property,
                                            const PropertyValue& value) const {
    const TFTheme* theme = mLayout ? mLayout->GetTheme() : nullptr;
    const ThemeDef* styles = theme ? theme->GetStyles() : nullptr;
    // Looks at the default style of the item's own type in the layout's theme; named styles,
    // ancestors and fallback states play no part. Where there is no such style or value, the
    // answer is false.
    const BaseStyle* style = styles ? styles->GetStyle(*mObjectType) : nullptr;
    const SharedPropertyValue themed = style ? style->FindLocalValue(component, state, property) : nullptr;
    return themed && HaveSameCSS(property, *themed, value, mLayout->GetFileUser());
}

bool ObjectStyle::PropertyValueMatchesThemeOrDefault(const Component& component, const State& state,
                                                     const Property& property, const PropertyValue& value) const {
    if (!mLayout) return BaseStyle::PropertyValueMatchesThemeOrDefault(component, state, property, value);

    // Finds what the item would show without its own value for this state, so the search leaves
    // out the local value that `CascadedValue` would return first.
    SharedPropertyValue without = AskTypeChain(*mObjectType, [&](const ObjectType& type) {
        return type == kUnknown ? nullptr : GetValueFromThemeAndLayout(type, component, state, property);
    });
    // Local values of the fallback states do count here: for kHover, a local kNormal value is what
    // would show once the kHover value is gone.
    if (!without) without = GetValueForNonNormalState(component, state, property);
    // The default is not null, so `without` can be dereferenced below.
    if (!without) without = GetDefaultValue(component, state, property);
    return HaveSameCSS(property, *without, value, mLayout->GetFileUser());
}

bool ObjectStyle::PreservePropertyForThemeSwitch(const Component& component, const State& state,
                                                 const Property& property) const {
    if (!IsPartType() && *mObjectType != kLayoutBackground) {
        if (IsAmong(property, kBackgroundImageProperties)) {
            // Reads the resolved value, so a picture from a named style or a theme counts as well.
            // With several images the first one decides for all six properties.
            const PropertyValueList<Image>& images = GetValue(component, state, kBackgroundImage);
            if (!images.empty() && images.front().type == ImageType::kPicture) return true;
        } else if (IsAmong(property, kBorderImageProperties)) {
            if (GetValue(component, state, kBorderImageSource).type == ImageType::kPicture) return true;
        }
    }
    // Also reached by the image properties when no picture is found, so the base rules can still
    // keep them.
    return BaseStyle::PreservePropertyForThemeSwitch(component, state, property);
}

}  // namespace Zelto
