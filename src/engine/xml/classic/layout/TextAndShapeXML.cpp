// Text objects, the four shapes and the text blocks of text objects, buttons and tab panels.

#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/buttons/ButtonLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/layout/symbols/TFTextSymbolScanner.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"
#include "engine/xml/classic/XMLMergeField.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

/// Who owns a text block decides what else the block carries.
enum class TextOwner : uint8_t { kTextObject, kButton, kTabPanel };

constexpr const char* kTextObjTag = "TextObj";
// Opens with a space and ends in the opening quote, so a closing quote must follow the value.
constexpr const char* kTextFlagsAttr = " flags=\"";
constexpr const char* kTableViewVisibilityAttr = " tableViewVisibility=\"";
constexpr const char* kRenderFormatOpen = "<RenderFormat renderType=\"";
constexpr const char* kRenderFormatClose = "</RenderFormat>";
// A bare name, because this attribute is set on a result tree and not appended to the output
// buffer.
constexpr const char* kQuickFindAttr = "quickFind";

/// The text flag that says the text holds merge symbols, which travel by name.
constexpr uint16_t kMergeSymbolFlag = ITextFlags::kTextFlagHasSymbols;

}  // namespace

// Writing

void XMLOStreamLayout::SaveTextObj(TextLayoutObject& text, int tableViewVisibility) {
    // The head opens the object element that EndObjectTag closes, so everything else has to be
    // written between them. The style of a text object goes inside its text block, not directly
    // under the object as for a shape.
    SaveObjectHead(text, textType);
    SaveTextInfo(text, tableViewVisibility);
    SaveHideCondition(text);
    EndObjectTag();
}

void XMLOStreamLayout::SaveShapeObj(ShapeLayoutObject& shape, const char* typeValue) {
    SaveObjectHead(shape, typeValue);
    SaveObjectIStyle(shape.GetStyle(), true, nullptr, true);
    SaveHideCondition(shape);
    SaveRenderFormat(shape);
    EndObjectTag();
}

// The format is the element's only content and sits in the attribute, where SetRenderFormat looks
// for it.
void XMLOStreamLayout::SaveRenderFormat(ShapeLayoutObject& shape) {
    AppendToBuffer(kRenderFormatOpen);
    WriteValue<unsigned char>(shape.GetRenderFormat());
    AppendToBuffer(quoteWEndTag);
    AppendToBuffer(kRenderFormatClose);
}

namespace {

/// Writes one text block; the three owners differ only by the table of their kind.
class TextBlockWriter {
public:
    // Holds references to the stream's own scratch text and data, so it is built anew for each
    // call and dropped right after it. The XML facade may be null.
    TextBlockWriter(XMLOStreamLayout& writer, Text& scratch, DBData& data, TF_XML* xml)
        : mWriter(writer), mText(scratch), mData(data), mXML(xml) {}

