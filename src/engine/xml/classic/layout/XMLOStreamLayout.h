#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basekit/core/RefCountedObj.h"
#include "basekit/geometry/CoordRect.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/store/HBAbstractKey.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"

namespace Zelto {

class ByteBuffer;
class ButtonLayoutObject;
class DBFileReference;
class ScriptTrigger;
class ContainerLayoutObject;
class CFCondition;
class DBFileUser;
class DBFontCatalog;
class DotLayoutObject;
class ExternalLayoutObject;
class FieldLayoutObject;
class GraphicLayoutObject;
class GroupLayoutObject;
class IExtendedData;
class IStyle;
class LayoutObject;
class PopoverButtonLayoutObject;
class PopoverLayoutObject;
class PortalLayoutObject;
class ScriptStepButtonLayoutObject;
class SegmentedBarLayoutObject;
class ShapeLayoutObject;
class TextLayoutObject;
class TFLayout;
class TF_XML;
class TF_XML_Result;
class TF_XML_Results;
struct CharacterStyle;
struct ParagraphStyle;
struct TDateStyle;
struct TNumericStyle;
struct TTimeStyle;

/// What a copy of layout objects is for.
enum class LayoutXMLFlavour : uint8_t {
    kClipboard = 0,  ///< All that a paste into another file needs.
    kReference = 1,  ///< Pictures as file names, styles without their resolved form.
};

/// The host's answer to how a table view shows an object; negative when it has none.
class ILayoutTableViewVisibility {
public:
    virtual ~ILayoutTableViewVisibility() = default;
    virtual int32_t GetTableViewVisibility(const LayoutObject& object) const = 0;
};

/// Writes selected layout objects as the layout clipboard document, as UTF-8 text appended straight to a byte buffer.
/// A failed append is thrown as `DBError`; what was appended before stays in the buffer. The writer reads the layout
/// and its objects and changes neither. One copy on one thread; button steps use a process-wide switch, so two writers
/// must not write them on different threads at once.
///
///     XMLOStreamLayout writer(&xml, layout, file.GetFontCatalog(), bytes, false, false);
///     writer.BeginListForClipboardXML(enclosing);
///     for (LayoutObject* object : selection) writer.SaveLayoutObjects(*object, true, false);
///     writer.EndListForClipboardXML();
class XMLOStreamLayout {
public:
    XMLOStreamLayout(TF_XML* xml, TFLayout& layout, DBFontCatalog& fonts, ByteBuffer& out, bool stepFileFlag,
                     bool ddrMode);
    ~XMLOStreamLayout();
    XMLOStreamLayout(const XMLOStreamLayout&) = delete;
    XMLOStreamLayout& operator=(const XMLOStreamLayout&) = delete;

    // The switches that the host owns; set them before the first object.

    void SetOutputFlavour(LayoutXMLFlavour flavour) { mOutputFlavour = flavour; }
    LayoutXMLFlavour GetOutputFlavour() const { return mOutputFlavour; }
    /// Whether only the selected segments of a button bar with a selection are written (unless whole bars are).
    void SetSubSelectionCopy(bool on) { mSubSelectionCopy = on; }
    void SetCopyWholeBars(bool on) { mCopyWholeBars = on; }
    /// Not owned; null for none.
    void SetTableViewVisibility(const ILayoutTableViewVisibility* visibility) { mTableViewVisibility = visibility; }

    // The document

    /// The root and the `Layout` open tags, with the rectangle that encloses the selection.
    void BeginListForClipboardXML(const CoordRect& enclosing);
    /// One object with its members; deleted objects, placeholders and lone popovers write nothing. `globalBounds`
    /// puts this object's bounds in layout coordinates, `globalBoundsForMembers` its members' too.
    void SaveLayoutObjects(LayoutObject& object, bool globalBounds, bool globalBoundsForMembers);
    /// The two close tags.
    void EndListForClipboardXML();

    // The frame of an object

    /// Leaves the open tag open for the attributes.
    void BeginObjectTag(const char* typeValue);
    /// The common attributes, then the conditional formats and triggers.
    void SaveObjectAttrs(LayoutObject& object);
    void SaveBounds(const LayoutObject& object);
    void EndObjectTag();
    /// The open tag with its attributes and children, the bounds and the tooltip and accessibility calculations.
    void SaveObjectHead(LayoutObject& object, const char* typeValue);
    /// The flag word as it travels: internal bits cleared, two anchoring bits inverted. Its own inverse on what it
    /// keeps.
    static void RemoveInternalFlagSet(uint32_t& flags);

