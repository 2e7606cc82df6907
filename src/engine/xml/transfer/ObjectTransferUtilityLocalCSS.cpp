// Local styles of layout objects, parts and layouts as CSS in transfer documents, the named styles of a layout, and the
// grid of a layout part.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include <string>

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/TFLayout.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"
#include "engine/theme/ImageMemoryManager.h"
#include "engine/theme/TFTheme.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

/// A new child of `parent` holding the CSS.
Node* AddCSS(TF_XML_Results& xml, Node* parent, std::u16string_view name, const std::string& css) {
    // The element is created empty and filled afterwards. CDATA keeps characters that CSS may
    // hold, such as ">" or "&", from being read as markup. ExtractLocalCSS reads the text back
    // with GetNodeValueWithoutCDATAIfPresent.
    Node* node = xml.AddChild(name, {}, parent);
    xml.SetValueAsCDATA(node, unistring::FromUTF8(css));
    return node;
}

/// A grid measure of the document; 0 and what is absent keep the part's own.
int GridMeasure(const TF_XML_Results& xml, std::u16string_view name, const Node* display, int current) {
    // An absent attribute counts as 0 here, so a width of 0 in a document cannot be told from no
    // width. With a current value of 8, "12" gives 12, while "0" and no attribute both give 8.
    const auto value = static_cast<int>(xml.GetAttribute(name, display).StringToNum());
    return value != 0 ? value : current;
}

}  // namespace

// Writes up to two children of `element`: the merged style, only for a layouts transfer that asks
// for full CSS, and the style's own CSS under `elementName`. The returned node is that second one.
// nullptr therefore means that the style has no CSS of its own, even when a full CSS element was
// added.
Node* ObjectTransferUtility::EmbedLocalCSS(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                           const ObjectStyle& style, const DBFileUser& file,
                                           const unistring& elementName, const TFLayout* layout,
                                           const unistring& customStyleType) {
    if (!element) return nullptr;
    // Layout directives of templates carry the whole style, inherited values included.
    if (const auto* layouts = dynamic_cast<const ObjectTransferLayouts*>(transfer); layouts && layouts->GetFullCSS()) {
        // The cast also yields null for a null `transfer`, so such a caller simply gets no full
        // CSS. New children go to the front of their parent, so this element ends up behind the
        // local one that is added later.
        const std::string full = style.GetMergedStyle(true).SerializeToCSS(&file, nullptr, {});
        if (!full.empty()) AddCSS(xml, element, kXMLEngine_FullCSS_Tag, full);
    }
    // The same name serves the serializer, the lookup of the display name and the "name"
    // attribute, from which ExtractLocalCSS restores it.
    const unistring name = style.GetCustomStyleName();
    const std::string css = style.SerializeToCSS(&file, nullptr, name);
    // A style without CSS of its own gets no element, and with it no name or type attribute.
    if (css.empty()) return nullptr;
    Node* local = AddCSS(xml, element, elementName, css);
    if (!local) return nullptr;
    // Display names belong to the layout. Without one the attribute is still written, but empty.
    xml.SetAttribute(kXMLEngine_displayName_Attribute, layout ? layout->GetDisplayNameForNamedStyle(name) : unistring(),
                     local);
    xml.SetAttribute(kXMLEngine_name_Attribute, name, local);
    xml.SetAttribute(kXMLEngine_type_Attribute, customStyleType, local);
    return local;
}

// Tells where the style's custom name is defined, as the tag text that goes into a "type"
// attribute. The theme is asked before the layout's local styles, so a name that both define
// counts as the theme's. The object type must match as well: a name that the theme defines only
// for another type of object does not count. Without a layout, or when neither defines the name,
// the style is the object's own.
unistring ObjectTransferUtility::GetCustomStyleType(const ObjectStyle& style, const TFLayout* layout) {
    if (layout) {
        const unistring name = style.GetCustomStyleName();
        const TFTheme* theme = layout->GetTheme();
        const ThemeDef* themeStyles = theme ? theme->GetStyles() : nullptr;
        // Both the theme and its styles may be missing. The search then goes on with the layout's
        // local styles.
        if (themeStyles && themeStyles->HasCustomStyle(name, style.GetObjectType())) {
            return unistring(kXMLEngine_ThemeCustomStyle_Tag);
        }
        const ThemeDef* localStyles = layout->GetLocalStyles();
        if (localStyles && localStyles->HasCustomStyle(name, style.GetObjectType())) {
            return unistring(kXMLEngine_LayoutCustomStyle_Tag);
        }
    }
    return unistring(kXMLEngine_ObjectCustomStyle_Tag);
}

