// External objects: web viewers with their settings and calculations, and charts, whose content the host's hooks
// write and read.

#include "datacore/file/DBFileUser.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjCalcIndexIter.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/xml/classic/layout/GraphicXML.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

// WriteStartTag and WriteEndTag take this bare element name, while the chart path spells the same
// name out itself when it builds its tree.
constexpr const char* kExternalObjTag = "ExternalObj";
// Each attribute constant brings its leading space, equals sign and opening quote, so whatever
// follows it has to write the value and then the closing quote.
constexpr const char* kTypeIDAttr = " typeID=\"";
constexpr const char* kTypeIndexAttr = " typeIndex=\"";
constexpr const char* kExternalFlagSetAttr = " externalFlagSet=\"";
/// What the chart's "ExternalObj" is rendered with, besides the tree's own output flags.
constexpr uint32_t kChartOutputFlags = 6;

/// The type code of a "typeID" value, when it has all four characters.
bool FullTypeCode(const unistring& text, QuadChar& type) {
    // A shorter text leaves the output argument untouched, so callers may use it only after a true
    // result.
    if (text.size() < 4) return false;
    type = StreamTypeFromText(text);
    return true;
}

}  // namespace

// Writing

void XMLOStreamLayout::SaveExternalObj(ExternalLayoutObject& external) {
    // Only the web viewer code takes the first path; an object of every other type code is written
    // the way a chart is.
    if (external.GetExternalTypeID() == QuadChar::kObjType_Webviewer) {
        SaveWebviewerObj(external);
    } else {
        SaveChartObj(external);
    }
}

// The head opens the object element and EndObjectTag closes it, so everything about the viewer has
// to be written between the two. The hide condition comes before the external element here and
// near the end for a chart; the reader picks children by name and accepts both orders.
void XMLOStreamLayout::SaveWebviewerObj(ExternalLayoutObject& viewer) {
    SaveObjectHead(viewer, externalType);
    SaveHideCondition(viewer);
    SaveWebviewerInfo(viewer);
    EndObjectTag();
}

// Extended attributes, styles and calculations are nested inside the external element, and
// SetWebviewerObject looks for them among that element's children. A chart writes the first two
// beside the element instead.
void XMLOStreamLayout::SaveWebviewerInfo(ExternalLayoutObject& viewer) {
    WriteStartTag(kExternalObjTag);
    AppendToBuffer(kTypeIDAttr);
    AppendAttributeWithEscapes(StreamTypeText(viewer.GetExternalTypeID()));
    AppendToBuffer(quote);
    // The start tag is still open here. Sixteen bits are written for the subtype and for the
    // flags, the same width that SetExternalAttributes stores.
    WriteAttribute(kTypeIndexAttr, static_cast<unsigned short>(viewer.GetExternalSubType()));
    WriteAttribute(kExternalFlagSetAttr, static_cast<unsigned short>(viewer.GetExternalFlags()));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    SaveExtendedAttributes(viewer);
    SaveObjectIStyle(viewer.GetStyle(), true, nullptr, true);
    // A viewer without a store has no calculations to write, but its element is still closed
    // below.
    if (const LayoutObjectStore* store = viewer.GetLayoutObjectStore()) {
        LayoutObjCalcIndexIter indexes(*store, viewer);
        // GetNextCalcIndex supplies the next index through its argument and ends the loop by
        // returning false, which is why there is no increment.
        for (int16_t index = 0; indexes.GetNextCalcIndex(index);) {
            (void)mText.TextBuffer::Reset();
            // mText is scratch text shared by the writer's methods. It is emptied together with
            // its style buffers before each formula, so that nothing of the previous one runs into
            // the next.
            mText.ResetAllStyleBuffers();
            // A result of zero means that the formula was fetched into mText, from where
            // SaveCalculation takes it. Any other result skips this index and the loop goes on.
            // The index is written along with the formula because the reader needs it to choose
            // the slot.
            if (!viewer.GetCalculationText(mText, index)) SaveCalculation(&index, true);
        }
    }
    WriteEndTag(kExternalObjTag);
}

// Extended attributes and styles follow the external element as its siblings, where
// AppendExternalObject handles them, so they do not mix with the content that the hook puts inside
// the element.
void XMLOStreamLayout::SaveChartObj(ExternalLayoutObject& chart) {
    SaveObjectHead(chart, externalType);
    SaveChartInfo(chart);
    SaveExtendedAttributes(chart);
    SaveObjectIStyle(chart.GetStyle(), true, nullptr, true);
    SaveHideCondition(chart);
    EndObjectTag();
}