    // Primitives. Each throws `DBError` when the buffer refuses the bytes.

    void AppendToBuffer(const char* text);
    void WriteToBuffer(const char* text) { AppendToBuffer(text); }
    void AppendToBuffer(std::string_view bytes);
    /// As UTF-8, without escaping.
    void AppendToBuffer(const unistring& text);
    /// Element content with the characters that XML reserves replaced by references; a CDATA section passes as it is.
    void AppendToBufferWithEscapes(const unistring& text);
    /// The same for the value of a double-quoted attribute, where no text passes unescaped.
    void AppendAttributeWithEscapes(const unistring& text);
    /// The characters of text that is already XML; its styles are dropped.
    void WriteToBuffer(const Text& text);
    /// "<tag>", the escaped value, "</tag>" and a line feed.
    void AppendTagAndValueToBuffer(const char* tag, const unistring& value);
    void AppendTagAndValueToBuffer(const char* tag, const char* value);
    /// One number in the form of its type.
    template <class T>
    void WriteValue(T value);
    /// "<tag", leaving the tag open for its attributes.
    void WriteStartTag(const char* tag);
    /// "</tag>" and a line feed.
    void WriteEndTag(const char* tag);
    /// An attribute's name text (blank, name, "=" and a double quote), the number and the closing quote.
    template <class T>
    void WriteAttribute(const char* nameText, T value) {
        AppendToBuffer(nameText);
        WriteValue<T>(value);
        AppendToBuffer("\"");
    }
    /// Print into the number buffer only, and give what snprintf gives.
    int PrintString(int value);
    int PrintString(unsigned int value);
    int PrintString(long long value);
    int PrintString(unsigned long long value);
    int PrintString(float value);
    const char* GetNumberText() const { return mNumberBuffer.data(); }

    // Text and shape objects

    void SaveTextObj(TextLayoutObject& text, int tableViewVisibility);
    void SaveShapeObj(ShapeLayoutObject& shape, const char* typeValue);
    void SaveRenderFormat(ShapeLayoutObject& shape);
    void SaveTextInfo(TextLayoutObject& text, int tableViewVisibility);
    void SaveTextInfo(ButtonLayoutObject& button);
    void SaveTextInfo(TabLayoutObject::Panel& tabPanel);

    // Styles and styled text

    /// The "Styles" element of an object style; other styles write nothing. `conditionFlags` filters the properties
    /// of a conditional format and leaves the resolved style out.
    void SaveObjectIStyle(const IStyle& style, bool allProperties, const uint16_t* conditionFlags, bool resolve);
    /// Works on `text` in place when `convert` asks for field names.
    void SaveCharacterStyleVector(Text& text, const CharacterStyle& baseStyle, bool convert, LayoutObject& object);
    void SaveCharacterStyle(const CharacterStyle& style, LayoutObject& object);
    void SaveParagraphStyleVector(const Text& text);
    void SaveParagraphStyle(const ParagraphStyle& style);
    /// Merge fields from keys to names, Get-function symbols from ids to names.
    void ConvertFieldKeysToNameSymbolIDsToName(Text& text);

    // Display formats

    void SaveNumFormat(const TNumericStyle& format);
    void SaveDateFormat(const TDateStyle& format);
    void SaveTimeFormat(const TTimeStyle& format);

    // Pictures

    void SaveGraphicObj(GraphicLayoutObject& graphic);
    void SaveGraphicInfo(GraphicLayoutObject& graphic);
    /// The streams of the library item, or in the reference flavour its file name. With `skipNull` a null key writes
    /// nothing.
    void SaveGraphicData(const IExtendedData& data, const HBAbstractKey& libraryKey, bool skipNull);
    void SaveGraphicReference(const IExtendedData& data);

    // Conditional formats

    void SaveCF(const LayoutObject& object);
    void SaveCFItem(const CFCondition& condition, unsigned long index);
    void SaveCFCondition(const CFCondition& condition);
    void SaveCFFormat(const CFCondition& condition);
    void SaveCFConditionCalc(const CFCondition& condition);
    void SaveCFConditionRangeBegin(const CFCondition& condition);
    void SaveCFConditionRangeEnd(const CFCondition& condition);

