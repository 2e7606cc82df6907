#pragma once

#include <cstdint>
#include <string>

#include "basekit/geometry/Coord.h"
#include "engine/style/values/CSSText.h"
#include "engine/style/values/Keywords.h"
#include "engine/web/css/WCStyleParams.h"

namespace Zelto {
class BaseStyle;
class DBFileUser;
class FieldLayoutObject;
class IStyle;
class LayoutObject;
class LayoutPart;
class PortalLayoutObject;
class PropertyMap;
class PropertyValue;
class SegmentedBarLayoutObject;
}  // namespace Zelto

namespace TFStyle {

class Component;
class ObjectType;
class Property;
class State;
struct Gradient;
struct Image;

/// Writes the browser client's CSS of one style, for one pass of `BaseStyle::SerializeToXWPCSS`: one rule for each
/// component and state, and the rules that the kind of object needs besides. A rule is its selector, "{", declarations
/// of the form "name:value;" and "} ", with no line breaks.
///
/// It keeps references to all it is given, which must outlive it, and owns nothing. Nothing fails: what is missing or
/// unknown gives no CSS. Any thread that may read the style and the object may use it.
class XWPObjectStyleHelper {
public:
    using Properties = Zelto::PropertyMap;

    /// `objectType` and `object` may be null: the CSS of a theme's style has no layout object. `selector` is the object
    /// selector that every rule begins with.
    XWPObjectStyleHelper(const Zelto::DBFileUser& file, const Zelto::WCStyleParams& params,
                         const Zelto::BaseStyle& style, const ObjectType* objectType, const std::string& selector,
                         const Zelto::LayoutObject* object);

    const Zelto::DBFileUser& GetFile() const { return mFile; }
    const Zelto::WCStyleParams& GetParams() const { return mParams; }
    const ObjectType* GetObjectType() const { return mObjectType; }
    /// The driver writes edit boxes a second time as drop-down lists.
    void SetObjectType(const ObjectType* type) { mObjectType = type; }

    // What is styled. Each answers from the object type, and else from the layout object.

    bool IsText() const;
    bool IsCalendar() const;
    bool IsDropdown() const;
    bool IsPopup() const;
    bool IsEditBox() const;
    bool IsTextArea() const;
    bool IsCheckBoxSet() const;
    bool IsRadioButtonSet() const;
    bool IsContainer() const;
    bool IsPortal() const;
    bool IsTabControl() const;
    bool IsTabPanel() const;
    bool IsDotControl() const;
    bool IsDotPanel() const;
    bool IsPopover() const;
    bool IsButton() const;
    bool IsButtonBar() const;
    bool IsButtonBarSegment() const;
    bool IsCheckBoxOrRadioButtonSet() const { return IsCheckBoxSet() || IsRadioButtonSet(); }
    bool IsEditBoxOrTextArea() const { return IsEditBox() || IsTextArea(); }
    bool IsFieldWithIcon() const { return IsCalendar() || IsDropdown() || IsPopup(); }
    bool IsFieldWithEditText() const { return IsEditBoxOrTextArea() || IsFieldWithIcon(); }
    bool IsField() const { return IsFieldWithEditText() || IsCheckBoxOrRadioButtonSet() || IsContainer(); }
    bool IsClassicTheme() const;

    // Groups of properties

    static bool IsSpecificFontProperty(int propertyId);
    static bool IsSpecificTextProperty(int propertyId);
    static bool IsTFSpecificCharacterStyleProperty(int propertyId);
    static bool IsTFSpecificParagraphStyleProperty(int propertyId);

    // Selectors

    /// Whether a component in a state gets no CSS at all.
    bool IgnoreComponentStateStyles(int componentId, int stateId) const;
    /// The whole selector of one rule. Empty for a tab control's caption in a state that has none.
    std::string ConstructCssSelector(int componentId, int stateId) const;
    std::string AddStateSelector(int componentId, int stateId) const;
    std::string GetComponentSelector(int componentId) const;
    std::string GetLayoutContainerSelector() const;
    std::string GetObjectIDSelector() const { return GetObjectIDSelector(mObject); }
    /// ".tf_object_" and the object's serial key; empty for no object.
    static std::string GetObjectIDSelector(const Zelto::LayoutObject* object);
    /// Empty unless the object shows edit text or is a container field.
    std::string ConstructPlaceholderTextSelector() const;
    /// The class, without its dot, of an object type; a list or calendar field without its icon is an edit box.
    static std::string GetObjectSelectorName(const ObjectType* type, const Zelto::LayoutObject* object);
    /// The object selector when a named style is written, else the tab controls of the layout.
    std::string GetTabControlPrefix() const;

