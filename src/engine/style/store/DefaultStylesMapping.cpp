/*
 * Builds a table of styles that record which properties each component of an object type carries,
 * filled with the properties' own default values. A builder combines named groups of properties
 * into styles, and richer types start from the style of a simpler one and add to it. The
 * constructor runs the builder once and stores a copy of each result under the address of every
 * type that uses it. Look-ups then go by that address, except that parts are led to one common
 * entry. The builder and the table both refer to the caller's state without owning it, so the
 * state must outlive them.
 */
#include "engine/style/store/DefaultStylesMapping.h"

#include <initializer_list>

#include "engine/style/properties/PropertyTable.h"

namespace Zelto {

using namespace TFStyle;

namespace {

/// A list of properties, written as a mix of single ones and other lists.
struct Group : std::vector<const Property*> {
    // Both constructors are implicit on purpose of use: a bare property, a group or a nested
    // braced list can stand wherever a Group is expected. Only addresses are kept, so the
    // properties must outlive the group.
    Group(const Property& property) { push_back(&property); }
    Group(std::initializer_list<Group> parts) {
        // Flattens the parts in order: {mMargin, kHeight} becomes five pointers, the four margins
        // and then the height.
        for (const Group& part : parts) insert(end(), part.begin(), part.end());
    }
};

/// Builds the default styles of one state.
class Builder {
public:
    // Keeps a reference, so the state must live as long as the builder.
    explicit Builder(const State& state) : mState(state) {}

    // The common base: body, fields and portals start from this style and add to it or clear from
    // it.
    BaseStyle SetupPart() const {
        BaseStyle style;
        SetDefaults(style, kSelf, {mBackground, mBorder, mOutline, mFont, mText, mBox, kVerticalAlign, mTFSpecific});
        SetDefaults(style, kInnerBorder, {mInnerBorder, mBox});
        return style;
    }

    // The part's defaults are stored under kNormal whatever state this builder is for; only the
    // two properties added here go under mState. For kNormal both land in the same place.
    BaseStyle SetupBodyPart() const {
        BaseStyle style = Builder(kNormal).SetupPart();
        SetDefaults(style, kSelf, {kBodyPartAltBackground, kUseBodyCurrentRowStyle});
        return style;
    }

    // Adds the baseline's border, without radii, to a part. The set-ups for edit boxes, drop-down
    // lists, check box sets, text boxes and popovers build on this, so a change here reaches them
    // all.
    BaseStyle SetupFieldDefaults() const {
        BaseStyle style = SetupPart();
        SetDefaults(style, kBaseline, mBorderWithoutRadius);
        return style;
    }

    BaseStyle SetupEditBox() const {
        BaseStyle style = SetupFieldDefaults();
        SetDefaults(style, kText, {mMargin, kHeight});
        // Only the bottom edge is listed, so the other three sides have no defaults on this
        // component.
        SetDefaults(style, kRepeatBorder, {kBorderBottomColor, kBorderBottomStyle, kBorderBottomWidth});
        return style;
    }

    BaseStyle SetupDropdownList() const {
        BaseStyle style = SetupFieldDefaults();
        SetDefaults(style, kText, mMargin);
        // The icon takes just the image and colour of the background group, unlike that of a check
        // box set, which takes the whole group and a full border.
        SetDefaults(style, kIcon,
                    {kBackgroundImage, kBackgroundColor, mBorderImage, kIconType, kIconColor, kBoxShadow});
        return style;
    }

    BaseStyle SetupCheckBoxSet() const {
        BaseStyle style = SetupFieldDefaults();
        SetDefaults(style, kIcon, {kUseDefaultAppearance, kIconType, kIconColor, kBoxShadow, mBorder, mBackground});
        return style;
    }

    BaseStyle SetupTextBox() const {
        BaseStyle style = SetupFieldDefaults();
        SetDefaults(style, kText, {mMargin, mPadding});
        return style;
    }

    BaseStyle SetupPopover() const {
        BaseStyle style = SetupFieldDefaults();
        // The contents carry their own long list, because defaults set on kSelf are stored for
        // that component alone. Font properties and the text transform are not in it.
        SetDefaults(style, kContents,
                    {mBackground,
                     mBorder,
                     mOutline,
                     mTextWithoutTransform,
                     kDisplay,
                     mSpacing,
                     kFloat,
                     kClear,
                     kOverflowX,
                     kOverflowY,
                     kOverflowStyle,
                     kVisibility,
                     mPosition,
                     mBox,
                     kVerticalAlign,
                     mTFSpecificOfPanels,
                     kTabTopLeftRadius,
                     kTabTopRightRadius,
                     kIconType,
                     kIconColor,
                     kTabSpacing,
                     kTableBackgroundColor,
                     kPortalAltBackground,
                     kTextVerticalAlign,
                     kBodyPartAltBackground,
                     kTextyField,
                     kUseBodyCurrentRowStyle,
                     kUsePortalCurrentRowStyle});
        return style;
    }

