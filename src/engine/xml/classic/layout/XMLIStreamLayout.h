#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/core/QuadChar.h"
#include "basekit/core/RefCountedObj.h"
#include "basekit/geometry/CoordRect.h"
#include "basekit/text/CharacterStyle.h"
#include "basekit/text/ParagraphStyle.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/store/HBAbstractKey.h"
#include "engine/layout/objects/LayoutObjectUniqueName.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/xml/classic/Vocabulary.h"

namespace Zelto {

class ButtonLayoutObject;
class CFCondition;
class ContainerLayoutObject;
class FieldLayoutObject;
class GroupLayoutObject;
class DBCatalog;
class ScriptTrigger;
class ExternalLayoutObject;
class DBSortSpec;
class PortalLayoutObject;
class PopoverButtonLayoutObject;
class PopoverLayoutObject;
class SegmentedBarLayoutObject;
class DBBinaryData;
class DBFileUser;
class DBFontCatalog;
class GraphicLayoutObject;
class IStyle;
class LayoutObject;
class ShapeLayoutObject;
class Task;
class TextLayoutObject;
class TFLayout;
class TF_XML;
class TF_XML_Result;
class TF_XML_Results;
struct TDateStyle;
struct TNumericStyle;
struct TTimeStyle;

/// Pastes a layout clipboard document into a layout as new objects, with new keys. Objects keep the bounds of the
/// document; the host moves them with `GetEnclosingRect` and `GetAppendedObjects`. The reader keeps no error: what it
/// cannot read keeps its default, and a document that does not parse pastes nothing. One paste on one thread; an
/// optional task is asked after each element whether to go on.
///
///     XMLIStreamLayout reader(&xml, layout, file.GetFontCatalog(), bytes.data(), bytes.size(), nullptr);
///     const uint32_t count = reader.AppendLayoutObjects();
class XMLIStreamLayout {
public:
    using Node = TF_XML_Result;

    XMLIStreamLayout(TF_XML* xml, TFLayout& layout, DBFontCatalog& fonts, const void* data, unsigned int length,
                     Task* task);
    ~XMLIStreamLayout();
    XMLIStreamLayout(const XMLIStreamLayout&) = delete;
    XMLIStreamLayout& operator=(const XMLIStreamLayout&) = delete;

    /// -1 for no bytes or no XML facade; else the parser's error, 0 on success.
    Error ParseClipboardXML(const void* data, unsigned int length);
    /// From the enclosing-rectangle attributes of the `Layout` element; a null node changes nothing.
    void SetEnclosingRect(const Node* layoutNode);
    void GetEnclosingRect(CoordRect& out) const { out = mEnclosingRect; }
    /// The rectangle of four attributes, in any order.
    CoordRect GetNodeAsCoordRect(const Node* node, XMLWord top, XMLWord left, XMLWord bottom, XMLWord right);

    /// Pastes every object of the document into the layout's top level and links labels among the new objects. May
    /// be called again, for further copies.
    uint32_t AppendLayoutObjects();
    /// Pastes the `Object` elements from `first` along its peers into a container, for the readers of members.
    uint32_t AppendLayoutObjects(ContainerLayoutObject& container, const Node* first);
    /// One `Object` element by its type value; 0 for a type that is not pasted on its own.
    uint32_t AppendLayoutObject(ContainerLayoutObject& container, const Node* objectNode);
    /// The common attributes and the source identifier.
    void SetObjectAttributes(LayoutObject& object, const Node* objectNode);
    /// The merge fields of the scratch text from names to keys, its Get-function symbols from names to ids.
    void ConvertFieldsToKeysAndSymbolsToIDs();

    /// The objects of the last `AppendLayoutObjects`, a container before its members. The layout owns them.
    const std::vector<LayoutObject*>& GetAppendedObjects() const { return mAppendedObjects; }
    /// Each new object after a container accepted it.
    void RecordAppended(LayoutObject& object) { mAppendedObjects.push_back(&object); }

    // Text and shape objects

    uint32_t AppendTextObject(ContainerLayoutObject& container, const Node* objectNode);
    uint32_t AppendShapeObject(ContainerLayoutObject& container, const Node* objectNode, uint8_t typeCode);
    void SetRenderFormat(ShapeLayoutObject& shape, const Node* renderFormatNode);
    void SetTextObject(TextLayoutObject& text, const Node* textObjNode);
    void SetTextObject(ButtonLayoutObject& button, const Node* textObjNode);
    /// A tab panel's label; stored only when the label is no calculation.
    void SetTextObject(TabLayoutObject::Panel& tabPanel, const Node* textObjNode);

