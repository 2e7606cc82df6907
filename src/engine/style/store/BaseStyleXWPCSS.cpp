// A style as the browser client's CSS. The helper of the web client writes the selectors and the rules that go beyond
// the style's own declarations.

#include "engine/layout/objects/LayoutObject.h"
#include "engine/style/css/XWPSelectors.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/web/css/XWPObjectStyleHelper.h"

namespace Zelto {

using namespace TFStyle;

// The selector comes first because finding it also yields the object type, on which all the rest
// depends. Without a type there is no CSS, and the two body types get none unless `perObject` is
// set.
std::string BaseStyle::SerializeToXWPCSS(const DBFileUser& file, const WCStyleParams& params,
                                         const ObjectTypePath* path, const LayoutObject* object) const {
    std::string selector;
    const ObjectType* type = SerializeToXWPCSS_getSelector(path, params, object, selector);
    if (!type) return {};
    if (!params.perObject && (*type == kBodyPart || *type == kBodyPartAlt)) return {};

    XWPObjectStyleHelper helper(file, params, *this, type, selector, object);
    std::string css = SerializeToXWPCSS_serializeImpl(helper);
    // This pass has to come second, as it changes the type the helper holds: the same maps are
    // then written again with the rules of a drop-down list. Output for one object or with a
    // selector suffix gets only the first pass.
    if (!params.perObject && !params.useSelectorSuffix && (*type == kFieldEditBox || *type == kFieldSecureText)) {
        // The browser client draws a drop-down list as an edit box with an icon.
        helper.SetObjectType(&kFieldDropDownList);
        css += SerializeToXWPCSS_serializeImpl(helper);
    }
    return css;
}

// Appends to `selector` and returns the type it stands for, or null if neither the path nor the
// object gives one. A path normally yields the container's selector and one class for each type;
// for an object of its own the classes give way to the object's ID selector.
const ObjectType* BaseStyle::SerializeToXWPCSS_getSelector(const ObjectTypePath* path, const WCStyleParams& params,
                                                           const LayoutObject* object, std::string& selector) const {
    const ObjectType* found = nullptr;
    const bool ownObject = object && params.perObject;
    if (path) {
        selector += params.isCardWindow ? CARD_WINDOW_CSS_SELECTOR : XWP_LAYOUT_CONTAINER_CSS_SELECTOR;
        selector += ' ';
        std::size_t kept = 0;
        for (const int id : *path) {
            const ObjectType* type = ObjectType::LookupInstance(id);
            if (!type || *type == kScrollbar) continue;
            ++kept;
            const bool last = kept == path->size();
            // The class of the last type makes room for the custom style's class: a path of one
            // type gives the container followed by the .cs class.
            if (!ownObject && !(last && !params.customStyleName.empty())) {
                // The container's selector already ends in a space, so only the second class and
                // later ones need one.
                if (kept >= 2) selector += ' ';
                selector += '.' + XWPObjectStyleHelper::GetObjectSelectorName(type, object);
            }
            if (!last) continue;
            found = type;
            if (ownObject) selector += XWPObjectStyleHelper::GetObjectIDSelector(object);
        }
    }
    // A custom name wins over the suffix. It is escaped because a name may hold characters, such
    // as spaces, that cannot stand unescaped in a CSS class name.
    if (!params.customStyleName.empty()) {
        selector += ".cs" + EscapeCSSIdentifier(params.customStyleName.ToUTF8());
    } else if (params.useSelectorSuffix) {
        selector += params.selectorSuffix.ToUTF8();
    }
    // The object's own type stands in when the path gave none or there is no path.
    if (!found && object) found = &object->GetStyle().GetObjectType();
    return found;
}

// Turns each component and state pair into at most one block of its own, beside the rules that the
// helper adds. The type is asked of the helper and not of the style, which is what lets the caller
// run this twice with different types.
std::string BaseStyle::SerializeToXWPCSS_serializeImpl(const XWPObjectStyleHelper& helper) const {
    const WCStyleParams& params = helper.GetParams();
    std::string rules;
    for (const auto& [key, map] : mMaps) {
        if (helper.IgnoreComponentStateStyles(key.componentId, key.stateId)) continue;
        std::string selector = helper.ConstructCssSelector(key.componentId, key.stateId);
        // A tab control's caption has no selector in the states that the client does not style; the rules of such a
        // pair would have none either, or reach every text on the page.
        if (selector.empty()) continue;

        std::string declarations;
        // Holds for the shared rules of a named custom style; their kWidth is skipped below.
        const bool dropWidth = !params.customStyleName.empty() && !params.perObject && !params.useSelectorSuffix;
        for (const auto& [property, value] : map) {
            if (!helper.IsXWPCompatibleProperty(*property, *value, key.componentId, key.stateId)) continue;
            if (dropWidth && *property == kWidth) continue;
            declarations += property->SerializeToXWPCSS(*value, &helper.GetFile(), helper.GetObjectType(),
                                                        params.clientType, false);
        }
        helper.PostProcessComponentStateCSS(key.componentId, key.stateId, map, rules, selector, declarations);
        helper.PostProcessBorderImageCSS(*this, key.componentId, key.stateId, map, helper.GetObjectType(),
                                         declarations);

        // The copy keeps the selector as it stands here, whatever the later steps do to
        // `selector`, which heads the final block.
        const std::string pairSelector = selector;
        helper.PostProcessTFSpecificCharacterStyleProperties(map, key.componentId, key.stateId, pairSelector, rules);
        helper.PostProcessTFSpecificParagraphStyleProperties(map, pairSelector, rules);
        helper.PostProcessIconBorderProperties(map, key.componentId, key.stateId, pairSelector, rules);
        helper.PostProcessRepeatBorderProperties(map, key.componentId, key.stateId, rules, declarations);
        helper.PostProcessTabPropertiesCSS(key.componentId, key.stateId, rules, declarations, map);
        helper.PostProcessDotPropertiesCSS(key.componentId, key.stateId, rules, declarations, map);
        helper.PostProcessPlaceholderTextCSS(key.componentId, key.stateId, selector, declarations);
        helper.PostProcessSegmentedBarObjectCSS(key.componentId, rules, selector, declarations);
        // The block is written after the helper's steps, since they work on its declarations. A
        // pair left without declarations gets no empty block.
        if (!declarations.empty()) rules += selector + '{' + declarations + "} ";
    }
    // These two run once, after all pairs, on the rules collected so far.
    helper.PostProcessFieldRepetitionBorders(rules);
    helper.PostProcessObjectTypeCSS(rules);
    return rules;
}

}  // namespace Zelto