    // Starts from an empty style and not from a part, so it has no background, font or text
    // defaults.
    BaseStyle SetupButtonBar() const {
        BaseStyle style;
        SetDefaults(style, kSelf, {mBorderWithoutImage, mBox});
        SetDefaults(style, kButtonBarDividers, {mBorderWithoutImage, mBox});
        return style;
    }

    // Also starts empty. Its own component gets the shorter mTFSpecificOfPanels and no font or
    // text group; SetupTabPanel adds the text properties it needs.
    BaseStyle SetupDotControl() const {
        BaseStyle style;
        SetDefaults(style, kSelf, {mBackground, mBorder, mOutline, mBox, kVerticalAlign, mTFSpecificOfPanels});
        SetDefaults(style, kInnerBorder, mInnerBorder);
        SetDefaults(style, kContents, {mBackground, mBorder, kBoxShadow});
        SetDefaults(style, kDot, {mBackground, mBorder, mWidthHeight, mPosition});
        SetDefaults(style, kDotContainer, {mWidthHeight, mPosition});
        return style;
    }

    BaseStyle SetupTabPanel() const {
        // The tab panel therefore keeps the dot components too. The next call adds to what kSelf
        // already has and replaces nothing.
        BaseStyle style = SetupDotControl();
        SetDefaults(style, kSelf, {mTextWithoutTransform, kTextVerticalAlign, kTabSpacing, kTextyField});
        SetDefaults(style, kText, mSpacing);
        SetDefaults(style, kTab, {mBackground, mBorder, mSpacing, mBox});
        SetDefaults(style, kTabInnerBorder, {mSpacing, kBoxSizing});
        SetDefaults(style, kPanel, {mBackground, mBorder, mSpacing, mBox});
        return style;
    }

    BaseStyle SetupLine() const {
        BaseStyle style;
        SetDefaults(
            style, kSelf,
            {mBorder, mOutline, mBox, kUseDefaultAppearance, kOverrideWithClassicTheme, kRotation, kBoxShadowPersist});
        // The inner border goes under kNormal even when the rest of the line is built for another
        // state. Shapes inherit this through SetupLine.
        Builder(kNormal).SetDefaults(style, kInnerBorder, {mInnerBorder, mBox});
        return style;
    }

    BaseStyle SetupShape() const {
        BaseStyle style = SetupLine();
        SetDefaults(style, kSelf, {mBackground, kFillEffect});
        return style;
    }

    BaseStyle SetupPortal() const {
        BaseStyle style = SetupPart();
        // SetupPart has just set these two through mTFSpecific, so they can be cleared only after
        // it and under the same state.
        style.Clear(kSelf, mState, kTextyField);
        style.Clear(kSelf, mState, kTextVerticalAlign);
        SetDefaults(style, kSelf, {kPortalAltBackground, kUsePortalCurrentRowStyle});
        SetDefaults(style, kPortalRow, {mBorderWithoutRadius, kBackgroundImage});
        SetDefaults(style, kAltPortalRow, {mBorderWithoutRadius, kBackgroundImage});
        return style;
    }

private:
    // The one place where defaults are written. It only adds, so calls for the same component
    // build up, and a property named twice simply receives its default again.
    void SetDefaults(BaseStyle& style, const Component& component, const Group& properties) const {
        for (const Property* property : properties) {
            style.SetValueBase(component, mState, *property, property->GetDefaultValue());
        }
    }

    const State& mState;