    // Styles and styled text

    /// Reads a "Styles" element into a style of the destination layout; other styles than object styles are left.
    void SetObjectIStyle(IStyle& style, const Node* stylesNode);
    void SetCharacterStyleVector(const Node* vectorNode, bool convert);
    void SetCharacterStyle(CharacterStyle& style, const Node* styleNode);
    void SetParagraphStyleVector(const Node* vectorNode);
    void SetParagraphStyle(ParagraphStyle& style, const Node* styleNode);
    void SetTabInfo(ParagraphStyle& style, const Node* tabNode);

    // Display formats. Only what the element holds changes the record.

    void SetNumFormat(TNumericStyle& format, const Node* node);
    void SetDateFormat(TDateStyle& format, const Node* node);
    void SetTimeFormat(TTimeStyle& format, const Node* node);

    // Pictures

    uint32_t AppendGraphicObject(ContainerLayoutObject& container, const Node* objectNode);
    void SetGraphicObject(GraphicLayoutObject& graphic, const Node* graphicObjNode);
    /// One "Stream" into `data`; `hasData` is set when it added a stream.
    void SetGraphicData(const Node* streamNode, bool& hasData, DBBinaryData& data, QuadChar& type);

    // Conditional formats

    void SetConditionalFormatting(LayoutObject& object, const Node* node);
    void LoadCFCondition(CFCondition& condition, const Node* node);
    void LoadCFFormat(CFCondition& condition, const Node* node);

    // Calculations of objects. Each "Calculation" child of the wrapper is checked in this file and set in turn, so
    // the last one wins; a formula that does not parse here is set as a comment.

    void SetToolTip(LayoutObject& object, const Node* node);
    void SetAccessibilityTitle(LayoutObject& object, const Node* node);
    void SetAccessibilityHelp(LayoutObject& object, const Node* node);
    void SetHideCondition(LayoutObject& object, const Node* node);
    /// The title of a popover or the label of a tab panel; other objects take nothing.
    void SetObjectCalc(LayoutObject& object, const Node* node);
    void SetFieldEntryCalc(FieldLayoutObject& field, const Node* node);
    void SetLabelCalc(ButtonLayoutObject& button, const Node* node);
    void SetActiveSegmentCalc(SegmentedBarLayoutObject& bar, const Node* node);

    // Triggers, extended attributes and the kinds with their elements

