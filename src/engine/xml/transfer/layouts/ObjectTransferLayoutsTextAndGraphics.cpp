/*
 * Writes text objects, graphics and the four simple shapes of a layout as XML, and reads them
 * back. A writer checks that the object is of its kind, then writes the kind's own element and the
 * sections that the kinds share, such as conditional formatting and tooltips. A reader gets its
 * object from BeginKindRead, fills it from those elements and returns it, or null where there is
 * no object to fill. Text takes the most care: its flags decide how its content is read, and merge
 * fields that the file lacks are reported through the list written beside it.
 */
#include <algorithm>
#include <vector>

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/symbols/TFTextSymbolScanner.h"
#include "engine/xml/classic/XMLMergeField.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayoutsKinds.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using enum LayoutObjectType;

/// Where a text object lists the fields that it merges, for people.
constexpr std::u16string_view kMergedFieldList = u"FieldList";
/// What stands between an occurrence and its field in a merge field's name.
constexpr std::u16string_view kMergeFieldTableSeparator = u"::";

/// The element of each kind of shape.
std::u16string_view ShapeElementName(LayoutObjectType type) {
    // One class serves all four shapes, so the type picks the element. The empty name for other
    // types is what makes XMLDeserialize_Object_Shape turn down a kind that is not a shape.
    switch (type) {
        case kLine: return kXMLEngine_Line_Tag;
        case kRect: return kXMLEngine_Rectangle_Tag;
        case kRoundedRect: return kXMLEngine_RoundedRectangle_Tag;
        case kOval: return kXMLEngine_Oval_Tag;
        default: return {};
    }
}

/// The stored value of an object as text.
Text LoadText(const ExtendedData& object) {
    DBData data;
    object.LoadData(data);
    return data.GetAsText();
}

/// The merge fields of a read text that stay by their names, as the text writes them: those that the file lacks.
std::vector<unistring> UnresolvedMergeFields(Text content) {
    // The scanner walks the function's own copy of the text from one merge field name to the next
    // until none is left. A name that the text repeats is listed again, which does not matter to a
    // search for a match.
    std::vector<unistring> names;
    TFTextSymbolScanner scanner(content);
    for (unistring name; scanner.GetNextSymbolType(TFTextSymbolScanner::SymbolType::kMergeFieldName);) {
        if (scanner.GetMergeVariable(name)) names.push_back(name);
    }
    return names;
}

/// Names each field of the list of merged fields that the text merges by a name that the file lacks: the list gives
/// every field that a writer's text merges, and this is where a merge that deleted one of them shows.
void NameUnresolvedMergeFields(const TF_XML_Results& xml, const Node* list, const std::vector<unistring>& unresolved) {
    // With nothing unresolved, no reference in the list gets a call.
    if (!list || unresolved.empty()) return;
    for (const Node* reference = xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, list); reference;
         reference = xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, list, reference)) {
        // The text may write a field alone or with its occurrence: City in the occurrence Clients
        // is looked for both as City and as Clients::City.
        const unistring field = xml.GetAttribute(kXMLEngine_name_Attribute, reference);
        const Node* occurrence = xml.GetNextChildByName(kXMLEngine_TableOccurrenceReference_Tag, reference);
        const unistring qualified =
            xml.GetAttribute(kXMLEngine_name_Attribute, occurrence) + unistring(kMergeFieldTableSeparator) + field;
        // Case is ignored, so clients::city matches too. An unresolved bare City matches the City
        // of each occurrence in the list, since it does not say which one it means.
        const bool merged = std::ranges::any_of(unresolved, [&](const unistring& name) {
            return name.CaseInsensitiveEqual(field) || name.CaseInsensitiveEqual(qualified);
        });
        // Each reference gets the call; the last argument is false for those that match an
        // unresolved name.
        ObjectTransferUtility::NameUnresolvedReference(xml, reference, !merged);
    }
}

}  // namespace