    // Calculations of objects. Each wrapper is written only when the object has that calculation; a formula that
    // cannot be given leaves the wrapper empty.

    /// The "Calculation" element of the scratch text, nothing for an empty text; in the design report with its
    /// display form when `display` asks for it.
    void SaveCalculation(const short* index, bool display);
    void SaveToolTip(LayoutObject& object);
    void SaveAccessibilityTitle(LayoutObject& object);
    void SaveAccessibilityHelp(LayoutObject& object);
    void SaveHideCondition(LayoutObject& object);
    /// A popover's title always; a tab panel's label when it is a calculation.
    void SaveTitleCalcText(LayoutObject& object);
    void SaveFieldEntryCalc(FieldLayoutObject& field);
    void SaveButtonLabelCalc(ButtonLayoutObject& button);
    void SaveSegmentedBarActiveSegmentCalc(SegmentedBarLayoutObject& bar);

    // Triggers, extended attributes and the kinds with their elements

    /// The object's "ScriptTriggers", or nothing without triggers.
    void SaveObjectScriptTriggers(LayoutObject& object);
    /// The same for a layout's own triggers, for the host; no paste reads them.
    void SaveLayoutScriptTriggers(TFLayout& layout);
    void SaveScriptTrigger(ScriptTrigger& trigger);
    /// The script's name (empty when its file is out of reach) and the name of the file reference it goes through.
    void ScriptNameFromTrigger(ScriptTrigger& trigger, unistring& name, unistring& fileName);
    /// The file of the trigger's script when it is open and ready, else empty.
    std::shared_ptr<DBFileUser> GetTriggerScriptFileUser(ScriptTrigger& trigger, DBFileUser& layoutFile, bool open);
    void SaveFileReference(DBFileReference& reference);
    void SaveExtendedAttributes(LayoutObject& object);
    void SaveFieldObj(FieldLayoutObject& field, int tableViewVisibility);
    /// The "FieldObj" element; `tableViewVisibility` is negative when the host gives none.
    void SaveFieldInfo(FieldLayoutObject& field, int tableViewVisibility);
    void SavePortalObj(PortalLayoutObject& portal);
    void SavePortalInfo(PortalLayoutObject& portal);
    /// A "SortList"; an empty one for no sort.
    void SaveDBSortSpec(const DBSortSpec* sort);
    /// "Custom" for an entry with a value list, else "Descending" or "Ascending".
    static const char* GetSortType(const DBSortSpec::Entry& entry);
    /// A node tree rendered by the writer's facade; nothing when it cannot be rendered.
    void WriteTree(const RefCountedObjPtr<TF_XML_Results>& tree);
    void SaveGroupObj(GroupLayoutObject& group);
    void SaveTabControlObj(TabLayoutObject& tab);
    /// A tab panel, handed over as the object the dispatch holds.
    void SaveTabPanelObj(LayoutObject& panel);
    void SaveDotControlObj(DotLayoutObject& dot);
    /// A slide panel, handed over as the object the dispatch holds.
    void SaveDotPanelObj(LayoutObject& panel);
    void SaveGroupInfo(GroupLayoutObject& group);
    void SaveTabControlInfo(TabLayoutObject& tab);
    void SaveTabPanelInfo(TabLayoutObject::Panel& panel);
    void SaveDotControlInfo(DotLayoutObject& dot);
    void SaveDotPanelInfo(DotLayoutObject::Panel& panel);
    /// Every member in the container's order, with the bounds switch of the container's own write.
    void SaveMembers(ContainerLayoutObject& container);
    /// The "Step" of a button or a group button; nothing for an object without a step.
    void SaveScriptStep(LayoutObject& object);
    void SaveButtonObj(ScriptStepButtonLayoutObject& button);
    void SavePopoverButtonObj(PopoverButtonLayoutObject& button);
    void SaveSegmentedBarObj(SegmentedBarLayoutObject& bar);
    void SaveButtonInfo(ScriptStepButtonLayoutObject& button);
    /// With the popover that the button opens, which is written nowhere else.
    void SavePopoverButtonInfo(PopoverButtonLayoutObject& button);
    void SavePopoverObj(PopoverLayoutObject& popover);
    void SavePopoverInfo(PopoverLayoutObject& popover);
    /// Only the selected segments when the host copies selected segments and not whole bars.
    void SaveSegmentedBarObjInfo(SegmentedBarLayoutObject& bar);
    /// The web viewer's form for a web viewer, the chart's for every other external object.
    void SaveExternalObj(ExternalLayoutObject& external);
    void SaveWebviewerObj(ExternalLayoutObject& viewer);
    /// With the viewer's stored calculations, by index.
    void SaveWebviewerInfo(ExternalLayoutObject& viewer);
    void SaveChartObj(ExternalLayoutObject& chart);
    /// With the content that the host's chart hook adds, if it installed one.
    void SaveChartInfo(ExternalLayoutObject& chart);