    /// Each trigger with an event id replaces the object's trigger of that event.
    void SetScriptTriggers(LayoutObject& object, const Node* node);
    /// The script by name in the file the trigger points to, preferring the one with the copy's id.
    void SetScriptKey(ScriptTrigger& trigger, const Node* scriptNode);
    /// The node's number as a key, KUnknown for 0; false without a node.
    bool GetNodeAsCatalogMemberKey(const Node* node, HBSerialKey<5>& key) const;
    /// A data source of this file by name, else by paths, else a new one; false when none results.
    bool ExtractFileRefKey(const Node* node, HBSerialKey<5>& key);
    bool ExtractUniversalPathString(const Node* node, unistring& paths) const;
    /// The file in which a pasted trigger's script is looked up, when it is open and ready.
    std::shared_ptr<DBFileUser> GetTriggerFileUser(const ScriptTrigger& trigger);
    static void LookupScriptByNameAndID(DBCatalog& scripts, const unistring& name, const HBSerialKey<5>& id,
                                        HBSerialKey<5>& result);
    void SetExtendedAttributes(LayoutObject& object, const Node* node);
    uint32_t AppendFieldObject(ContainerLayoutObject& container, const Node* objectNode);
    /// A "FieldObj" element; the repetitions shown are clamped to the field's.
    void SetFieldObject(FieldLayoutObject& field, const Node* fieldObjNode);
    void SetPlaceholderText(FieldLayoutObject& field, const Node* node);
    uint32_t AppendGroupObject(ContainerLayoutObject& container, const Node* objectNode);
    uint32_t AppendTabControlObject(ContainerLayoutObject& container, const Node* objectNode);
    uint32_t AppendDotControlObject(ContainerLayoutObject& container, const Node* objectNode);
    /// The members, style and step of a group; gives the count of the members made.
    uint32_t SetGroupObject(GroupLayoutObject& group, const Node* groupNode);
    /// The panels of a tab control; the copy's visible and default panels are found by the panels' source keys.
    uint32_t SetTabControlObject(TabLayoutObject& tab, const Node* tabNode);
    /// A new last panel of the control, given back with the key it had in the copy (null without one).
    uint32_t AppendTabPanelObject(TabLayoutObject& tab, const Node* objectNode, HBSerialKey<5>& oldKey,
                                  TabLayoutObject::Panel** panel);
    uint32_t SetTabPanelObject(TabLayoutObject::Panel& panel, const Node* panelNode);
    uint32_t SetDotControlObject(DotLayoutObject& dot, const Node* dotNode);
    uint32_t AppendDotPanelObject(DotLayoutObject& dot, const Node* objectNode, HBSerialKey<5>& oldKey,
                                  DotLayoutObject::Panel** panel);
    uint32_t SetDotPanelObject(DotLayoutObject::Panel& panel, const Node* panelNode);
    /// The step of a button or a group button, with a new identity in the store.
    void SetScriptStep(LayoutObject* object, const Node* stepNode);
    /// The children that most kinds read alike: bounds, calculations, conditional formats and triggers. False for
    /// any other child.
    bool ReadCommonChild(LayoutObject& object, const Node* child);
    /// The label and its calculation, then the common children.
    bool ReadButtonChild(ButtonLayoutObject& button, const Node* child);
    void SetButtonAttributes(ButtonLayoutObject& button, const Node* node);
    /// The step, the icon and, for a popover button, its popover; gives the count of the objects made.
    uint32_t ReadButtonContent(ButtonLayoutObject& button, const Node* node);
    uint32_t AppendPortalObject(ContainerLayoutObject& container, const Node* objectNode);
    /// Gives the count of the members pasted. A portal of the layout's own occurrence keeps no sort and no filter.
    uint32_t SetPortalObject(PortalLayoutObject& portal, const Node* portalNode);
    /// Appends an entry for every child of a "SortList"; only a "Sort" fills its entry.
    void SetSortSpec(DBSortSpec& sort, const Node* listNode);
    uint32_t AppendExternalObject(ContainerLayoutObject& container, const Node* objectNode);
    void SetWebviewerObject(ExternalLayoutObject& viewer, const Node* node);
    /// The content is read by the host's chart hook, if it installed one.
    void SetChartObject(ExternalLayoutObject& chart, const Node* node);
    /// The type code (only from a value of four characters or more), type index and flags.
    void SetExternalAttributes(ExternalLayoutObject& external, const Node* node);
    uint32_t AppendButtonObject(ContainerLayoutObject& container, const Node* objectNode);
    uint32_t AppendPopoverButtonObject(ContainerLayoutObject& container, const Node* objectNode);
    uint32_t AppendSegmentedBarObject(ContainerLayoutObject& container, const Node* objectNode);
    void SetButtonObject(ButtonLayoutObject& button, const Node* buttonNode);
    /// Gives the count of the popover and its members, which go to the top of the layout.
    uint32_t SetPopoverButtonObject(PopoverButtonLayoutObject& button, const Node* buttonNode);
    uint32_t AppendPopoverObject(ContainerLayoutObject& container, const Node* objectNode,
                                 PopoverLayoutObject** popover);
    uint32_t SetPopoverObject(PopoverLayoutObject& popover, const Node* popoverNode);
    /// The segments; the copy's active segment is found again by its place among them.
    uint32_t SetSegmentedBarObject(SegmentedBarLayoutObject& bar, const Node* barNode);

    // What the readers of the kinds share