// Text

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Text(TF_XML_Results& xml, TF_XML_Result* element,
                                                               LayoutObject* object, const DBFileUser& file,
                                                               TFLayout* layout, const unistring& category) {
    // An object of another kind writes nothing at all. A null result at the end is different: no
    // text element came back, but the shared sections have been written.
    auto* text = object ? object->As<TextLayoutObject>() : nullptr;
    if (!text) return nullptr;
    XMLSerialize_Object_ConditionalFormatting(xml, element, *text, file);
    XMLSerialize_Object_HideCondition(xml, element, *text, file);
    XMLSerialize_Object_Tooltip(xml, element, *text, file);
    XMLSerialize_Object_Accessibility(xml, element, *text, file);
    XMLSerialize_Object_ExtendedAttributes(xml, element, *text);
    XMLSerialize_Object_LocalCSS(xml, element, text, file, layout);

    Text content = LoadText(*text);
    // The flag decides both how the content is embedded and whether the merged fields are listed.
    const bool symbols = text->HasTextFlag(ITextFlags::kTextFlagHasSymbols);
    Node* textElement = ObjectTransferUtility::EmbedLayoutText(this, xml, element, content, symbols, file, category);
    // The flags go inside the text element, where the reader looks for them, so without that
    // element they are not written.
    if (textElement) xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(text->GetTextFlags()), textElement);
    // The list needs the layout's table alias, so a text written without a layout has none. The
    // reader accepts that and then has no references to name.
    if (layout && symbols) {
        TFTextSymbolScanner scanner(content);
        const HBAbstractKey table = layout->GetTableAliasKey();
        RefCountedObjPtr<TF_XML_Results> results(&xml);
        XMLMergeField(file, table, scanner, results).GetFieldList(element, true);
    }
    XMLSerialize_Object_BaseProperties(xml, element, *text);
    return textElement;
}

// The object is returned even when the XML holds no text element; its flags and content then stay
// as BeginKindRead left them.
LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Text(TF_XML_Results& xml, TF_XML_Result* element,
                                                                LayoutPart*, ContainerLayoutObject* container,
                                                                TFLayout& layout) {
    bool replaced = false;
    auto* text = BeginKindRead<TextLayoutObject>(xml, element, container, replaced);
    if (!text) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    ReadObjectStyle(xml, element, *text, file, false);
    ReadSharedSections(xml, element, *text, file, false);
    // The list of the fields that the text merges is written for people: the text names them itself.
    const Node* merged = xml.GetNextChildByName(kMergedFieldList, element);
    xml.MarkReadWhole(merged);
    if (Node* textElement = xml.GetNextChildByName(kXMLEngine_Text_Tag, element)) {
        // The flags come first because the symbol flag among them tells ExtractLayoutText how to
        // take the content. Read later, the content would be taken by the flags that the object
        // had before.
        if (Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, textElement)) {
            text->SetTextFlags(static_cast<uint16_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum()));
        }
        Text content;
        // This call gets the outer element, not the text element found above. If it fails, the
        // object keeps the data it had.
        if (ObjectTransferUtility::ExtractLayoutText(this, xml, element, content,
                                                     text->HasTextFlag(ITextFlags::kTextFlagHasSymbols), file,
                                                     layout.GetTableAliasKey())) {
            if (text->HasTextFlag(ITextFlags::kTextFlagHasSymbols)) {
                // This has to follow the extraction, because the names that found no field are
                // looked up in the extracted content.
                NameUnresolvedMergeFields(xml, merged, UnresolvedMergeFields(content));
            }
            DBData data;
            (void)data.SetAsText(content, file, DBDataType::kText);
            text->SaveData(data);
        }
    }
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *text);
    if (replaced) CountReplacedObject();
    return text;
}

