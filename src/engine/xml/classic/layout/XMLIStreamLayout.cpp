// Parsing a layout clipboard document, the dispatch of its objects by type value and what every object shares.

#include "engine/xml/classic/layout/XMLIStreamLayout.h"

#include "basekit/thread/Task.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/TF_XML_Settings.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/symbols/TFTextSymbolAlgorithm.h"
#include "engine/session/TFFileUser.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

/// The result of a parse that had nothing to read.
constexpr int kNothingToParse = -1;

/// The reader of the kinds that can stand on their own in a list of objects.
using AppendKind = uint32_t (*)(XMLIStreamLayout&, ContainerLayoutObject&, const Node*);

// Ties a type value of the document to the function that reads such an object.
struct KindReader {
    XMLWord type;
    AppendKind append;
};

// The lambdas capture nothing and so convert to plain function pointers, with their parameter
// types taken from AppendKind. The four shape kinds share one reader and differ only in the type
// code they pass. A new kind needs a row here, or AppendLayoutObject passes over its objects.
constexpr KindReader kKindReaders[] = {
    {kTFXML_LayoutObjectTextTag, [](auto& r, auto& c, auto* n) { return r.AppendTextObject(c, n); }},
    {kTFXML_LayoutObjectFieldTag, [](auto& r, auto& c, auto* n) { return r.AppendFieldObject(c, n); }},
    {kTFXML_LayoutObjectRectTag,
     [](auto& r, auto& c, auto* n) { return r.AppendShapeObject(c, n, uint8_t(LayoutObjectType::kRect)); }},
    {kTFXML_LayoutObjectRRectTag,
     [](auto& r, auto& c, auto* n) { return r.AppendShapeObject(c, n, uint8_t(LayoutObjectType::kRoundedRect)); }},
    {kTFXML_LayoutObjectOvalTag,
     [](auto& r, auto& c, auto* n) { return r.AppendShapeObject(c, n, uint8_t(LayoutObjectType::kOval)); }},
    {kTFXML_LayoutObjectLineTag,
     [](auto& r, auto& c, auto* n) { return r.AppendShapeObject(c, n, uint8_t(LayoutObjectType::kLine)); }},
    {kTFXML_LayoutObjectGraphicTag, [](auto& r, auto& c, auto* n) { return r.AppendGraphicObject(c, n); }},
    {kTFXML_LayoutObjectGroupButtonTag, [](auto& r, auto& c, auto* n) { return r.AppendGroupObject(c, n); }},
    {kTFXML_LayoutObjectTabControlTag, [](auto& r, auto& c, auto* n) { return r.AppendTabControlObject(c, n); }},
    {kTFXML_LayoutObjectDotControlTag, [](auto& r, auto& c, auto* n) { return r.AppendDotControlObject(c, n); }},
    // A popover is read only inside its popover button.
    {kTFXML_LayoutObjectPopoverTag, [](auto&, auto&, auto*) { return uint32_t{0}; }},
    {kTFXML_LayoutObjectPortalTag, [](auto& r, auto& c, auto* n) { return r.AppendPortalObject(c, n); }},
    {kTFXML_LayoutObjectExternalObjectTag, [](auto& r, auto& c, auto* n) { return r.AppendExternalObject(c, n); }},
    {kTFXML_LayoutObjectButtonTag, [](auto& r, auto& c, auto* n) { return r.AppendButtonObject(c, n); }},
    {kTFXML_LayoutObjectPopoverButtonTag, [](auto& r, auto& c, auto* n) { return r.AppendPopoverButtonObject(c, n); }},
    {kTFXML_LayoutObjectSegmentedBarTag, [](auto& r, auto& c, auto* n) { return r.AppendSegmentedBarObject(c, n); }},
};

}  // namespace

// Parses at once, so the tree is ready before the first paste. The body relies on mXML and mTree
// being set by then. An error leaves the enclosing rectangle at its default and is not reported
// further. mText is declared before mData in the class, because mData is bound to it.
XMLIStreamLayout::XMLIStreamLayout(TF_XML* xml, TFLayout& layout, DBFontCatalog& fonts, const void* data,
                                   unsigned int length, Task* task)
    : mLayout(&layout),
      mUniqueName(layout.GetObjectStore()),
      mFonts(&fonts),
      mData(&layout.GetFileUser(), mText),
      mCharacterStyle(kNoFont, 0, 0, BaseCharacterStyle::kColor_Black, 0),
      mTask(task),
      mXML(xml),
      mTree(MakeRefCounted<TF_XML_Results>()) {
    if (!ParseClipboardXML(data, length)) SetEnclosingRect(GetLayoutClipboardMainNode(mTree));
}

// Defined here because the header only declares TF_XML_Results, while releasing mTree may need its
// full definition.
XMLIStreamLayout::~XMLIStreamLayout() = default;

DBFileUser& XMLIStreamLayout::GetFileUser() const { return mLayout->GetFileUser(); }