    TFLayout& GetLayout() const { return *mLayout; }
    DBFileUser& GetFileUser() const;
    TF_XML_Results& GetTree() const { return *mTree; }
    /// The text that text blocks and calculations are read into, and the value bound to it.
    Text& GetScratchText() { return mText; }
    DBData& GetScratchData() { return mData; }
    CharacterStyle& GetCurrentCharacterStyle() { return mCharacterStyle; }
    ParagraphStyle& GetCurrentParagraphStyle() { return mParagraphStyle; }
    /// Empties the scratch text's characters and runs; its default styles stay.
    void EmptyScratchText();
    /// Adds the object to the container, records it, reads the attributes of its element and hands each child element
    /// to `readChild`, which gives the count of the objects it made there. Gives 1 plus those counts, or 0 with the
    /// object gone when the container refuses it; `made`, when given, receives the object or null.
    template <class T, class ReadChild>
    uint32_t AppendNew(ContainerLayoutObject& container, const Node* objectNode, std::unique_ptr<T> object,
                       ReadChild readChild, T** made = nullptr);
    /// The bounds of a "Bounds" element, set on the object.
    void SetBoundsFromNode(LayoutObject& object, const Node* boundsNode);
    /// The attribute that stands first in the document. The tree holds a parsed element's attributes last first.
    const Node* GetFirstAttributeInDocument(const Node* node) const;
    /// The node's first child and a node's next peer, or null.
    const Node* FirstChild(const Node* node) const;
    static const Node* NextPeer(const Node* node);
    /// A line for each formula of the document that no file could keep as written, saying where it stands and why.
    /// Such a formula is kept as a comment, like one that does not read, so that its text is stored.
    const std::vector<unistring>& GetCommentedOutFormulas() const { return mCommentedOut; }
    /// Asked when a paste sets a style that wants the classic theme.
    void RequestClassicTheme() { mClassicThemeRequested = true; }

private:
    /// Hands each "Calculation" child of the wrapper, in stored form, to `setText`.
    void ReadCalculations(const Node* wrapper, const std::function<Error(const Text&)>& setText);
    /// The stored text of a calculation node's formula, resolved in this file and kept as a comment when it does not
    /// read here; notes each that no file could keep as written.
    unistring ReadFormula(const Node* calculation);
    /// Where a node stands: the objects that hold it, outermost first, by type and name, and the element of the
    /// innermost that holds it: `Button "Go", ScriptTriggers`.
    unistring DescribePlace(const Node* node) const;
    /// One calculation node, whatever its name.
    void ReadCalculation(const Node* calculation, const std::function<Error(const Text&)>& setText);
    LayoutObject* AddToContainer(ContainerLayoutObject& container, std::unique_ptr<LayoutObject> object);
    /// The label keys of the new objects through the key map.
    void RelinkLabels();
    void ReadTextBlockChildren(LayoutObject& owner, const Node* textObjNode, bool withStyles);
    /// The style and panels of a tab or slide control, and a tab control's extended attributes. The panels that had
    /// the keys `visible` and `defaultPanel` in the copy become the visible and the default one.
    uint32_t ReadControlChildren(PanelContainerLayoutObject& control, const Node* controlNode,
                                 const HBAbstractKey& visible, const HBAbstractKey& defaultPanel);
    /// Records a panel that its control made and reads the attributes of its element; false without a panel.
    bool BeginPanel(PanelContainerLayoutObject::Panel* panel, const Node* objectNode, HBSerialKey<5>& oldKey);

    TFLayout* mLayout;
    LayoutObjectUniqueName mUniqueName;
    DBFontCatalog* mFonts;
    unistring mRunText;
    Text mText;
    DBData mData;
    CharacterStyle mCharacterStyle;
    ParagraphStyle mParagraphStyle;
    Task* mTask;
    TF_XML* mXML;
    CoordRect mEnclosingRect;
    RefCountedObjPtr<TF_XML_Results> mTree;
    std::vector<LayoutObject*> mAppendedObjects;
    std::map<HBAbstractKey, HBAbstractKey> mKeyMap;
    unistring mType;
    unistring mName;
    CoordRect mRect;
    bool mClassicThemeRequested = false;
    std::vector<unistring> mCommentedOut;
};

template <class T, class ReadChild>
uint32_t XMLIStreamLayout::AppendNew(ContainerLayoutObject& container, const Node* objectNode,
                                     std::unique_ptr<T> object, ReadChild readChild, T** made) {
    T* added = static_cast<T*>(AddToContainer(container, std::move(object)));
    if (made) *made = added;
    if (!added) return 0;
    SetObjectAttributes(*added, objectNode);
    uint32_t count = 1;
    for (const Node* child = FirstChild(objectNode); child; child = NextPeer(child)) count += readChild(*added, child);
    return count;
}

}  // namespace Zelto
