/*
 * Turns the CSS of a copied style into values that suit the target and merges them into the
 * target's own style. For an object, PasteStyle parses the CSS, moves it to the wanted state,
 * passes it through BeforeSanitize and Sanitize, merges it and ends with AfterPaste; derived
 * strategies change the result by overriding those steps. Parts take a shorter path without these
 * steps, but with a primary and an alternate style to choose between. The static helpers at the
 * end edit one style in place and are shared with the derived strategies.
 */
#include "engine/layout/paste/PasteStyleStrategy.h"

#include "engine/layout/LayoutPart.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/LayoutObjectFactory.h"
#include "engine/layout/paste/CopiedObjectStyle.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"

namespace Zelto {

using namespace TFStyle;

namespace {

/// Whether the paste replaces the look of all states, rather than moving that of one.
bool CoversAllStates(const CopiedObjectStyle& copied, const State* state) { return !state && !copied.GetFromState(); }

BaseStyle ReadCSS(ImageMemoryManager& images, const DBFileUser& file, std::string_view css) {
    BaseStyle style;
    style.DeserializeFromCSS(images, file, css);
    return style;
}

/// Takes away the target's own look, for a copy that replaces it. A named style means nothing on another layout.
void ResetForCopy(ObjectStyle& target, const CopiedObjectStyle& copied, const DBFileUser& file) {
    // The old names must go before the new one is set, or the clearing would remove it as well.
    target.ClearAllLocalProperties();
    target.ClearCustomStyleNames();
    if (copied.HasLayoutStyleName() && copied.IsInSameLayout(target, file)) {
        target.SetCustomStyleName(copied.GetLayoutStyleInternalName());
    }
}

/// Keeps the components and properties that the target's kind has by default or from its theme.
void KeepWhatTargetCarries(BaseStyle& pasted, const ObjectStyle& target) {
    // The theme is merged over the built-in defaults, so the pasted style is measured against
    // both. Without a theme, or without a theme entry for this type, the defaults alone count.
    BaseStyle carried = LayoutObjectFactory::GetDefaultStyles(target.GetObjectType());
    const TFTheme* theme = target.GetTheme();
    const ThemeDef* styles = theme ? theme->GetStyles() : nullptr;
    if (const BaseStyle* themed = styles ? styles->GetStyle(target.GetObjectType()) : nullptr) carried.Merge(*themed);
    pasted.NormalizeAgainstDefaultStyle(carried);
}

// Applied to the source of a copy: where this is false, BeforeSanitize drops the text values of
// kSelf so that they do not reach the target.
bool HasTextOfItsOwn(const ObjectType& type) {
    return !type.HasBaseType(kPart) && !type.HasBaseType(kShape) && type != kLayoutBackground && type != kDotControl;
}

const BaseStyle& GetPlaceholderDefaults() {
    // Built on the first call and reused afterwards. It has a value for each text look property,
    // all under kSelf in kPlaceholder.
    static const BaseStyle sDefaults = [] {
        BaseStyle style;
        for (const Property* property : PasteStyleStrategy::GetTextLookProperties()) {
            style.SetValueBase(kSelf, kPlaceholder, *property, property->GetDefaultValue());
        }
        return style;
    }();
    return sDefaults;
}

}  // namespace

// Objects

void PasteStyleStrategy::PasteStyle(ImageMemoryManager& images, const DBFileUser& file, const CopiedObjectStyle& copied,
                                    LayoutObject& target, const State* state) {
    if (!copied.HasContent()) return;
    ObjectStyle& style = target.GetStyle();
    const bool allStates = CoversAllStates(copied, state);
    // The target loses its own look only if the paste covers all states and the types are
    // compatible. Otherwise its local values remain, apart from those replaced further down.
    if (allStates && copied.CompatibleWithType(&style.GetObjectType())) ResetForCopy(style, copied, file);

    BaseStyle pasted = ConvertStyle(ReadCSS(images, file, copied.GetCSS()), copied.GetFromState(), state);
    // Taken after the conversion, so the list names the states the values now sit under, and
    // before the clean-up, so both steps work from the same list.
    const StateList states = GetLocalStates(pasted);
    BeforeSanitize(pasted, copied.GetSourceType(), target, state, states);
    Sanitize(pasted, copied.GetSourceType(), target, state, states);

    // The components are collected after the clean-up on purpose: one that was stripped entirely
    // from the copy is not in the list, and the target keeps its own values for it. For a listed
    // component the old values go in full, so none of them mixes with the pasted ones.
    if (allStates) {
        std::vector<int> componentIds;
        pasted.GetSetComponents(componentIds);
        for (const int id : componentIds) {
            // An id without a known component is passed over.
            if (const Component* component = Component::LookupInstance(id))
                style.ClearAllPropertiesForComponent(*component);
        }
    }
    style.Merge(pasted);
    // Has to follow the merge, since AfterPaste reads the target's merged style and its padding
    // values must land on top of the pasted ones.
    AfterPaste(copied, target, state, pasted);
}

void PasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType, LayoutObject&,
                                        const State* state, const StateList& states) {
    // An unknown source also skips the placeholder step below.
    if (!sourceType) return;
    if (!HasTextOfItsOwn(*sourceType)) {
        ClearProperties(pasted, kSelf, states,
                        {&kDirection, &kLineHeight, &kBlockProgression, &kTextAlign, &kTextVerticalAlign, &kTextIndent,
                         &kTextTransform, &kFontFamily, &kFontWeight, &kFontStretch, &kFontStyle, &kFontVariant,
                         &kFontSize, &kColor});
    }
    // States are compared by address. The placeholder text look is the yardstick here, in place of
    // the defaults of the target's type.
    if (state == &kPlaceholder) pasted.NormalizeAgainstDefaultStyle(GetPlaceholderDefaults());
}