    void Write(LayoutObject& owner, TextOwner kind, int tableViewVisibility) {
        auto* flags = owner.As<ITextFlags>();
        // An owner without text flags is written with flags 0 and therefore gets no conversion and
        // no field list.
        const uint16_t textFlags = flags ? flags->GetTextFlags() : 0;
        mWriter.AppendToBuffer(beginTag);
        mWriter.AppendToBuffer(kTextObjTag);
        mWriter.AppendToBuffer(kTextFlagsAttr);
        mWriter.WriteValue<unsigned short>(textFlags);
        mWriter.AppendToBuffer(quote);
        // A negative visibility means that none is given, which is what buttons and tab panels
        // pass; 0 is a real value and is written.
        if (kind == TextOwner::kTextObject && tableViewVisibility >= 0) {
            mWriter.AppendToBuffer(kTableViewVisibilityAttr);
            mWriter.WriteValue<int>(tableViewVisibility);
            mWriter.AppendToBuffer(quote);
        }
        mWriter.AppendToBuffer(endTag);
        mWriter.AppendToBuffer(lineFeed);

        // A tab panel writes no attributes or style here, matching the reader, which skips both
        // for panels.
        if (kind != TextOwner::kTabPanel) {
            mWriter.SaveExtendedAttributes(owner);
            mWriter.SaveObjectIStyle(owner.GetStyle(), true, nullptr, true);
        }

        // The scratch text is shared by all blocks. Without the reset, an owner that has no data
        // to load would be written with the text of the block before it.
        mText.ResetAllStyleBuffers();
        (void)mText.TextBuffer::Reset();
        // Loads through mData, while the steps below read mText; they rely on this call having
        // filled it.
        if (const auto* data = owner.As<IExtendedData>()) data->LoadData(mData);
        TLayoutObjectAttrs attrs(nullptr);
        if (const auto* extended = owner.As<IExtendedAttrs>()) extended->GetExtendedAttrs(attrs);
        // Stands in for the run's own style when the text has just one character run. An owner
        // without extended attributes supplies the style of an empty attribute set.
        const CharacterStyle baseStyle = attrs.GetTextStyle(TFStyle::kNormal);
        // Copied before the character vector is written, because that call replaces the merge
        // symbols in mText by names, and the field list is scanned from the original symbols.
        Text original = mText;
        const bool convert = (textFlags & kMergeSymbolFlag) != 0;
        // The characters come first for two reasons: the conversion happens in this call, and the
        // reader lays paragraph runs over text it already has.
        mWriter.SaveCharacterStyleVector(mText, baseStyle, convert, owner);
        mWriter.SaveParagraphStyleVector(mText);

        // The list is written only in the design report mode and only when the flags say that the
        // text holds merge symbols.
        if (mWriter.IsDDRMode() && convert) WriteFieldList(owner, kind, original);

        mWriter.AppendToBuffer(bEndTag);
        mWriter.AppendToBuffer(kTextObjTag);
        mWriter.AppendToBuffer(endTag);
        mWriter.AppendToBuffer(lineFeed);
    }

private:
    /// The merge fields of the design report; a list that cannot be rendered is left out.
    void WriteFieldList(LayoutObject& owner, TextOwner kind, Text& text) {
        // Only the list of a text object asks for the clipboard forms.
        const uint32_t outputFlags = kind == TextOwner::kTextObject ? uint32_t{TF_XML_Results::kClipboardForms} : 0;
        auto tree = MakeRefCounted<TF_XML_Results>(outputFlags);
        TFTextSymbolScanner scanner(text);
        const TFLayout& layout = mWriter.GetLayout();
        XMLMergeField fields(mWriter.GetFileUser(), layout.GetTableAliasKey(), scanner, tree);
        Node* list = fields.GetFieldList(nullptr, true);
        // The list can be null, in which case the attribute is skipped. An owner without quick
        // find support counts as not enabled.
        if (kind == TextOwner::kTextObject && list) {
            const auto* quickFind = owner.As<IQuickFind>();
            const bool enabled = quickFind && quickFind->IsEnabledForQuickFind();
            tree->SetAttribute(unistring::FromUTF8(kQuickFindAttr), enabled ? kTFXML_True : kTFXML_False, list);
        }
        Text rendered;
        const TF_XML xml;
        // Uses the facade given to the writer, or a local one if there is none; the local object
        // is declared first so that the reference stays valid through the call below.
        const TF_XML& facade = mXML ? *mXML : xml;
        // A result that tests true is an error, so the rendered text is copied out only when it
        // tests false.
        if (!facade.WriteBuffer(tree, rendered, {})) mWriter.WriteToBuffer(rendered);
    }

    XMLOStreamLayout& mWriter;
    Text& mText;
    DBData& mData;
    TF_XML* mXML;
};

}  // namespace

void XMLOStreamLayout::SaveTextInfo(TextLayoutObject& text, int tableViewVisibility) {
    TextBlockWriter(*this, mText, mData, mXML).Write(text, TextOwner::kTextObject, tableViewVisibility);
}

// Passes -1 because table view visibility applies to text objects alone.
void XMLOStreamLayout::SaveTextInfo(ButtonLayoutObject& button) {
    TextBlockWriter(*this, mText, mData, mXML).Write(button, TextOwner::kButton, -1);
}

void XMLOStreamLayout::SaveTextInfo(TabLayoutObject::Panel& tabPanel) {
    TextBlockWriter(*this, mText, mData, mXML).Write(tabPanel, TextOwner::kTabPanel, -1);
}

// Reading

uint32_t XMLIStreamLayout::AppendTextObject(ContainerLayoutObject& container, const Node* objectNode) {
    // The callback sees one child node at a time. The text block goes to SetTextObject and script
    // triggers are dropped; everything else is left to the common reader, whose result is ignored.
    return AppendNew(container, objectNode, std::make_unique<TextLayoutObject>(),
                     [this](TextLayoutObject& text, const Node* child) -> uint32_t {
                         if (child->name == kTFXML_LayObjTextObjTag) {
                             SetTextObject(text, child);
                         } else if (child->name != kTFXML_LayObjScriptTriggersTag) {
                             // A text object has no triggers.
                             (void)ReadCommonChild(text, child);
                         }
                         return 0;
                     });
}

