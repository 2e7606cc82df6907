// Components whose rules go to the browser client's own widgets: portal rows, tabs and the dots of slide controls; and
// the background declarations that the client needs.

#include "datacore/library/DBBinaryData.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/style/css/XWPSelectors.h"
#include "engine/style/metrics/BaseStyleConverter.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/web/css/XWPHelperSupport.h"
#include "engine/web/css/XWPObjectStyleHelper.h"
#include "engine/web/css/XWPWidgetSelectors.h"

namespace TFStyle {

using namespace XWP;
using Zelto::LayoutObjectType;

namespace {

bool IsState(int stateId, std::initializer_list<const State*> states) {
    return std::ranges::any_of(states, [stateId](const State* state) { return state->GetId() == stateId; });
}

// Looks at the first layer only; null stands for no list, an empty one, or a first image of no
// type.
const Image* FirstOwnImage(const Zelto::PropertyMap& properties) {
    const auto* images = Own(properties, kBackgroundImage);
    return images && !images->empty() && images->front().type != ImageType::kNone ? &images->front() : nullptr;
}

}  // namespace

// Finishes the declarations of one component in one state and points them at the client's own
// widgets. Shared defaults come first, then the background and the text, and last the redirection:
// `selector` is replaced, and where several kinds of row need the same look, copies go to `rules`.
void XWPObjectStyleHelper::PostProcessComponentStateCSS(int componentId, int stateId, const Properties& properties,
                                                        std::string& rules, std::string& selector,
                                                        std::string& declarations) const {
    if (!mParams.perObject && mObjectType) {
        if (componentId == kSelf.GetId() && stateId == kNormal.GetId()) {
            const ObjectType* parent = mObjectType->GetParent();
            // It is the parent type that is tested, so these are the kinds directly below parts,
            // fields and shapes. With `border-box` their border and padding count as part of the
            // width and height instead of adding to them.
            const bool boxed =
                parent && (*parent == kPart || *parent == kBodyPart || *parent == kLeadingSubSummaryPart ||
                           *parent == kTrailingSubSummaryPart || *parent == kField || *parent == kShape);
            // A box sizing that the style has already written is kept.
            if (boxed && declarations.find("box-sizing:") == std::string::npos)
                declarations += "box-sizing:border-box;";
            if (IsEditBoxOrTextArea()) {
                if (declarations.find("background-position:") == std::string::npos) {
                    declarations += "background-position:left 0px;";
                }
                // Appended behind the declarations that are already there, so it overrides a
                // radius among them.
                if (IsClassicTheme()) declarations += "border-radius:0px;";
            }
            if (IsCalendar()) {
                AppendRule(rules, selector + ' ' + FIELD_INPUT_SELECTOR, "border:none;overflow:hidden;");
            }
        }
        if (componentId == kIcon.GetId()) {
            IconType type = IconType::kNone;
            std::string color;
            GetIconTypeAndColor(properties, type, color);
            // `stateId` has to be the id of a known state, because the result of the lookup is
            // dereferenced.
            AddIconImageCSS(*State::LookupInstance(stateId), type, color, selector, rules);
        }
    }

    // Both steps can add declarations, also to an empty string, so they must run before the test
    // for emptiness and before the portal code copies the text into other rules.
    PostProcessBackgroundProperty(componentId, properties, declarations, rules);
    if (componentId == kText.GetId()) {
        PostProcessTextComponentStateProperties(properties, declarations, stateId, rules, selector);
    }
    if (declarations.empty()) return;

    if (IsType(kPortal) || (mObject && mObject->GetType() == LayoutObjectType::kPortal)) {
        const std::string row = PORTAL_ROW_SELECTOR;
        const std::string alternate = mSelector + PORTAL_ROW_ALT_SELECTOR;
        const std::string custom = mSelector + PORTAL_ROW_ALT_CUSTOM_SELECTOR;
        const std::string selected = std::string(XWP_PORTAL_SELECTED_ROW_CSS_SELECTOR) + KSELECTED_SELECTOR;
        if (componentId == kSelf.GetId()) {
            selector += " .v-table-body";
        } else if (componentId == kPortalRow.GetId()) {
            if (stateId == kNormal.GetId()) {
                // Alternate rows have a selector of their own, so the normal row look is written
                // for them as well. An alternate row style then goes to the custom selector and
                // doesn't disturb this copy.
                AppendRule(rules, alternate, declarations);
                selector = mSelector + ' ' + row;
            } else if (stateId == kHover.GetId() || stateId == kPressed.GetId()) {
                const std::string mark = stateId == kHover.GetId() ? KHOVER_SELECTOR : KPRESSED_SELECTOR;
                // Hover and pressed must show on each kind of row, so the same declarations go out
                // three times: for alternate rows, for alternate rows with a custom style, and
                // through `selector` for plain rows.
                AppendRule(rules, alternate + mark, declarations);
                AppendRule(rules, custom + mark, declarations);
                selector = mSelector + ' ' + row + mark;
            } else if (stateId == kChecked.GetId()) {
                selector = mSelector + ' ' + selected;
            }
        } else if (componentId == kAltPortalRow.GetId()) {
            // Hover and pressed have no case here, so for them the selector stays as it came in.
            if (stateId == kNormal.GetId()) selector = custom;
            if (stateId == kChecked.GetId()) selector = mSelector + ' ' + selected;
        } else if (componentId == kActivePortalRow.GetId()) {
            // The active row can be of any of the three kinds, hence two copies and the redirected
            // selector, each with the mark of the selected row.
            AppendRule(rules, alternate + selected, declarations);
            AppendRule(rules, custom + selected, declarations);
            selector = mSelector + ' ' + row + selected;
        }
    } else if (IsType(kBodyPart) && stateId == kChecked.GetId()) {
        selector = GetLayoutContainerSelector() + ' ' + XWP_BODY_ACTIVE;
    }
}

// Adds the background declarations that a style leaves unsaid but the client needs. CSS layers
// colour, image and border image separately, so a style that sets just one of them would let the
// others show through from a less specific rule; these are switched off by name. A style with a
// colour ends early, and only one without a colour reaches the transparent cases at the end.
void XWPObjectStyleHelper::PostProcessBackgroundProperty(int componentId, const Properties& properties,
                                                         std::string& declarations, std::string& rules) const {
    if (componentId == kInnerBorder.GetId()) return;

    bool hasImage = false;
    if (const Image* image = FirstOwnImage(properties)) {
        const bool tabPanel = (IsType(kTabPanel) && !(mParams.perObject && mObjectType)) ||
                              (mObject && mObject->GetType() == LayoutObjectType::kTabPanel);
        const bool prefixed =
            mParams.clientType == XWPClientType::kMicrosoft || mParams.clientType == XWPClientType::kOther;
        // Only for the tab panel itself and its tabs, and only on these two clients, is a colour
        // behind the gradient cleared.
        if (image->type == ImageType::kGradient && prefixed && tabPanel &&
            (componentId == kSelf.GetId() || componentId == kTab.GetId())) {
            declarations += "background-color:transparent;";
        }
        hasImage = true;
        if (image->type == ImageType::kPicture) {
            // The size is read from the object itself in its normal state, whatever component is
            // being written. If a size was chosen there, the picture's resolution no longer
            // matters.
            const Zelto::BaseStyleConverter converter(ObjectOrWrittenStyle(), kSelf, kNormal);
            const BackgroundSizeValue size = converter.GetValue(kBackgroundSize, 0).sizeValue;
            if (size == BackgroundSizeValue::kUnset || size == BackgroundSizeValue::kAuto) {
                declarations += GetAdjustedBackgroundImageSizeCSS(*image, &mFile);
            }
        }
    }
    const Image* borderImage = Own(properties, kBorderImageSource);
    const bool hasBorderImage = borderImage && borderImage->type == ImageType::kPicture;

    // A colour has to replace an image from elsewhere, but not one that this style sets too: with
    // a colour and a gradient, only the border image is switched off.
    if (const Color* background = Own(properties, kBackgroundColor); background && background->HasColorFill()) {
        const bool navigationPart = mParams.perObject && (IsType(kTopNavPart) || IsType(kBottomNavPart));
        // A fully transparent colour on a navigation part's own style counts as no colour and goes
        // on to the cases below.
        if (!(background->alpha == 0 && navigationPart)) {
            if (!hasImage) declarations += "background-image:none;";
            if (!hasBorderImage) declarations += "border-image-source: none;";
            return;
        }
    }

    if (mObject && IsType(kButtonBarSegment)) {
        const Zelto::ContainerLayoutObject* bar = mObject->GetParent();
        if (bar && bar->GetType() == LayoutObjectType::kSegmentedBar && bar->GetStyle().HasCustomStyleNames()) {
            const auto members = bar->GetCanonicalList();
            // Only the first segment writes the rule for the bar that they share; the others would
            // repeat it.
            if (!members.empty() && members.front() == mObject) {
                rules += ".xwps_button_bar" + GetObjectIDSelector(bar) + " {background-color:transparent;}";
            }
        }
    }
    if (IsType(kWebViewer)) declarations += "background-color:transparent;";
    // What follows is for a part's own style that sets neither kind of image. A shared style stops
    // here.
    if (hasImage || hasBorderImage || !mParams.perObject) return;
    for (const ObjectType* part :
         {&kTitleHeaderPart, &kHeaderPart, &kLeadingGrandSummaryPart, &kTrailingGrandSummaryPart, &kFooterPart,
          &kTitleFooterPart, &kTopNavPart, &kBottomNavPart}) {
        // Reads the whole style, not the properties at hand: a part that has a colour in its
        // normal state must not turn transparent because another state or component has none.
        if (IsType(*part) && !mStyle.GetValue(kSelf, kNormal, kBackgroundColor).HasColorFill()) {
            // Closed, as a border picture's declarations may follow.
            declarations += "border-image-source:none;background-color:transparent;";
        }
    }
}

// Gives the size for a picture whose resolution is not 72 in both directions: with dimensions of
// 600 by 400 it returns `background-size:600px 400px;`. At 72 the result is empty and the client's
// automatic size stands. It is empty for a width or height of zero too, as such a size would hide
// the picture.
std::string XWPObjectStyleHelper::GetAdjustedBackgroundImageSizeCSS(const Image& image,
                                                                    const Zelto::DBFileUser* file) const {
    if (!file) return {};
    Zelto::DBBinaryData picture(*file, Zelto::KUnknown, image.libraryKey);
    const Zelto::CoordSize resolution = picture.GetDPI();
    if (resolution.width == 72 && resolution.height == 72) return {};
    const Zelto::CoordSize size = picture.GetImageDimensions();
    picture.RemoveAll();
    if (size.width == 0 || size.height == 0) return {};
    return "background-size:" + std::to_string(size.width.AsInt()) + "px " + std::to_string(size.height.AsInt()) +
           "px;";
}

// Spreads the style of a tab panel over the two places where the client shows it: the tab in the
// bar and the panel below. Rules are built in one of three ways, for a suffix, for one object or
// for a shared style. Declarations that were placed are then cleared, so that they are not written
// a second time under the panel's ordinary selector.
void XWPObjectStyleHelper::PostProcessTabPropertiesCSS(int componentId, int stateId, std::string& rules,
                                                       std::string& declarations, const Properties& properties) const {
    // The control itself needs only this one addition; the rest of the method is for its panels.
    if (IsType(kTabControl) || (mObject && mObject->GetType() == LayoutObjectType::kTab)) {
        if (componentId == kTabHeader.GetId() && stateId == kNormal.GetId()) declarations += "box-sizing:border-box;";
        return;
    }
    if (!IsType(kTabPanel) && !(mObject && mObject->GetType() == LayoutObjectType::kTabPanel)) return;

    const std::string prefix = GetTabControlPrefix();
    // The key ties a cell in the tab bar to its panel, since the cell lies outside the panel's
    // element and can't be reached through the object id.
    const std::string key = std::to_string(ObjectKey());
    const std::string suffix = SelectorSuffix();
    const std::string id = GetObjectIDSelector();
    const std::string cell = std::string(TAB_ITEMCELL_CSS_SELECTOR);
    const std::string item = TAB_ITEM_CSS_SELECTOR;
    const std::string selected = TAB_ITEM_SELECTED_CSS_SELECTOR;
    const std::string content = prefix + ' ' + TAB_CONTENT_CSS_SELECTOR;
    const std::string hoverContent = prefix + ' ' + TAB_CONTENT_CSS_SELECTOR + ":hover ";
    const bool self = componentId == kSelf.GetId();
    const bool tab = componentId == kTab.GetId();
    const bool common = IsState(stateId, {&kNormal, &kHover, &kPressed, &kChecked});

    if (!declarations.empty()) {
        // With a suffix one rule covers the tab and the panel, plain, hovered and selected.
        // Neither component nor state is looked at, so the suffixed style looks the same in all of
        // them.
        if (mParams.perObject && mParams.useSelectorSuffix) {
            const std::string keyed = ' ' + prefix + ' ' + cell + '-' + key + suffix + ' ';
            const std::string keyedOnly = prefix + ' ' + cell + '-' + key + suffix + ' ';
            AppendRule(rules,
                       keyed + item + ", " + content + ' ' + id + suffix + ", " + keyedOnly + item + ":hover, " +
                           keyedOnly + selected + ", " + keyedOnly + selected + ":hover, " + content + ' ' + id +
                           KSELECTED_SELECTOR + suffix + ", " + hoverContent + id + suffix,
                       declarations);
        } else if (mParams.perObject) {
            // Without an object in a parent there is no cell to address, so the declarations are
            // left as they are.
            if (!mObject || !mObject->GetParent()) return;
            const std::string keyed = prefix + ' ' + cell + '-' + key + ' ';
            if (self && stateId == kNormal.GetId()) {
                // The default background is added for the tab alone; the panel gets the plain
                // declarations.
                AppendRule(rules, ' ' + keyed + item,
                           declarations + SerializeTabUseDefaultStyleBackgroundToCSS(properties), true);
                AppendRule(rules, ' ' + content + ' ' + id, declarations);
            } else if (self && stateId == kHover.GetId()) {
                AppendRule(rules, ' ' + keyed + item + ":hover", declarations);
            } else if (self && IsState(stateId, {&kPressed, &kChecked})) {
                // Pressed and checked share one target. The selected tab is named with and without
                // hover, so that the hover rule doesn't take over while the pointer is on it.
                AppendRule(rules,
                           ' ' + keyed + selected + ", " + keyed + selected + ":hover, " + content + ' ' + id +
                               KSELECTED_SELECTOR + ", " + hoverContent + id,
                           declarations);
            } else if (tab && stateId == kNormal.GetId()) {
                // A tab's own normal style is written for hovered and selected tabs too.
                AppendRule(rules,
                           ' ' + keyed + item + ", " + keyed + item + ":hover, " + keyed + selected + ", " + keyed +
                               selected + ":hover",
                           declarations);
            } else if (tab && stateId == kHover.GetId()) {
                AppendRule(rules, ' ' + keyed + item + ":hover", declarations);
            }
            // The tab component is cleared for normal and hover only, as just these two were
            // written above. Its pressed and checked declarations stay with the caller.
            if ((self && common) || (tab && IsState(stateId, {&kNormal, &kHover}))) declarations.clear();
        } else {
            // A shared style knows no single tab, so it addresses all cells without a key, and
            // panels by their class instead of an id.
            const std::string unkeyed = prefix + ' ' + cell + ' ';
            const std::string panel = TAB_PANEL_CSS_SELECTOR;
            if (self && stateId == kNormal.GetId()) {
                AppendRule(rules, ' ' + unkeyed + item + ", " + content + ' ' + panel, declarations);
            } else if (self && stateId == kHover.GetId()) {
                AppendRule(rules, ' ' + unkeyed + item + ":hover", declarations);
            } else if (self && IsState(stateId, {&kPressed, &kChecked})) {
                AppendRule(rules,
                           ' ' + unkeyed + selected + ", " + unkeyed + selected + ":hover, " + content + ' ' + panel +
                               KSELECTED_SELECTOR + ", " + hoverContent + panel,
                           declarations);
            } else if (tab && stateId == kNormal.GetId()) {
                AppendRule(rules, ' ' + unkeyed + item, declarations);
            } else if (tab && stateId == kHover.GetId()) {
                AppendRule(rules, ' ' + unkeyed + item + ":hover", declarations);
            } else if (tab && IsState(stateId, {&kPressed, &kChecked})) {
                AppendRule(rules, ' ' + unkeyed + selected + ", " + unkeyed + selected + ":hover", declarations);
            } else if ((componentId == kPanel.GetId() || componentId == kPanelInnerBorder.GetId()) &&
                       IsState(stateId, {&kNormal, &kPressed, &kChecked})) {
                AppendRule(rules, ' ' + content + ' ' + panel + ", " + hoverContent + panel, declarations);
            }
            const bool panelComponent = componentId == kPanel.GetId() || componentId == kPanelInnerBorder.GetId();
            // Wider than the branches above: the hover state of the panel components has no rule
            // there, and its declarations are dropped here.
            if ((self || tab || panelComponent) && common) declarations.clear();
        }

        // The inner border of a tab is drawn on its caption. For an object with key 12 the cell's
        // selector ends in `-12`. Pressed has no target, and its declarations are cleared without
        // a rule.
        if (componentId == kTabInnerBorder.GetId()) {
            if (IsState(stateId, {&kNormal, &kHover, &kChecked})) {
                std::string base = prefix + " > " + TAB_CONTAINER_CSS_SELECTOR + ' ' + cell;
                if (mParams.perObject) base += '-' + key;
                std::string target;
                if (stateId == kNormal.GetId()) target = base + ' ' + item + ' ' + CAPTION_CSS_SELECTOR;
                if (stateId == kHover.GetId()) target = base + ' ' + item + ":hover " + CAPTION_CSS_SELECTOR;
                if (stateId == kChecked.GetId()) {
                    target = base + ' ' + selected + ' ' + CAPTION_CSS_SELECTOR + ", " + base + ' ' + selected +
                             ":hover " + CAPTION_CSS_SELECTOR;
                }
                AppendRule(rules, target, declarations, true);
            }
            declarations.clear();
        }
    }

    // From here on only for a suffix. The text properties are serialized afresh from `properties`
    // and aimed at the caption text itself, and this happens even if `declarations` was empty.
    if (!mParams.useSelectorSuffix) return;
    const std::string captions = SerializeFontStylesToCSS(properties) + SerializeFontSizeRelatedToCSS(properties) +
                                 SerializeTextStylesToCSS(properties) + SerializeTextDecorationToCSS(properties) +
                                 GetSerializedPropertyCSS(properties, kCharacterDirection) +
                                 SerializeHighlightToCSS(properties);
    if (!captions.empty()) {
        // Naming the cell twice, plain and with its key, makes the selector more specific than the
        // key alone would.
        const std::string base = prefix + " > " + TAB_CONTAINER_CSS_SELECTOR + ' ' + cell + cell + '-' + key + suffix;
        AppendRule(rules,
                   base + ' ' + item + ' ' + CAPTIONTEXT_CSS_SELECTOR + ", " + base + ' ' + selected + ' ' +
                       CAPTIONTEXT_CSS_SELECTOR + ", " + base + " > " + selected + ":hover " +
                       CAPTIONTEXT_CSS_SELECTOR + ' ',
                   captions, true);
    }
    declarations.clear();
}

// Moves the style of a slide control's dots to the client's tab bar, which stands in for them. The
// control's own component is left to the ordinary selector. Any other component is taken over
// completely: its declarations are cleared at the end even if no target was found, as for the
// contents in the hover state.
void XWPObjectStyleHelper::PostProcessDotPropertiesCSS(int componentId, int stateId, std::string& rules,
                                                       std::string& declarations, const Properties&) const {
    if (!IsType(kDotControl) && !(mObject && mObject->GetType() == LayoutObjectType::kDot)) return;
    if (componentId == kSelf.GetId() || declarations.empty()) return;

    const std::string blank = ' ' + mSelector + " > ";
    const std::string cells = blank + TAB_CONTAINER_CSS_SELECTOR + ' ' + TAB_ITEMCELL_CSS_SELECTOR;
    const std::string item = TAB_ITEM_CSS_SELECTOR;
    const std::string selected = TAB_ITEM_SELECTED_CSS_SELECTOR;
    std::string target;
    if (componentId == kDotContainer.GetId()) {
        target = blank + TAB_CONTAINER_CSS_SELECTOR;
    } else if (componentId == kDot.GetId()) {
        if (stateId == kNormal.GetId()) target = cells + ' ' + item;
        // Hover and pressed are marked on the cell, which encloses the dot, and not on the dot.
        if (stateId == kHover.GetId()) target = cells + ":hover " + item;
        if (stateId == kPressed.GetId()) target = cells + KPRESSED_SELECTOR + ' ' + item;
        // The selected dot is also named under a hovered cell, so that the hover rule doesn't
        // replace its look.
        if (stateId == kChecked.GetId()) target = cells + ' ' + selected + ',' + cells + ":hover " + selected;
    } else if (componentId == kContents.GetId() && stateId == kNormal.GetId()) {
        target = blank + TAB_CONTENT_CSS_SELECTOR;
    }
    if (!target.empty()) AppendRule(rules, target, declarations, true);
    declarations.clear();
}

}  // namespace TFStyle