void PasteStyleStrategy::Sanitize(BaseStyle& pasted, const ObjectType*, LayoutObject& target, const State*,
                                  const StateList& states) {
    // These two properties are removed from the normal state only, whatever states the copy has.
    for (const Component* component : {&kSelf, &kInnerBorder}) {
        ClearProperties(pasted, *component, {&kNormal}, {&kUseBodyCurrentRowStyle, &kBodyPartAltBackground});
    }
    KeepWhatTargetCarries(pasted, target.GetStyle());
    // The copy's icon type is dropped in each listed state, so the merge does not change which
    // icon the target shows.
    ClearProperties(pasted, kIcon, states, {&kIconType});
}

// The two steps have separate conditions. Padding is translated when the types are not compatible,
// while the second step asks for the very same type, so a compatible but different type gets
// neither.
void PasteStyleStrategy::AfterPaste(const CopiedObjectStyle& copied, LayoutObject& target, const State* state,
                                    const BaseStyle&) {
    ObjectStyle& style = target.GetStyle();
    if (!copied.CompatibleWithType(&style.GetObjectType())) TranslatePadding(copied, target, state);
    // The other states follow the pasted look, where the target's theme would give them another.
    if (CoversAllStates(copied, state) && copied.GetSourceType() == &style.GetObjectType()) {
        style.Merge(style.GetMergedStyle(false).GetNonNormalCascadingStyle(copied.GetMergedStyles()));
    }
}

// The default place is kInnerBorder; strategies whose targets keep padding elsewhere, such as
// those for fields and dot controls, override this.
void PasteStyleStrategy::TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target, const State* state) {
    PastePadding(copied, target, kInnerBorder, state);
}