    // The filter and the declarations of groups of properties

    /// Whether the main pass writes the property of this component and state as it stands.
    bool IsXWPCompatibleProperty(const Property& property, const Zelto::PropertyValue& value, int componentId,
                                 int stateId) const;
    /// One declaration, or an empty text when the property is missing.
    std::string GetSerializedPropertyCSS(const Properties& properties, const Property& property) const;
    std::string SerializeFontStylesToCSS(const Properties& properties) const;
    std::string SerializeTextStylesToCSS(const Properties& properties) const;
    /// Line heights of text objects become relative to their font size when the request asks for it.
    std::string SerializeFontSizeRelatedToCSS(const Properties& properties) const;
    std::string SerializeTextDecorationToCSS(const Properties& properties) const;
    std::string SerializeHighlightToCSS(const Properties& properties) const;
    std::string SerializeTabUseDefaultStyleBackgroundToCSS(const Properties& properties) const;

    // Steps of a pass for each component and state. `rules` receives whole rules; `selector` and `declarations` are
    // those of the pair's own rule, which the driver writes afterwards when its declarations are not empty.

    void PostProcessComponentStateCSS(int componentId, int stateId, const Properties& properties, std::string& rules,
                                      std::string& selector, std::string& declarations) const;
    void PostProcessBackgroundProperty(int componentId, const Properties& properties, std::string& declarations,
                                       std::string& rules) const;
    /// A background size that makes a picture of another resolution than 72 dpi show at its own size.
    std::string GetAdjustedBackgroundImageSizeCSS(const Image& image, const Zelto::DBFileUser* file) const;
    void PostProcessTabPropertiesCSS(int componentId, int stateId, std::string& rules, std::string& declarations,
                                     const Properties& properties) const;
    void PostProcessDotPropertiesCSS(int componentId, int stateId, std::string& rules, std::string& declarations,
                                     const Properties& properties) const;
    void PostProcessTFSpecificCharacterStyleProperties(const Properties& properties, int componentId, int stateId,
                                                       const std::string& selector, std::string& rules) const;
    void PostProcessTFSpecificParagraphStyleProperties(const Properties& properties, const std::string& selector,
                                                       std::string& rules) const;
    void PostProcessIconBorderProperties(const Properties& properties, int componentId, int stateId,
                                         const std::string& selector, std::string& rules) const;
    /// Writes the borders between repetitions, and empties `declarations` for the `repeat_border` component.
    void PostProcessRepeatBorderProperties(const Properties& properties, int componentId, int stateId,
                                           std::string& rules, std::string& declarations) const;
    void PostProcessPlaceholderTextCSS(int componentId, int stateId, std::string& selector,
                                       std::string& declarations) const;
    void PostProcessSegmentedBarObjectCSS(int componentId, std::string& rules, std::string& selector,
                                          std::string& declarations) const;
    /// Border images with their slices in pixels of the picture.
    void PostProcessBorderImageCSS(const Zelto::BaseStyle& style, int componentId, int stateId,
                                   const Properties& properties, const ObjectType* objectType,
                                   std::string& declarations) const;
    void PostProcessTextComponentStateProperties(const Properties& properties, std::string& declarations, int stateId,
                                                 std::string& rules, std::string& selector) const;

    // Steps of a pass after the last pair

    void PostProcessFieldRepetitionBorders(std::string& rules) const;
    void PostProcessObjectTypeCSS(std::string& rules) const;

    // Icons

    /// The icon type and colour of a property map: none and black unless it sets an icon.
    void GetIconTypeAndColor(const Properties& properties, IconType& type, std::string& color) const;
    void AddIconImageCSS(const State& state, IconType type, const std::string& color, const std::string& selector,
                         std::string& rules) const;
    /// The icon's SVG document in that colour; empty for a type without one.
    static std::string GetSVGIcon(IconType type, const std::string& color);
    /// Gives the shapes of class "tf_fill" the colour.
    static std::string InjectFillColorIntoSVG(std::string_view svg, const std::string& color);
    void AddIconSize(std::string& rules, Zelto::Coord width, Zelto::Coord height, double widthRatio,
                     double heightRatio) const;
    std::string GetIconSelector() const;
    void GetTextComponentPaddingsProperties(const Properties& properties, std::string& out) const;
    void GetTextComponentLengthProperty(const Properties& properties, const Property& margin, const Property& padding,
                                        std::string& out) const;
    /// The rules that the classic theme lacks.
    void AddMissingThemeCSS(std::string& rules) const;