// The external element is built as a tree and not appended as text, because the hook adds the
// content to a tree node. The finished tree is then rendered into the output in one go.
void XMLOStreamLayout::SaveChartInfo(ExternalLayoutObject& chart) {
    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(0);
    Node* node = tree->AppendChild(u"ExternalObj", {}, nullptr, nullptr, true);
    // Set last first, so that they are rendered in document order.
    tree->SetAttribute(u"externalFlagSet", unistring::FromUTF8(to_string(unsigned{chart.GetExternalFlags()})), node);
    tree->SetAttribute(u"typeIndex", unistring::FromUTF8(to_string(unsigned{chart.GetExternalSubType()})), node);
    tree->SetAttribute(u"typeID", StreamTypeText(chart.GetExternalTypeID()), node);
    // Without a hook from the host, the chart travels without its content.
    if (gSaveAsXML) gSaveAsXML(*tree, node, chart);
    // The flags are read after the hook has run, so changes it made to them take part in the
    // rendering.
    const uint32_t flags = tree->GetXMLOutputFlags();
    // The extra bits are added to those already set: flags of 1 become 7 for the rendering and are
    // put back to 1 afterwards.
    tree->SetXMLOutputFlags(flags | kChartOutputFlags);
    WriteTree(tree);
    tree->SetXMLOutputFlags(flags);
}

// Reading

uint32_t XMLIStreamLayout::AppendExternalObject(ContainerLayoutObject& container, const Node* objectNode) {
    // AppendNew gets a new object and a handler for the children of its element. The handler
    // returns 0 for every child, and the result of ReadCommonChild is dropped, so an unknown child
    // is not reported as an error from here.
    return AppendNew(container, objectNode, std::make_unique<ExternalLayoutObject>(),
                     [this](ExternalLayoutObject& external, const Node* child) -> uint32_t {
                         const unistring& name = child->name;
                         if (name == kTFXML_LayObjExternalObjTag) {
                             // The type decides how the element is read, so it is looked up before
                             // anything is stored. A missing attribute gives a default code, and
                             // an element whose code matches neither kind is passed over with its
                             // attributes and children.
                             const Node* typeID = mTree->FindAttribute(kTFXML_LayObjAttribTypeIDTag, child);
                             const QuadChar type = typeID ? StreamTypeFromText(typeID->value) : QuadChar();
                             if (type == QuadChar::kObjType_Webviewer) {
                                 SetWebviewerObject(external, child);
                             } else if (type == QuadChar::kObjType_Chart) {
                                 SetChartObject(external, child);
                             }
                         } else if (name == kTFXML_LayObjExtendedAttrsTag) {
                             // Charts have their extended attributes and styles at this level;
                             // those of a web viewer are met inside its external element.
                             SetExtendedAttributes(external, child);
                         } else if (name == kTFXML_StylesTag) {
                             SetObjectIStyle(external.GetStyle(), child);
                         } else {
                             (void)ReadCommonChild(external, child);
                         }
                         return 0;
                     });
}

// Attributes may come in any order. Unknown ones are ignored, and one that is absent leaves the
// object's present value alone.
void XMLIStreamLayout::SetExternalAttributes(ExternalLayoutObject& external, const Node* node) {
    for (const Node* attribute = mTree->GetFirstAttribute(node); attribute; attribute = attribute->next) {
        const unistring& name = attribute->name;
        QuadChar type;
        if (name == kTFXML_LayObjAttribTypeIDTag) {
            // A code of fewer than four characters does not replace the type ID that the object
            // already has.
            if (FullTypeCode(attribute->value, type)) external.SetExternalTypeID(type);
        } else if (name == kTFXML_LayObjAttribTypeIndexTag) {
            // Only the low sixteen bits are kept, so a value of 65537 would be stored as 1.
            external.SetExternalSubType(static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        } else if (name == kTFXML_LayObjAttribExtFlagSetTag) {
            external.SetExternalFlags(static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        }
    }
}

// The element's own attributes are applied first, then its children in document order; children
// with other names are skipped.
void XMLIStreamLayout::SetWebviewerObject(ExternalLayoutObject& viewer, const Node* node) {
    SetExternalAttributes(viewer, node);
    for (const Node* child = mTree->GetFirstChild(node); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_LayObjCalculationTag) {
            // The index is the first attribute of the element, whatever its name.
            const Node* index = GetFirstAttributeInDocument(child);
            // Without an attribute there is no slot to put the formula in, so this calculation is
            // skipped and the remaining children are still read.
            if (!index) continue;
            // The slot is the index that SaveWebviewerInfo wrote, which is a signed 16-bit number
            // there as well.
            const auto slot = static_cast<int16_t>(mTree->GetNodeValueAsSignedNumber(index));
            ReadCalculation(child,
                            [&](const Text& text) { return viewer.SetCalculation(text, DBDataType::kText, slot); });
        } else if (name == kTFXML_LayObjExtendedAttrsTag) {
            SetExtendedAttributes(viewer, child);
        } else if (name == kTFXML_StylesTag) {
            SetObjectIStyle(viewer.GetStyle(), child);
        }
    }
}

void XMLIStreamLayout::SetChartObject(ExternalLayoutObject& chart, const Node* node) {
    // Type, subtype and flags are in place before the hook sees the chart. The hook takes a
    // mutable node, hence the cast from the const pointers used throughout the reader.
    SetExternalAttributes(chart, node);
    // Without a hook from the host, the chart comes without its content.
    if (gLoadFromXML) gLoadFromXML(*mTree, const_cast<Node*>(node), chart);
}

}  // namespace Zelto