    // Members are initialised in the order of their declaration, and later groups copy earlier
    // ones. A group must therefore stand below every group it names; above it, it would copy one
    // that does not exist yet.
    const Group mBackground{kBackgroundImage,  kBackgroundPosition, kBackgroundSize, kBackgroundRepeat,
                            kBackgroundOrigin, kBackgroundClip,     kBackgroundColor};
    const Group mBorderWithoutRadius{kBorderTopColor, kBorderRightColor, kBorderBottomColor, kBorderLeftColor,
                                     kBorderTopStyle, kBorderRightStyle, kBorderBottomStyle, kBorderLeftStyle,
                                     kBorderTopWidth, kBorderRightWidth, kBorderBottomWidth, kBorderLeftWidth};
    // Twelve edge properties and four radii make 16; mBorder adds the five image properties for
    // 21.
    const Group mBorderWithoutImage{mBorderWithoutRadius, kBorderTopRightRadius, kBorderBottomRightRadius,
                                    kBorderBottomLeftRadius, kBorderTopLeftRadius};
    const Group mBorderImage{kBorderImageSource, kBorderImageSlice, kBorderImageWidth, kBorderImageOutset,
                             kBorderImageRepeat};
    const Group mBorder{mBorderWithoutImage, mBorderImage};
    const Group mOutline{kOutlineWidth, kOutlineStyle, kOutlineColor, kOutlineOffset};
    const Group mFont{kFontFamily, kFontWeight, kFontStretch, kFontStyle, kFontVariant, kFontSize, kColor};
    const Group mTextWithoutTransform{kDirection, kLineHeight, kBlockProgression, kTextAlign, kTextIndent};
    const Group mText{mTextWithoutTransform, kTextTransform};
    const Group mBox{kBoxShadow, kBoxSizing};
    const Group mMargin{kMarginTop, kMarginRight, kMarginBottom, kMarginLeft};
    const Group mPadding{kPaddingTop, kPaddingRight, kPaddingBottom, kPaddingLeft};
    const Group mWidthHeight{kWidth, kHeight};
    const Group mSpacing{mMargin, mPadding, mWidthHeight};
    const Group mPosition{kTop, kRight, kBottom, kLeft, kPosition};
    // The 16 border properties, ten of spacing and five of position make 31.
    const Group mInnerBorder{mBorderWithoutImage, mSpacing, mPosition};
    const Group mTFSpecificOfPanels{kDigitSet,
                                    kSpaceBefore,
                                    kSpaceAfter,
                                    kParaStyleTabInfo,
                                    kParagraphMarginLeft,
                                    kParagraphMarginRight,
                                    kCharacterDirection,
                                    kUseDefaultAppearance,
                                    kOverrideWithClassicTheme,
                                    kBaselineShift,
                                    kFillEffect,
                                    kHighlightColor,
                                    kTategaki,
                                    kRotation,
                                    kBordersBetweenReps,
                                    kBorderBaselineEnabled,
                                    kBoxShadowPersist};
    // Adds five properties to the 17 for panels. SetupPortal clears the last two again.
    const Group mTFSpecific{mTFSpecificOfPanels, kCharStyleStrikethrough, kCharStyleUnderline,
                            kGlyphVariant,       kTextVerticalAlign,      kTextyField};
};

}  // namespace

DefaultStylesMapping::DefaultStylesMapping(const State* state) : mState(state) {
    // The types must be taken by reference, because their addresses become the keys; the address
    // of a copy would match no look-up. Each type gets its own copy of the style, and emplace
    // keeps the first entry if a type is added twice.
    const auto add = [this](const BaseStyle& style, const auto&... types) { (mStyles.emplace(&types, style), ...); };
    const Builder builder(*state);
    add(builder.SetupBodyPart(), kBodyPart);
    add(builder.SetupPart(), kPart, kLayoutBackground, kFieldContainer);
    add(builder.SetupEditBox(), kFieldEditBox, kFieldSecureText, kFieldTextArea);
    add(builder.SetupDropdownList(), kFieldDropDownList, kFieldDropDownCalendar, kFieldPopUpMenu);
    add(builder.SetupCheckBoxSet(), kFieldCheckboxSet, kFieldRadioButtonSet);
    add(builder.SetupFieldDefaults(), kButton, kButtonBarSegment, kChart, kWebViewer);
    add(builder.SetupPopover(), kPopover);
    add(builder.SetupTextBox(), kTextBox);
    add(builder.SetupButtonBar(), kButtonBar);
    add(builder.SetupDotControl(), kDotControl);
    add(builder.SetupTabPanel(), kTabPanel);
    add(builder.SetupShape(), kShapeRectangle, kShapeRoundedRectangle, kShapeOval, kGraphics);
    add(builder.SetupLine(), kLine);
    add(builder.SetupPortal(), kPortal);
}

// A type based on kPart, other than the body, is led to kPart's entry, so it needs none of its
// own. The rest are found by address. The static empty style lets a miss return a reference that
// stays valid.
const BaseStyle& DefaultStylesMapping::GetDefaultStyles(const ObjectType& type) const {
    static const BaseStyle empty;
    const auto found = mStyles.find(type != kBodyPart && type.HasBaseType(kPart) ? &kPart : &type);
    return found == mStyles.end() ? empty : found->second;
}

bool DefaultStylesMapping::IsInDefaultStyles(const ObjectType& type, const Component& component,
                                             const Property& property) const {
    // Asks about the state given to the constructor; another state needs another mapping.
    return GetDefaultStyles(type).IsSet(component, *mState, property);
}

}  // namespace Zelto