Error XMLIStreamLayout::ParseClipboardXML(const void* data, unsigned int length) {
    // Also guards the parser lookup below against a null facade; a missing parser gives the same
    // -1.
    if (length == 0 || !data || !mXML) return Error(kNothingToParse);
    const auto parser = mXML->GetParser(TF_XML_Parser::kDOM);
    if (!parser) return Error(kNothingToParse);
    const auto settings = parser->GetSettings();
    settings->SetOption(TF_XML_Settings::kNoDTDValidation | TF_XML_Settings::kReserved |
                            TF_XML_Settings::kElementsOnly | TF_XML_Settings::kDropBlanks |
                            TF_XML_Settings::kLinkTopLevelNodes,
                        true);
    if (const Error error = parser->Initialize(settings)) return error;
    const Error error = parser->GetResults(parser->GetInputSource(static_cast<const char*>(data), length), mTree);
    // A failed parse may have filled part of the tree. Emptying it keeps a later
    // AppendLayoutObjects from pasting half a document.
    if (error) mTree->Reset();
    return error;
}

void XMLIStreamLayout::SetEnclosingRect(const Node* layoutNode) {
    if (!layoutNode) return;
    mEnclosingRect =
        GetNodeAsCoordRect(layoutNode, kTFXML_LayoutEnclosingRectTopAttr, kTFXML_LayoutEnclosingRectLeftAttr,
                           kTFXML_LayoutEnclosingRectBottomAttr, kTFXML_LayoutEnclosingRectRightAttr);
}

// Only width and height start from zero; top and left still hold the values of the last call, and
// the arithmetic cancels them out. Suppose the old top is 10 and the document gives bottom 50
// before top 20: bottom sets height to 50 - 10 = 40, then top adds 10 - 20 and leaves 30, which is
// 50 - 20. With top first, bottom simply sets 50 - 20. Left and right work the same way.
CoordRect XMLIStreamLayout::GetNodeAsCoordRect(const Node* node, XMLWord top, XMLWord left, XMLWord bottom,
                                               XMLWord right) {
    mRect.width = 0;
    mRect.height = 0;
    for (const Node* attribute = mTree->GetFirstAttribute(node); attribute; attribute = attribute->next) {
        const double value = mTree->GetNodeValueAsRealNumber(attribute);
        if (attribute->name == top) {
            mRect.height = mRect.height.AsDouble() + (mRect.top.AsDouble() - value);
            mRect.top = value;
        } else if (attribute->name == left) {
            mRect.width = mRect.width.AsDouble() + (mRect.left.AsDouble() - value);
            mRect.left = value;
        } else if (attribute->name == bottom) {
            mRect.height = value - mRect.top.AsDouble();
        } else if (attribute->name == right) {
            mRect.width = value - mRect.left.AsDouble();
        }
    }
    return mRect;
}

void XMLIStreamLayout::SetBoundsFromNode(LayoutObject& object, const Node* boundsNode) {
    object.SetBounds(GetNodeAsCoordRect(boundsNode, kTFXML_LayObjAttribTopTag, kTFXML_LayObjAttribLeftTag,
                                        kTFXML_LayObjAttribBottomTag, kTFXML_LayObjAttribRightTag));
}

// Pasting

uint32_t XMLIStreamLayout::AppendLayoutObjects() {
    // The list describes one paste only, so pointers from an earlier call are dropped here; the
    // objects themselves stay in the layout.
    mAppendedObjects.clear();
    // Clipboard keys of an earlier paste name objects of that paste, not of this one.
    mKeyMap.clear();
    // Styles read during this paste may set the flag again, and it is acted on once after all
    // objects are in.
    mClassicThemeRequested = false;

    uint32_t count = 0;
    if (const Node* layoutNode = GetLayoutClipboardMainNode(mTree)) {
        LayoutObjectStore& store = mLayout->GetObjectStore();
        count = AppendLayoutObjects(store.GetRoot(), mTree->GetFirstChild(layoutNode));
        // Has to wait until all objects are read, since a label may belong to an object that comes
        // later in the document and is not yet in the key map.
        RelinkLabels();
    }
    if (mClassicThemeRequested && mLayout->GetTheme()) {
        HBAbstractKey classic;
        // Imports the classic theme when the file lacks it; the key itself is not needed.
        (void)static_cast<TFFileUser&>(GetFileUser()).GetThemeCatalog().GetClassicThemeKey(classic);
    }
    return count;
}

// Elements other than objects are stepped over without ending the loop.
uint32_t XMLIStreamLayout::AppendLayoutObjects(ContainerLayoutObject& container, const Node* first) {
    uint32_t count = 0;
    for (const Node* node = first; node; node = node->next) {
        if (node->name == kTFXML_LayoutObjectTag) count += AppendLayoutObject(container, node);
        // Asked after the element, so the object just read is complete in the count. Stopping
        // keeps what was pasted so far, and the labels among those objects are still linked.
        if (mTask && !mTask->Continue()) break;
    }
    return count;
}