    // Rules of whole objects. `selector` is the typed object selector.

    void PostProcessRotationCSS(const std::string& objectClassName, std::string& rules) const;
    void PostProcessEditTextObjectCSS(const Zelto::FieldLayoutObject* field, const std::string& selector,
                                      std::string& rules) const;
    void PostProcessFieldObjectTypeIconCSS(const Zelto::FieldLayoutObject& field, const std::string& selector,
                                           std::string& rules) const;
    void PostProcessContainerObjectCSS(const Zelto::FieldLayoutObject& field, const std::string& selector,
                                       std::string& rules) const;
    void PostProcessFieldObjectPlaceholderTextAlignmentCSS(std::string& rules) const;
    void PostProcessPortalObjectCSS(const Zelto::PortalLayoutObject* portal, const std::string& selector,
                                    std::string& rules) const;
    void PostProcessButtonBarObjectCSS(const Zelto::SegmentedBarLayoutObject* bar, const std::string& selector,
                                       std::string& rules) const;
    void PostProcessTabControlObjectCSS(const std::string& selector, std::string& rules) const;
    void PostProcessTabPanelObjectCSS(const std::string& selector, std::string& rules) const;
    void PostProcessDotControlObjectCSS(const std::string& selector, std::string& rules) const;
    void PostProcessPopoverObjectCSS(const std::string& selector, std::string& rules) const;
    void PostProcessLineObjectCSS(const std::string& objectClassName, std::string& rules) const;
    void PostProcessButtonObjectCSS(const std::string& selector, std::string& rules) const;
    void ProcessIconPadding(const Zelto::FieldLayoutObject& field, const State& state, IconType iconType,
                            const std::string& selector, std::string& rules) const;

    // Gradients and popover anchors

    /// An SVG gradient element under the id; empty for no gradient.
    std::string GetGradientSVG(const Gradient& gradient, const std::string& id) const;
    /// A rule for one of the four anchor classes, whose picture is a triangle filled with `fill`.
    void AddPopoverAnchorCSS(const std::string& fill, const std::string& definitions, const std::string& anchorClass,
                             const std::string& prefix, std::string& rules) const;

    // Buttons

    std::string CreateButtonImageCSS(const std::string& selector, const std::string& base64,
                                     const std::string& imageType) const;
    std::string CreateButtonSVGCSS(const State& state, const Zelto::BaseStyle& style, const std::string& selector,
                                   const std::string& svg) const;
    std::string GenerateButtonTextAlignmentCSS(TextAlignValue horizontal, TextVerticalAlignValue vertical,
                                               std::uint8_t displayType) const;

    // Border images and offsets

    void OutputPropertyToStream(const Properties& properties, const Property& property, const ObjectType* objectType,
                                std::string& out) const;
    void UpdateImageSliceBorderStyle(const Properties& properties, const Property& property, std::string& out) const;
    /// The border thickness that an object's own top or left edge takes from the positions of its members.
    static int GetBorderOffset(const Zelto::DBFileUser& file, XWPClientType client, const Zelto::IStyle& style,
                               const Component& component, bool top);
    /// Moves a position inside a part or a parent object by the parent's border.
    static void AdjustPositionByParentBorder(const Zelto::DBFileUser& file, XWPClientType client, int& position,
                                             bool top, const Zelto::LayoutPart* part, const Zelto::LayoutObject* parent,
                                             bool popover);

    /// The PostScript name of a well-known font family, by which browsers find it; empty for any other.
    static std::string GetPostScriptFontName(std::string family);

private:
    bool IsType(const ObjectType& type) const;
    const Zelto::FieldLayoutObject* Field() const;
    /// The layout object's own style, or else the style being written.
    const Zelto::IStyle& ObjectOrWrittenStyle() const;
    /// The custom style name, escaped to stand in a selector.
    std::string CustomStyleClass() const;
    std::string SelectorSuffix() const;
    std::uint64_t ObjectKey() const;

    const Zelto::DBFileUser& mFile;
    const Zelto::WCStyleParams& mParams;
    const Zelto::BaseStyle& mStyle;
    const ObjectType* mObjectType;
    const std::string& mSelector;
    const Zelto::LayoutObject* mObject;
};

}  // namespace TFStyle