// Graphic

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Graphic(TF_XML_Results& xml, TF_XML_Result* element,
                                                                  LayoutObject* object, TFLayout& layout) {
    auto* graphic = object ? object->As<GraphicLayoutObject>() : nullptr;
    if (!graphic) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    Node* graphicElement = xml.AddChild(kXMLEngine_Graphic_Tag, {}, element);
    // Zero is left out, and the reader leaves the color alone when the attribute is missing. The
    // cast writes the 32 bits as an unsigned number, so -1 goes out as 4294967295.
    if (graphic->GetMixColor() != 0) {
        xml.SetAttribute(kXMLEngine_modifier_Attribute,
                         unistring::NumToString(static_cast<uint32_t>(graphic->GetMixColor())), graphicElement);
    }
    // The library picture goes first. The object's own text is written as external when no picture
    // was embedded, and if that text is empty too, the graphic carries neither.
    if (!ObjectTransferUtility::EmbedLibraryBinaryData(this, xml, graphicElement, file, graphic->GetLibraryKey(),
                                                       KUnknown, nullptr)) {
        if (const Text external = LoadText(*graphic); !external.empty()) {
            Node* externalElement = xml.AddChild(kXMLEngine_External_Tag, {}, graphicElement);
            // CDATA lets characters such as & and < stand in the text as they are.
            xml.SetValueAsCDATA(externalElement, external.GetString());
        }
    }
    Node* formatting = xml.AddChild(kXMLEngine_Formatting_Tag, {}, graphicElement);
    xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(graphic->GetPictFormat()), formatting);

    XMLSerialize_Object_ConditionalFormatting(xml, element, *graphic, file);
    XMLSerialize_Object_HideCondition(xml, element, *graphic, file);
    XMLSerialize_Object_Tooltip(xml, element, *graphic, file);
    XMLSerialize_Object_Accessibility(xml, element, *graphic, file);
    XMLSerialize_Object_LocalCSS(xml, element, graphic, file, &layout);
    XMLSerialize_Object_ExtendedAttributes(xml, element, *graphic);
    XMLSerialize_Object_BaseProperties(xml, element, *graphic);
    return graphicElement;
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Graphic(TF_XML_Results& xml, TF_XML_Result* element,
                                                                   LayoutPart*, ContainerLayoutObject* container,
                                                                   TFLayout& layout) {
    bool replaced = false;
    auto* graphic = BeginKindRead<GraphicLayoutObject>(xml, element, container, replaced);
    if (!graphic) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *graphic);
    ReadObjectStyle(xml, element, *graphic, file, false);
    ReadSharedSections(xml, element, *graphic, file, false);
    if (Node* graphicElement = xml.GetNextChildByName(kXMLEngine_Graphic_Tag, element)) {
        if (const unistring modifier = xml.GetAttribute(kXMLEngine_modifier_Attribute, graphicElement);
            !modifier.empty()) {
            // The step through uint32_t brings the sign back: 4294967295 becomes -1.
            graphic->SetMixColor(static_cast<int32_t>(static_cast<uint32_t>(modifier.StringToNum())));
        }
        const Node* formatting = xml.GetNextChildByName(kXMLEngine_Formatting_Tag, graphicElement);
        if (const Node* options = formatting ? xml.GetNextChildByName(kXMLEngine_Options_Tag, formatting) : nullptr) {
            graphic->SetPictFormat(static_cast<uint16_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum()));
        }
        // The key is set whatever ReadLibraryPicture gives, and the external text below is read
        // independently of it.
        graphic->SetLibraryKey(ReadLibraryPicture(xml, graphicElement, file));
        if (const Node* external = xml.GetNextChildByName(kXMLEngine_External_Tag, graphicElement)) {
            DBData data;
            (void)data.SetAsText(xml.GetNodeValueWithoutCDATAIfPresent(external), file.GetLocale(), DBDataType::kText);
            graphic->SaveData(data);
        }
    }
    if (replaced) CountReplacedObject();
    return graphic;
}

// Shapes

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Shape(TF_XML_Results& xml, TF_XML_Result* element,
                                                                LayoutObject* object, TFLayout& layout) {
    auto* shape = object ? object->As<ShapeLayoutObject>() : nullptr;
    if (!shape) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    XMLSerialize_Object_ConditionalFormatting(xml, element, *shape, file);
    XMLSerialize_Object_HideCondition(xml, element, *shape, file);
    XMLSerialize_Object_Tooltip(xml, element, *shape, file);
    XMLSerialize_Object_Accessibility(xml, element, *shape, file);
    XMLSerialize_Object_ExtendedAttributes(xml, element, *shape);
    XMLSerialize_Object_LocalCSS(xml, element, shape, file, &layout);
    Node* shapeElement = xml.AddChild(ShapeElementName(shape->GetType()), {}, element);
    // The render format is written for plain rectangles alone, not for rounded ones.
    if (shape->GetType() == kRect) {
        xml.SetAttribute(kXMLEngine_renderFormat_Attribute, unistring::NumToString(shape->GetRenderFormat()),
                         shapeElement);
    }
    XMLSerialize_Object_BaseProperties(xml, element, *shape);
    return shapeElement;
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Shape(TF_XML_Results& xml, TF_XML_Result* element,
                                                                 LayoutPart*, ContainerLayoutObject* container,
                                                                 TFLayout& layout, uint8_t kind) {
    const auto type = static_cast<LayoutObjectType>(kind);
    const std::u16string_view name = ShapeElementName(type);
    // The element has to match the kind: the oval kind with just a rectangle element inside gives
    // null. This is settled before BeginKindRead, so a mismatch creates and replaces no object.
    Node* shapeElement = element && !name.empty() ? xml.GetNextChildByName(name, element) : nullptr;
    if (!shapeElement) return nullptr;
    bool replaced = false;
    // The type goes along because ShapeLayoutObject stands for all four shapes, and the class
    // alone does not say which one is meant.
    auto* shape = BeginKindRead<ShapeLayoutObject>(xml, element, container, replaced, type);
    if (!shape) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    shape->SetRenderFormat(
        static_cast<uint8_t>(xml.GetAttribute(kXMLEngine_renderFormat_Attribute, shapeElement).StringToNum()));
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *shape);
    ReadObjectStyle(xml, element, *shape, file, false);
    ReadSharedSections(xml, element, *shape, file, false);
    if (replaced) CountReplacedObject();
    return shape;
}

}  // namespace Zelto