// Applies the CSS of the children of `element` to `style` in document order, so a later element is
// deserialized on top of an earlier one. The return value speaks only of elements called
// `elementName`: a document with nothing but a full CSS element changes the style and still
// returns false. `images` is required, since the deserializer takes it by reference.
bool ObjectTransferUtility::ExtractLocalCSS(IObjectTransfer*, TF_XML_Results& xml, Node* element, ObjectStyle& style,
                                            ImageMemoryManager* images, const DBFileUser& file,
                                            const unistring& elementName, bool skipFullCSS) {
    if (!images || !element) return false;
    bool result = false;
    // Only the elements of the two names are asked for their text, so that the others stay unread.
    for (const Node* child = xml.GetFirstChild(element); child; child = child->next) {
        const bool own = child->name.CaseInsensitiveEqual(elementName);
        // The element's own name is tested first. With `skipFullCSS` set, a child called
        // `elementName` is still read, even if that name equals the full CSS tag.
        if (!own && (skipFullCSS || !child->name.CaseInsensitiveEqual(kXMLEngine_FullCSS_Tag))) continue;
        const unistring css = xml.GetNodeValueWithoutCDATAIfPresent(child);
        if (own) {
            // The last element of the name decides.
            result = !css.empty();
            if (!result) continue;
            style.DeserializeFromCSS(*images, file, css.ToUTF8());
            // The name comes from the attribute, not from the CSS, and is set after the CSS has
            // been applied. An element without the attribute thus does not leave the style with
            // the name it had before. Full CSS elements do not touch the name.
            style.SetCustomStyleName(xml.GetAttribute(kXMLEngine_name_Attribute, child));
        } else if (!css.empty()) {
            style.DeserializeFromCSS(*images, file, css.ToUTF8());
        }
    }
    return result;
}

// Writes one list element with a child for each named style of the layout that has CSS. Without
// local styles no list is made and nullptr is returned. If there are styles but none yields CSS,
// the list stays in the document without children and is returned all the same.
Node* ObjectTransferUtility::EmbedCustomLayoutStyles(TF_XML_Results& xml, Node* element, const DBFileUser& file,
                                                     const TFLayout& layout) {
    const ThemeDef* styles = layout.GetLocalStyles();
    if (!element || !styles || styles->GetCustomStyleMap().empty()) return nullptr;
    Node* list = xml.AddChild(kXMLEngine_LayoutCustomStyle_Tag, {}, element);
    // Each style goes first, so the document lists them in reverse of the layout's order.
    for (const auto& [key, style] : styles->GetCustomStyleMap()) {
        // A style is keyed by name and path together, so one name can occur several times in the
        // list with different paths. The path reaches the document only through the serializer,
        // while the attributes carry just the name and its display name.
        const auto& [name, path] = key;
        // An entry without a style object is treated like one without CSS, and is skipped.
        const std::string css = style ? style->SerializeToCSS(&file, &path, name) : std::string();
        if (css.empty()) continue;
        Node* node = AddCSS(xml, list, kXMLEngine_Style_Tag, css);
        xml.SetAttribute(kXMLEngine_displayName_Attribute, layout.GetDisplayNameForNamedStyle(name), node);
        xml.SetAttribute(kXMLEngine_name_Attribute, name, node);
    }
    return list;
}

// The grid content decides whether anything is written: a part that sets only a grid size gets no
// Display element. Once the content is set, width and height are both written as GetValue returns
// them, without asking whether they are set too.
Node* ObjectTransferUtility::EmbedCorvanGrid(TF_XML_Results& xml, Node* element, const LayoutPart& part) {
    const ObjectStyle& style = part.GetDefinition().style;
    if (!element || !style.IsSet(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kGridContent)) return nullptr;
    Node* display = xml.AddChild(kXMLEngine_Display_Tag, {}, element);
    xml.SetValueAsCDATA(display,
                        unistring::FromUTF8(style.GetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kGridContent)));
    xml.SetAttribute(kXMLEngine_width_Attribute,
                     unistring::NumToString(style.GetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kGridSizeWidth)),
                     display);
    xml.SetAttribute(kXMLEngine_height_Attribute,
                     unistring::NumToString(style.GetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kGridSizeHeight)),
                     display);
    return display;
}

// Counterpart of EmbedCorvanGrid, working directly on the part's definition through a reference.
// Without a Display element, or with an empty one, the part keeps its whole grid, sizes included,
// whatever attributes the element carries.
void ObjectTransferUtility::ExtractAndSetCorvanGrid(TF_XML_Results& xml, Node* element, LayoutPart& part) {
    const Node* display = element ? xml.GetNextChildByName(kXMLEngine_Display_Tag, element) : nullptr;
    if (!display) return;
    const unistring content = xml.GetNodeValueWithoutCDATAIfPresent(display);
    if (content.empty()) return;
    ObjectStyle& style = part.GetDefinition().style;
    style.SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kGridContent, content.ToUTF8());
    // The current sizes are fetched as fallbacks for GridMeasure. For a part of 12 by 10 and a
    // document with width "16" and no height, the result is 16 by 10.
    const int width = style.GetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kGridSizeWidth);
    const int height = style.GetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kGridSizeHeight);
    style.SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kGridSizeWidth,
                   GridMeasure(xml, kXMLEngine_width_Attribute, display, width));
    style.SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kGridSizeHeight,
                   GridMeasure(xml, kXMLEngine_height_Attribute, display, height));
}

}  // namespace Zelto