void PasteStyleStrategy::PastePadding(const CopiedObjectStyle& copied, LayoutObject& target, const Component& component,
                                      const State* state) {
    if (!copied.HasPadding()) return;
    ObjectStyle& style = target.GetStyle();
    // May be null and is handed on that way, whereas a null target state is written as kNormal.
    const State* from = copied.GetFromState();
    style.SetValue(component, OrNormal(state), kPaddingLeft, copied.GetPaddingLeft(from));
    style.SetValue(component, OrNormal(state), kPaddingRight, copied.GetPaddingRight(from));
    style.SetValue(component, OrNormal(state), kPaddingTop, copied.GetPaddingTop(from));
    style.SetValue(component, OrNormal(state), kPaddingBottom, copied.GetPaddingBottom(from));
}

// Parts

void PasteStyleStrategy::PasteStyleToParts(ImageMemoryManager& images, const DBFileUser& file,
                                           const CopiedObjectStyle& copied, LayoutPart& part, const State* state,
                                           bool toAlternate) {
    // Returning before the reset matters: an empty copy must not wipe the part's style.
    if (!copied.HasContent()) return;
    ObjectStyle& style = part.GetStyle();
    // A copy of an alternate style replaces nothing of the primary one.
    if (CoversAllStates(copied, state) && !copied.IsFromAlternate() &&
        copied.CompatibleWithType(&style.GetObjectType())) {
        ResetForCopy(style, copied, file);
    }

    BaseStyle primary = ConvertStyle(ReadCSS(images, file, copied.GetCSS()), copied.GetFromState(), state);
    BaseStyle alternate = ReadCSS(images, file, copied.GetAlternateCSS());
    KeepWhatTargetCarries(primary, style);
    KeepWhatTargetCarries(alternate, part.GetAltStyle());

    const bool hasAlternate = !copied.GetAlternateCSS().empty();
    // With a state, the caller's toAlternate decides; without one, toAlternate is ignored and the
    // origin of the copy decides. For example, a null state and a copy from an alternate style
    // lead to the alternate style even if toAlternate is false.
    if (state ? toAlternate : copied.IsFromAlternate()) {
        // A copy without alternate CSS still has something to give, so its primary values are used
        // instead. The part's primary style is left untouched on this branch.
        part.GetAltStyle().Merge(hasAlternate ? alternate : primary);
        return;
    }
    style.Merge(primary);
    // Only a body takes both styles in one paste, and only when no single state was asked for.
    if (!state && part.GetType() == PartType::kBody) part.GetAltStyle().Merge(alternate);
}

// Shared operations

const State& PasteStyleStrategy::OrNormal(const State* state) { return state ? *state : kNormal; }

// With `from`, its values move to `to`, or stay under `from` if `to` is null. With neither, the
// style comes back whole. With `to` alone, the normal values are laid down first and those of `to`
// merged over them: if normal has a colour and a font size and kChecked has its own colour, the
// result is the kChecked colour with the normal size.
BaseStyle PasteStyleStrategy::ConvertStyle(const BaseStyle& style, const State* from, const State* to) {
    if (from) return style.ConvertAndExtractState(*from, to ? *to : *from);
    if (!to) return style;
    BaseStyle converted = style.ConvertAndExtractState(kNormal, *to);
    converted.Merge(style.ConvertAndExtractState(*to, *to));
    return converted;
}

PasteStyleStrategy::StateList PasteStyleStrategy::GetLocalStates(const BaseStyle& style) {
    std::vector<int> ids;
    style.GetSetStates(ids);
    StateList states;
    for (const int id : ids) {
        // Ids that match no state are left out, so callers can dereference each entry without a
        // check.
        if (const State* state = State::LookupInstance(id)) states.push_back(state);
    }
    return states;
}

const PasteStyleStrategy::PropertyList& PasteStyleStrategy::GetTextLookProperties() {
    static const PropertyList sProperties{&kFontFamily,
                                          &kFontWeight,
                                          &kFontStyle,
                                          &kFontSize,
                                          &kFontVariant,
                                          &kFontStretch,
                                          &kTextTransform,
                                          &kCharStyleUnderline,
                                          &kCharStyleStrikethrough,
                                          &kGlyphVariant,
                                          &kColor};
    return sProperties;
}