    TFLayout& GetLayout() const { return mLayout; }
    const DBFileUser& GetFileUser() const;
    bool IsDDRMode() const { return mDDRMode; }
    bool GetStepFileFlag() const { return mStepFileFlag; }
    bool GetSubSelectionCopy() const { return mSubSelectionCopy; }
    bool GetCopyWholeBars() const { return mCopyWholeBars; }
    bool GetGlobalBoundsForMembers() const { return mGlobalBoundsForMembers; }

private:
    /// The wrapper's tags around the "Calculation" of the formula that `getText` puts in the scratch text.
    void SaveCalcWrapper(const char* tag, const char* attributes, const std::function<Error(Text&)>& getText);
    void SaveTriggers(const std::vector<uint16_t>& ids, const std::function<const ScriptTrigger*(uint16_t)>& trigger);
    /// Prints with `format` into the number buffer, growing it until the text fits, and gives the text's length.
    template <class T>
    size_t Print(const char* format, T value);
    /// Prints without growing: a longer text is cut.
    void PrintCut(const char* format, double value);

    TFLayout& mLayout;
    DBFontCatalog& mFonts;
    ByteBuffer& mOut;
    bool mStepFileFlag;
    bool mDDRMode;
    bool mSubSelectionCopy = false;
    bool mCopyWholeBars = false;
    Text mText;
    DBData mData;
    std::vector<char> mNumberBuffer;
    TF_XML* mXML;
    unistring mScratch;
    bool mUseGlobalBounds = false;
    bool mGlobalBoundsForMembers = false;
    LayoutXMLFlavour mOutputFlavour = LayoutXMLFlavour::kClipboard;
    const ILayoutTableViewVisibility* mTableViewVisibility = nullptr;
};

/// The event id of a trigger event's name; 0 for any other text.
uint16_t MapTriggerNameToID(const unistring& name);

/// Appends the bytes; a failure is thrown as `DBError`.
void AppendTo(ByteBuffer& out, std::string_view bytes);

/// An attribute as the tag writers take it: the name text (blank, name, "=" and a double quote) and the value.
struct attr_t {
    std::string name;
    std::string value;
};

/// "<name>".
void open_inline_tag(const char* name, ByteBuffer& out);
/// "<name>" and a line feed.
void open_tag(const char* name, ByteBuffer& out);
/// "<name", each attribute's name text, value and closing quote, then ">" and a line feed. Values go in as they are.
template <class Iterator>
void open_tag(const char* name, Iterator first, Iterator last, ByteBuffer& out) {
    AppendTo(out, "<");
    AppendTo(out, name);
    for (; first != last; ++first) {
        AppendTo(out, first->name);
        AppendTo(out, first->value);
        AppendTo(out, "\"");
    }
    AppendTo(out, ">\n");
}

/// Writes "</name>" and a line feed when it goes, also while an exception unwinds; a failure then is dropped.
class autoclose_tag_t {
public:
    autoclose_tag_t(const char* name, ByteBuffer& out) : mName(name), mOut(out) {}
    ~autoclose_tag_t();
    autoclose_tag_t(const autoclose_tag_t&) = delete;
    autoclose_tag_t& operator=(const autoclose_tag_t&) = delete;

private:
    const char* mName;
    ByteBuffer& mOut;
};

/// Decimal digits of a number, or the characters of a C text.
template <class T>
std::string to_string(const T& value);

/// Whether the object has conditional formats.
bool HasCF(const LayoutObject& object);

/// The `Layout` element of a parsed layout clipboard document, or null.
TF_XML_Result* GetLayoutClipboardMainNode(RefCountedObjPtr<TF_XML_Results>& tree);

}  // namespace Zelto