uint32_t XMLIStreamLayout::AppendShapeObject(ContainerLayoutObject& container, const Node* objectNode,
                                             uint8_t typeCode) {
    // The type code becomes the object type as it stands, so the caller must pass the code of a
    // shape.
    return AppendNew(container, objectNode,
                     std::make_unique<ShapeLayoutObject>(static_cast<LayoutObjectType>(typeCode)),
                     [this](ShapeLayoutObject& shape, const Node* child) -> uint32_t {
                         const unistring& name = child->name;
                         // The style is a direct child of a shape, so it is taken here and not
                         // from within a text block.
                         if (name == kTFXML_StylesTag) {
                             SetObjectIStyle(shape.GetStyle(), child);
                         } else if (name == kTFXML_LayObjRenderFormatTag) {
                             SetRenderFormat(shape, child);
                         } else if (name != kTFXML_LayObjScriptTriggersTag) {
                             // A shape has no triggers.
                             (void)ReadCommonChild(shape, child);
                         }
                         return 0;
                     });
}

void XMLIStreamLayout::SetRenderFormat(ShapeLayoutObject& shape, const Node* renderFormatNode) {
    // Without the attribute the shape keeps the format it was created with; only the low eight
    // bits of the number are used.
    for (const Node* attribute = mTree->GetFirstAttribute(renderFormatNode); attribute; attribute = attribute->next) {
        if (attribute->name == kTFXML_LayObjRenderTypeTag) {
            shape.SetRenderFormat(static_cast<uint8_t>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        }
    }
}

// Leaves the finished text in the scratch member and stores nothing in the owner. Each caller
// saves it afterwards, before another block empties the scratch text again.
void XMLIStreamLayout::ReadTextBlockChildren(LayoutObject& owner, const Node* textObjNode, bool withStyles) {
    // Every block starts from an empty text, so that nothing of an earlier text or calculation leaks into it.
    EmptyScratchText();
    auto* flags = owner.As<ITextFlags>();
    // The flags are read before the children because they decide whether the block is converted.
    // An owner without text flags ignores the attribute.
    for (const Node* attribute = mTree->GetFirstAttribute(textObjNode); attribute; attribute = attribute->next) {
        if (attribute->name == kTFXML_LayObjAttribFlagsTag && flags) {
            flags->SetTextFlags(static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        }
    }
    const bool convert = flags && flags->HasTextFlag(kMergeSymbolFlag);
    // Children are handled in document order, and the writer's order matters: style first, then
    // character runs, then paragraph runs. A paragraph vector ahead of the characters would find
    // no text to style.
    for (const Node* child = mTree->GetFirstChild(textObjNode); child; child = child->next) {
        const unistring& name = child->name;
        if (withStyles && name == kTFXML_LayObjExtendedAttrsTag) {
            SetExtendedAttributes(owner, child);
        } else if (withStyles && name == kTFXML_StylesTag) {
            SetObjectIStyle(owner.GetStyle(), child);
            // Uses the style just read, so that the default paragraph style is in place before the
            // first run is appended.
            mText.SetDefaultStyle(owner.GetStyle().GetParagraphStyle(TFStyle::kSelf, TFStyle::kNormal));
        } else if (name == kTFXML_LayObjCharStyleVectTag) {
            SetCharacterStyleVector(child, convert);
        } else if (name == kTFXML_LayObjParaStyleVectTag) {
            SetParagraphStyleVector(child);
        }
    }
    // The runs were measured in name form; only the whole block turns names into keys.
    if (convert) ConvertFieldsToKeysAndSymbolsToIDs();
}

// Saves only after the whole block is read, when the names have been turned back into keys.
void XMLIStreamLayout::SetTextObject(TextLayoutObject& text, const Node* textObjNode) {
    ReadTextBlockChildren(text, textObjNode, true);
    text.SaveData(mData);
}

void XMLIStreamLayout::SetTextObject(ButtonLayoutObject& button, const Node* textObjNode) {
    ReadTextBlockChildren(button, textObjNode, true);
    button.SaveData(mData);
}

void XMLIStreamLayout::SetTextObject(TabLayoutObject::Panel& tabPanel, const Node* textObjNode) {
    // Any attributes or style found in a panel's block are passed over, since the panel is read
    // without styles.
    ReadTextBlockChildren(tabPanel, textObjNode, false);
    // A panel with a calculation keeps it: the block is still read, along with its flags, but its
    // text is not stored.
    if (!tabPanel.HasPanelCalc()) tabPanel.SaveData(mData);
}

}  // namespace Zelto