// Finds the reader by a linear search of kKindReaders. An unknown type, or an element without one,
// counts 0 and is skipped with its members, while its peers are still read.
uint32_t XMLIStreamLayout::AppendLayoutObject(ContainerLayoutObject& container, const Node* objectNode) {
    const Node* type = mTree->FindAttribute(kTFXML_LayoutObjectTYPETag, objectNode);
    mType = type ? type->value : unistring();
    for (const KindReader& kind : kKindReaders) {
        // Returns straight after the reader. Reading members comes back through this method and
        // overwrites mType, so it may no longer hold this object's type when the reader is done.
        if (mType == kind.type) return kind.append(*this, container, objectNode);
    }
    return 0;
}

void XMLIStreamLayout::RelinkLabels() { mLayout->GetObjectStore().AdjustObjectLabelKey(mKeyMap); }

// The container takes ownership and may refuse, in which case the result is null and nothing is
// recorded. Recording happens before AppendNew reads the children, which puts a container ahead of
// its members in the list.
LayoutObject* XMLIStreamLayout::AddToContainer(ContainerLayoutObject& container, std::unique_ptr<LayoutObject> object) {
    LayoutObject* added = container.Add(std::move(object));
    if (added) RecordAppended(*added);
    return added;
}

void XMLIStreamLayout::SetObjectAttributes(LayoutObject& object, const Node* objectNode) {
    for (const Node* attribute = mTree->GetFirstAttribute(objectNode); attribute; attribute = attribute->next) {
        const unistring& name = attribute->name;
        if (name == kTFXML_LayObjAttribNameTag) {
            mName = attribute->value;
            // Changes mName in place, so the object gets the adjusted name and not necessarily the
            // one in the document.
            mUniqueName.MakeName(mName);
            object.SetObjectName(mName);
        } else if (name == kTFXML_LayObjAttribFlagsTag) {
            uint32_t flags = mTree->GetNodeValueAsUnsignedNumber(attribute);
            // The internal flags are stripped before the value reaches the object, so a document
            // cannot set them.
            XMLOStreamLayout::RemoveInternalFlagSet(flags);
            object.SetFlags(flags);
        } else if (name == kTFXML_LayObjAttribRotationTag) {
            object.SetRotation(static_cast<int16_t>(mTree->GetNodeValueAsSignedNumber(attribute)));
        } else if (name == kTFXML_LayObjAttribLabelKeyTag) {
            // This is still the key the label had in the copy. RelinkLabels later replaces it
            // through mKeyMap, so it must be converted exactly as the Key attribute below: a -1 is
            // sign-extended to 64 bits in both places and the two still match.
            HBAbstractKey label = KNull;
            label.SetSerialKeyValue(static_cast<uint64_t>(int64_t{mTree->GetNodeValueAsSignedNumber(attribute)}));
            object.SetLabelKey(label);
        } else if (name == kTFXML_LayObjAttribKeyTag) {
            HBAbstractKey clipboardKey = KNull;
            clipboardKey.SetSerialKeyValue(
                static_cast<uint64_t>(int64_t{mTree->GetNodeValueAsSignedNumber(attribute)}));
            // Maps the key in the copy to the key of the new object. emplace keeps the first entry
            // if two elements carry the same key.
            mKeyMap.emplace(clipboardKey, object.GetKey());
        }
    }
    // The source identifier is stored by object key in the store, so an object that belongs to
    // none goes without it.
    if (LayoutObjectStore* store = object.GetLayoutObjectStore()) {
        CopyPaste_ExtractZeltoSourceGUID(*store, object.GetKey(), objectNode, mTree);
    }
}

// Field names are resolved from the layout's own table alias, in the destination file. Both
// conversions change mText in place, so the text has to be read into it beforehand.
void XMLIStreamLayout::ConvertFieldsToKeysAndSymbolsToIDs() {
    TFTextSymbolAlgorithm::ConvertMergeFieldNamesToKeys(GetFileUser(), mLayout->GetTableAliasKey(), mText);
    TFTextSymbolAlgorithm::ConvertGetFuncNamesToIDs(mText);
}

// Follows the peers to the end of the chain, because the tree links attributes in reverse. Gives
// null for an element without attributes.
const TF_XML_Result* XMLIStreamLayout::GetFirstAttributeInDocument(const Node* node) const {
    const Node* last = mTree->GetFirstAttribute(node);
    while (last && last->next) last = last->next;
    return last;
}

const TF_XML_Result* XMLIStreamLayout::FirstChild(const Node* node) const { return mTree->GetFirstChild(node); }

const TF_XML_Result* XMLIStreamLayout::NextPeer(const Node* node) { return node ? node->next : nullptr; }

// Empties mText in place and does not replace it, as mData stays bound to it. The qualified Reset
// runs the TextBuffer version, even if Text has one of its own.
void XMLIStreamLayout::EmptyScratchText() {
    mText.ResetAllStyleBuffers();
    (void)mText.TextBuffer::Reset();
}

}  // namespace Zelto