// Sides are tried in the order top, left, right, bottom. If top is none, left has style A and
// right has style B, all four sides become A. If all four are none, the style stays unchanged.
void PasteStyleStrategy::EnsureBorder(BaseStyle& style) {
    const auto sides = {&kBorderTopStyle, &kBorderLeftStyle, &kBorderRightStyle, &kBorderBottomStyle};
    for (const BorderStyleProperty* candidate : sides) {
        const BorderStyleValue found = style.GetValue(kSelf, kNormal, *candidate);
        if (found == BorderStyleValue::kNone) continue;
        for (const BorderStyleProperty* side : sides) style.SetValue(kSelf, kNormal, *side, found);
        return;
    }
}

// Clears each pairing of state and property for one component: two states and the four margins
// make eight clears. An empty list of either kind clears nothing.
void PasteStyleStrategy::ClearProperties(BaseStyle& style, const Component& component, const StateList& states,
                                         const PropertyList& properties) {
    for (const State* state : states) {
        for (const Property* property : properties) style.Clear(component, *state, *property);
    }
}

void PasteStyleStrategy::ClearMargin(BaseStyle& style, const Component& component, const StateList& states) {
    ClearProperties(style, component, states, {&kMarginTop, &kMarginRight, &kMarginBottom, &kMarginLeft});
}

void PasteStyleStrategy::ClearPadding(BaseStyle& style, const Component& component, const StateList& states) {
    ClearProperties(style, component, states, {&kPaddingTop, &kPaddingRight, &kPaddingBottom, &kPaddingLeft});
}

void PasteStyleStrategy::ClearTextAlignment(BaseStyle& style, const Component& component, const StateList& states) {
    ClearProperties(style, component, states, {&kTextAlign, &kTextVerticalAlign});
}

void PasteStyleStrategy::ClearPosition(BaseStyle& style, const Component& component, const StateList& states) {
    ClearProperties(style, component, states, {&kTop, &kRight, &kBottom, &kLeft, &kPosition});
}

void PasteStyleStrategy::ClearBorderRadius(BaseStyle& style, const Component& component, const StateList& states) {
    ClearProperties(
        style, component, states,
        {&kBorderTopRightRadius, &kBorderBottomRightRadius, &kBorderBottomLeftRadius, &kBorderTopLeftRadius});
}

// Matches these exact types by address, so a null source type changes nothing.
void PasteStyleStrategy::ClearUnchosenAlignment(BaseStyle& pasted, const ObjectType* sourceType,
                                                const StateList& states) {
    if (sourceType == &kChart || sourceType == &kPortal || sourceType == &kWebViewer)
        ClearTextAlignment(pasted, kSelf, states);
}

// The value is held while it is written to its new place, and the old place is cleared last. The
// two places must therefore differ, or the value just written would be removed.
void PasteStyleStrategy::ShiftStyle(BaseStyle& style, const Component& fromComponent, const State& fromState,
                                    const Property& fromProperty, const Component& toComponent, const State& toState,
                                    const Property& toProperty) {
    const SharedPropertyValue value = style.FindLocalValue(fromComponent, fromState, fromProperty);
    if (!value) return;
    style.SetValueBase(toComponent, toState, toProperty, *value);
    style.Clear(fromComponent, fromState, fromProperty);
}

void PasteStyleStrategy::ShiftStyle(BaseStyle& style, const Component& fromComponent, const Property& fromProperty,
                                    const Component& toComponent, const Property& toProperty) {
    ShiftStyle(style, fromComponent, kNormal, fromProperty, toComponent, kNormal, toProperty);
}

// Leaves the source as it was, unlike ShiftStyle. A value missing from `from` does not reset the
// one in `to`.
void PasteStyleStrategy::CopyProperty(const BaseStyle& from, BaseStyle& to, const Component& component,
                                      const State& state, const Property& property) {
    if (const SharedPropertyValue value = from.FindLocalValue(component, state, property)) {
        to.SetValueBase(component, state, property, *value);
    }
}

}  // namespace Zelto
