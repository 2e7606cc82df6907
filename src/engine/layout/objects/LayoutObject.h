#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/core/RefCountedObj.h"
#include "basekit/geometry/CoordRect.h"
#include "basekit/text/unistring.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/store/Keys.h"
#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"
#include "engine/layout/objects/LayoutObjectType.h"
#include "engine/layout/objects/ObjectFlags.h"

namespace google::protobuf {
class Message;
class UnknownFieldSet;
}  // namespace google::protobuf

namespace TFStyle {
class Component;
class State;
enum class FillEffectValue : std::int32_t;
}  // namespace TFStyle

namespace Zelto {

struct CFCondition;
class ContainerLayoutObject;
class CopiedObjectStyle;
class DBCalc;
class DBCalcFormula;
class DBCursor;
class DBData;
class GroupLayoutObject;
class HBPosition;
class ILayoutObjectVisitor;
class IndexList;
class LayoutObjectStore;
class LayoutPart;
class LayoutPartListIter;
class ObjectStyle;
class PasteStyleStrategy;
class PopoverLayoutObject;
class PortalLayoutObject;
struct RuntimeCFCondition;
class ScriptTrigger;
class ScriptTriggerCache;
class SharedObjectAttrs;
class SwapIStream;
class SwapOStream;
class TFLayout;
class TFWindowModel;
class Text;
struct TLayoutBaseObjectAttrs;

/// Anything that stands on a layout. An object belongs to its store once it is in one, else to its container, else to
/// whoever made it. Its name, formulas, triggers and the like are records of the store, so outside a store they read as
/// empty and cannot be written. Not thread-safe, even to read: objects fill caches.
class LayoutObject {
public:
    using Formula = RefCountedObjPtr<DBCalcFormula>;
    using RuntimeConditions = std::vector<std::shared_ptr<RuntimeCFCondition>>;

    static constexpr HBAbstractKey kNoObjectKey = KUnknown;
    static constexpr float kHairlineWidth = 0.25f;
    static constexpr uint16_t kInitialVersion = 1;
    /// An entry of a tab order list that has no place in the order.
    static constexpr int16_t kNoTabPosition = -1;
    static constexpr int kMaxLayoutCalculations = 12;
    // Rotations are in tenths of a degree.
    static constexpr int16_t kQuarterTurn = 900;
    static constexpr int16_t kHalfTurn = 1800;
    static constexpr int16_t kThreeQuarterTurn = 2700;

    LayoutObject();
    LayoutObject(const LayoutObject&) = delete;
    LayoutObject& operator=(const LayoutObject&) = delete;
    /// Leaves its container.
    virtual ~LayoutObject();

    // Kind

    virtual LayoutObjectType GetType() const { return LayoutObjectType::kNone; }
    /// The object as that class or interface, or null: `object.As<ITextFlags>()`.
    template <class T>
    T* As() {
        return dynamic_cast<T*>(this);
    }
    template <class T>
    const T* As() const {
        return dynamic_cast<const T*>(this);
    }
    /// The name of the kind as users see it, and as diagnostics do.
    virtual unistring GetTypeName() const;
    std::string GetTypeAsString() const;
    /// The object's name, or else something that tells users which object it is.
    virtual unistring GetObjectDisplayName() const;

    /// Whether objects of its kind have members.
    static bool IsComplex(const LayoutObject& object);
    virtual bool IsUnknownType() const { return false; }
    virtual bool IsTabbable() const { return IsButton(); }
    virtual bool IsButton() const { return false; }
    virtual bool IsTabObject() const { return false; }
    virtual bool IsPanel() const { return false; }
    virtual bool IsPanelContainer() const { return false; }
    virtual bool IsWebContainer() const { return false; }
    virtual bool IsSegment() const { return false; }
    virtual bool IsSegmentedBar() const { return false; }
    /// Whether it is a text that is the only member of a group that acts as a button.
    bool IsPelagorStyleButton() const;

    // Keys

    /// kNoObjectKey until the object enters a store.
    const HBAbstractKey& GetKey() const { return mKey; }
    bool HasKey() const { return mKey != kNoObjectKey; }
    /// An object in a store keeps its key unless `force` is set.
    void SetDataKey(const HBAbstractKey& key, bool force = false);
    /// Has the store give the object a key when it has none.
    virtual const HBAbstractKey& MakeDataKey(LayoutObjectStore& store);

    /// The text object that labels this one.
    const HBAbstractKey& GetLabelKey() const { return mLabelKey; }
    void SetLabelKey(const HBAbstractKey& key) { mLabelKey = key; }
    LayoutObject* GetLabelObject() const;

    // Flags: ObjectFlag and VolatileFlag bits

    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    /// Whether any of the bits is set.
    bool HasFlag(uint32_t bits) const { return (mFlags & bits) != 0; }
    bool HasAllFlags(uint32_t bits) const { return (mFlags & bits) == bits; }
    void SetFlag(uint32_t bits, bool on) { mFlags = WithBits(mFlags, bits, on); }
    uint32_t GetVolatileFlags() const { return mVolatileFlags; }
    bool HasVolatileFlag(uint32_t bits) const { return (mVolatileFlags & bits) != 0; }
    void SetVolatileFlag(uint32_t bits, bool on) { mVolatileFlags = WithBits(mVolatileFlags, bits, on); }

    bool IsSelected() const { return HasFlag(ObjectFlag::kSelected); }
    bool IsLocked() const { return HasFlag(ObjectFlag::kLocked); }
    bool IsDeleted() const { return HasFlag(ObjectFlag::kDeleted); }
    /// Whether it is a column that the user has removed from a table view.
    bool IsHiddenColumn() const { return HasAllFlags(ObjectFlag::kTableColumn | ObjectFlag::kHiddenColumn); }
    bool IsInDisplayMode() const { return HasVolatileFlag(VolatileFlag::kDisplayMode); }
    /// A closed popover and what is in it cannot be selected.
    virtual void Select(bool selected);
    virtual void Lock(bool locked) { SetFlag(ObjectFlag::kLocked, locked); }

    // Style

    ObjectStyle& GetStyle() { return *mStyle; }
    const ObjectStyle& GetStyle() const { return *mStyle; }
    virtual std::unique_ptr<PasteStyleStrategy> GetPasteStyleStrategy(const CopiedObjectStyle& copied) const;

    // Place in the tree. Each lookup answers null when there is no such object.

    ContainerLayoutObject* GetParent() const { return mParent; }
    /// Changes only this side of the link: to move an object, add it to a container.
    void SetParent(ContainerLayoutObject* parent) { mParent = parent; }
    virtual LayoutObjectStore* GetLayoutObjectStore() const;
    TFLayout* GetLayout() const;
    ContainerLayoutObject* GetRoot() const;
    bool IsTopLevelObject() const;
    /// Whether `candidate` encloses this object.
    bool IsAncestor(const LayoutObject* candidate) const;

    /// The nearest enclosing container that passes, and the outermost one.
    ContainerLayoutObject* GetOwningObject(const ILayoutObjectVisitor& visitor) const;
    ContainerLayoutObject* GetOwningObject(LayoutObjectType type) const;
    ContainerLayoutObject* GetGreatestOwningObject(LayoutObjectType type) const;
    GroupLayoutObject* GetOwningGroup() const;
    GroupLayoutObject* GetOwningGroupButton() const;
    PopoverLayoutObject* GetOwningPopover() const;
    ContainerLayoutObject* GetOwningPanel() const;
    ContainerLayoutObject* GetOwningPanelOrPopover() const;
    /// Groups and button bars do not count.
    ContainerLayoutObject* GetOwningContainer() const;
    /// A popover belongs to the portal of its button.
    virtual PortalLayoutObject* GetOwningPortal() const;
    bool IsInSelectedGroup() const;
    bool IsHiddenByNonActivePanelOrPopover() const;

    /// The index of the part in which the object is shown, and the part; -1 and null for none. The top-level object
    /// that encloses it decides; when the parent is ignored, only panels, popovers and button bars do.
    virtual int16_t FindPart(LayoutPartListIter& parts, LayoutPart*& part) const;
    int16_t FindPart(LayoutPartListIter& parts) const;
    virtual int16_t FindPartIgnoringParent(LayoutPartListIter& parts, LayoutPart*& part) const;
    int16_t FindPartIgnoringParent(LayoutPartListIter& parts) const;

    // Geometry. Bounds are relative to the container's origin plus its descendant offset.

    /// The display bounds in display mode, else the stored ones.
    const CoordRect& GetBounds() const { return IsInDisplayMode() ? mDisplayBounds : mStoredBounds; }
    CoordRect& GetBounds() { return IsInDisplayMode() ? mDisplayBounds : mStoredBounds; }
    const CoordRect& GetStoredBounds() const { return mStoredBounds; }
    CoordRect& GetStoredBounds() { return mStoredBounds; }
    const CoordRect& GetDisplayBounds() const { return mDisplayBounds; }
    CoordRect& GetDisplayBounds() { return mDisplayBounds; }
    /// With `snap`, the rectangle grows to cover whole points.
    virtual void SetBounds(const CoordRect& bounds, bool snap = false);
    /// Follows the anchors in a view that is `dx` wider, and in which the top and the bottom of the space around the
    /// object have moved. `dyView` is the change of the whole view's height. Returns the anchors that were used.
    virtual uint32_t SetDisplayBounds(Coord dx, Coord dyTop, Coord dyBottom, uint32_t allowedAnchors, Coord dyView);
    /// The anchors that take effect. With `constrain`, an object beyond the layout's right edge follows that edge.
    uint32_t GetConstrainedAutoresizingFlags(uint32_t allowedAnchors, bool constrain) const;
    virtual CoordPoint GetDescendentOffset() const { return {}; }

    /// Upward, from the space of this object's bounds to that of the members of its ancestor `other`; downward, from
    /// the space of this object's members to that of the bounds of its descendant `other`. Null stands for the root.
    CoordPoint ConvertPt(CoordPoint point, const LayoutObject* other, bool upward, bool useStoredBounds = false,
                         bool noDescendentOffset = false) const;
    CoordRect ConvertBounds(const CoordRect& bounds, const LayoutObject* other, bool upward,
                            bool useStoredBounds = false, bool noDescendentOffset = false) const;
    /// In layout coordinates.
    CoordRect GetGlobalBounds() const;
    CoordRect GetGlobalDisplayBounds() const;
    /// Whether it starts beyond the layout's right edge. For a popover and its members the button decides.
    bool IsOffLayout() const;
    /// Reading order: top to bottom, then left to right.
    static bool CompareByPosition(const LayoutObject* a, const LayoutObject* b);

    int16_t GetRotation() const { return mRotation; }
    void SetRotation(int16_t rotation) { mRotation = rotation; }
    /// 0 for anything but a quarter, half or three-quarter turn.
    static float GetRotationDegrees(int16_t rotation);
    void UnrotateRect(CoordRect& rect) const;
    CoordRect GetUnrotatedBounds() const;

    /// `point` is in the space of the object's bounds; `expand` makes the object easier to hit.
    virtual bool PtInObject(CoordPoint point, bool expand) const;

    static void InsetBoundsByBorder(const LayoutObject& object, CoordRect& rect);
    static void InsetByEffects(CoordRect& rect, Coord width, TFStyle::FillEffectValue effect);
    /// Cuts `rect` down to the first of `count` cells that lie `gap` apart; `delta` is the step to the next.
    static void ComputeDeltaH(CoordRect& rect, Coord& delta, Coord gap, int16_t count);
    static void ComputeDeltaV(CoordRect& rect, Coord& delta, Coord gap, int16_t count);
    /// The ends of a line with those object flags, and the same moved outward to allow for the stroke.
    static void CalcLineGeometryPoints(const CoordRect& rect, uint32_t flags, Coord width, CoordPoint& first,
                                       CoordPoint& second);
    static void CalcLineStrokePoints(const CoordRect& rect, uint32_t flags, Coord width, CoordPoint& first,
                                     CoordPoint& second);
    static bool IsLineSlopePositive(uint32_t flags);

    // Copying and deleting

    /// An empty object of the same kind.
    virtual std::unique_ptr<LayoutObject> Create() const;
    /// A copy at the top level of `destination`, which owns it and gets its records. Without a store the caller owns
    /// it.
    virtual LayoutObject* Clone(LayoutObjectStore* destination) const;
    LayoutObject* CloneExcludingChildren(LayoutObjectStore* destination) const;
    /// Makes this object a copy of `source`, but for its key and its place. Records are copied when both stores are
    /// given.
    void Copy(const LayoutObjectStore* sourceStore, const LayoutObject& source, LayoutObjectStore* destinationStore);
    void CopyExcludingChildren(const LayoutObjectStore* sourceStore, const LayoutObject& source,
                               LayoutObjectStore* destinationStore);
    /// Gives `target` a copy of this object's records.
    void CopyExtendedData(const HBPosition& source, HBPosition destination, LayoutObject& target,
                          bool keepTabOrder) const;
    void CopyExtendedData(const LayoutObjectStore& source, LayoutObjectStore& destination, LayoutObject& target,
                          bool keepTabOrder) const;
    void CopyExtendedData(LayoutObjectStore& destination, LayoutObject& target, bool keepTabOrder) const;
    virtual void CopyVolatileSettings(const LayoutObject& source) { mVolatileFlags = source.mVolatileFlags; }

    /// Gives this object's place and key to `replacement`, and destroys this object with its records. False, with
    /// nothing changed, unless this object is in a store's tree and the replacement is in no store.
    bool Replace(LayoutObject* replacement);
    /// Destroys the object, unless it has neither a store nor a container.
    void Delete();
    /// Gives back what the object holds in the layout; its store calls this before destroying it.
    virtual void PrepareForDelete() {}
    /// Drops what is cached of the object's records and style.
    virtual void Flush();
    /// Lets go of what it holds of the file and the session, its caches too, and tells whether all that is left is
    /// then its own, to be destroyed on any thread once nothing refers to it. A kind that holds more, or that has not
    /// been looked at for it, keeps everything and says no.
    virtual bool LetGoForRelease() { return false; }
    void PostObjectChangeNotification() const;

    // Stored forms

    virtual bool Serialize(TFLayoutPB::LayoutObject& message) const;
    /// What the message lacks keeps its value. The store, not the object, links the members.
    virtual bool Deserialize(const TFLayoutPB::LayoutObject& message);
    /// The message with its size before it. The object that reads must be of the kind that wrote.
    bool Write(SwapOStream& out) const;
    bool Read(SwapIStream& in);
    static uint16_t GetCurrentVersion(LayoutObjectType type);
    /// The lowest version that can represent this object.
    virtual uint16_t GetMinimumVersion() const { return kInitialVersion; }
    /// Whether the object is sound enough for a recovery to keep it.
    virtual bool Validate() const { return true; }

    virtual std::string DebugStr() const;
    virtual std::string DebugStrDetailed() const;

    // The name, and formulas with a fixed purpose. A formula that is not stored is null, and its text is empty without
    // that being an error. Setting an empty text removes it.

    unistring GetObjectName() const;
    void SetObjectName(const unistring& name);

    Formula GetTooltipCalc() const;
    Error GetTooltipCalcText(Text& text) const;
    Error SetTooltipCalcText(const Text& text);

    bool HasAccTitle() const;
    Formula GetAccTitleCalc() const;
    Error GetAccTitleCalcText(Text& text) const;
    Error SetAccTitleCalcText(const Text& text);
    bool HasAccHelp() const;
    Formula GetAccHelpCalc() const;
    Error GetAccHelpCalcText(Text& text) const;
    Error SetAccHelpCalcText(const Text& text);

    /// A panel has no hide condition of its own: these all address that of its control.
    bool HasHideCondition() const;
    bool HasEvaluateHideConditionInFindMode() const;
    void SetEvaluateHideConditionInFindMode(bool evaluate);
    Formula GetHideConditionCalc() const;
    Error GetHideConditionCalcText(Text& text) const;
    Error SetHideConditionCalcText(const Text& text);
    bool IsObjectVisibleBasedOnHideCondition(TFWindowModel& window, const DBCursor* record, const DBCursor* portalRow,
                                             bool withAncestors) const;
    bool CanShowHideConditionBadge() const { return !IsPanel(); }

    // Formulas by index, whose meaning is up to the kind or its provider. LayoutObjCalcIndexIter lists them.

    Formula GetCalculation(int16_t index) const;
    RefCountedObjPtr<const DBCalc> GetCalculationTree(int16_t index) const;
    Error GetCalculationText(Text& text, int16_t index) const;
    Error SetCalculation(const Text& text, DBDataType type, int16_t index);
    /// False when the object has no records.
    bool DeleteCalculation(int16_t index);

    // Conditional formats

    bool HasConditionalFormatting() const { return HasFlag(ObjectFlag::kHasConditionalFormatting); }
    /// False, leaving the list alone, when the object has none.
    bool GetCFConditions(std::vector<CFCondition>& conditions) const;
    void SetCFConditions(const std::vector<CFCondition>& conditions);
    /// The conditions prepared for drawing, which are cached until Flush. False when one cannot be read.
    virtual bool GetRuntimeCFConditions(RuntimeConditions& conditions) const;

    // Script triggers. `complete` asks for their parameter texts too; `force` overrides CanHaveScriptTrigger.

    virtual bool CanHaveScriptTrigger() const { return IsButton(); }
    bool LoadScriptTriggerCache(bool complete, bool force = false) const;
    bool HasScriptTrigger() const;
    /// Null for none. Valid until the triggers are changed, flushed or loaded complete.
    const ScriptTrigger* GetScriptTrigger(uint16_t eventId, bool complete = false) const;
    bool GetScriptTriggerIDs(std::vector<uint16_t>& eventIds) const;
    void SetScriptTrigger(const ScriptTrigger& trigger, bool force = false);
    void RemoveScriptTrigger(uint16_t eventId);
    void WriteScriptTriggers();

    // Tab order: one entry for each of the object's tab stops

    bool GetTabOrderOmitted() const { return HasFlag(ObjectFlag::kTabOrderOmitted); }
    void LoadTabOrderList(IndexList& list) const;
    void SaveTabOrderList(IndexList list, bool keepOmitFlag = false);
    void ClearTabOrder();
    /// Brings the list to the object's number of tab stops.
    virtual void SetTabOrderList(IndexList& list) const;

    // Display formats. When they cannot be read, the attribute state says so.

    TLayoutBaseObjectAttrs GetBaseExtendedAttrs() const;
    void SetBaseExtendedAttrs(const TLayoutBaseObjectAttrs& attrs);
    /// The same with attributes that it shares with other objects, whose stored form is written once.
    void SetBaseExtendedAttrs(SharedObjectAttrs& attrs);

    // Layout calculations: formulas that stand as symbols in the object's text, numbered from 0 in text order, and are
    // stored compiled beside it. A formula may start with "%", the letter of its result type and ":".

    bool HasLayoutCalculation() const { return HasLayoutCalculation_textflag() || HasLayoutCalculation_dbcalcs(); }
    bool HasLayoutCalculation_textflag() const;
    bool HasLayoutCalculation_dbcalcs() const;
    /// Compiles and stores those of `text`, and tells whether there was one that compiled.
    bool StoreLayoutCalculations(const DBData& text);
    /// The result is "?" when the formula is missing.
    Error GetLayoutCalculationResult(int index, DBData& result, const DBCursor* record, const DBCursor* portalRow,
                                     int16_t repetition) const;
    /// The stored formula, in the form that it has inside its symbol.
    Error GetLayoutCalculationFormulaText(unsigned index, Text& text) const;
    /// Replaces a whole symbol of the object's text; an empty `symbol` removes it.
    Error SetLayoutCalculationFormulaText(unsigned index, const unistring& symbol);
    /// Where the formula lies below the object's key.
    static HBAbstractKey GetDBCalcPolishPathForLayCalcIdx(unsigned index);
    bool LayCalc_StoreTextAsDBCalc(const unistring& formula, unsigned index);
    void LayCalc_DeleteDBCalcs();

    /// The formula after that of `previousIndex`, which ended at `position`; start with -1 and 0. Returns its index,
    /// or -1 when there is none.
    static int LayCalc_GetNextFromTextData(const DBData& data, int previousIndex, size_t& position, unistring& formula,
                                           bool decode);
    /// The range of a symbol's formula. When `start` is not 0, the next symbol from there is taken to be that one.
    static bool LayCalc_FindOccurPos(unsigned index, std::u16string_view text, size_t& start, size_t& end);
    /// The symbol that the selection touches, which then becomes the selection; -1 for none.
    static int DetermineLayoutCalculationIndexByContext(std::u16string_view text, size_t& selectionStart,
                                                        size_t& selectionEnd);
    /// Replace the pairs of characters that would end a symbol, and restore them.
    static unistring LayCalc_EscapeProblemSequences(std::u16string_view formula);
    static unistring LayCalc_DecodeEscapedSequences(std::u16string_view formula);
    /// Text gets its prefix only with `always`.
    static unistring LayCalc_EmbedDataType(std::u16string_view formula, DBDataType type, bool always);
    static DBDataType LayCalc_ExtractDataType(const unistring& formula, unistring& stripped, bool& hadPrefix);
    static bool LayCalc_FormulaFromSymbolString(std::u16string_view symbol, unistring& formula);

    /// The node of the object's records; a null position when it has no key or no store.
    HBPosition GetDataNode() const;

protected:
    /// For LetGoForRelease: drops what is cached of the object's records, its conditions and triggers, which hold the
    /// file's formulas and scripts. What its style caches are values that styles share as constants, and stays.
    void DropRecordCaches();

    /// The fields of a stored message that this version does not know; null for none. Copies share them.
    using Unknowns = std::shared_ptr<const google::protobuf::UnknownFieldSet>;

    struct CopyContext {
        const LayoutObjectStore* sourceStore;
        LayoutObjectStore* destinationStore;
        bool withChildren;
    };

    /// Takes what this object has in common with `source`, which may be of another kind.
    virtual void CopyImpl(const LayoutObject& source, const CopyContext& context);

    /// A message without unknown fields leaves `kept` alone.
    static void SaveUnknowns(const google::protobuf::Message& message, Unknowns& kept);
    static void RestoreUnknowns(google::protobuf::Message& message, const Unknowns& kept);
    static void CloneUnknowns(const Unknowns& source, Unknowns& target);
    static bool WriteSizedMessage(SwapOStream& out, const google::protobuf::Message& message);
    static bool ReadSizedMessage(SwapIStream& in, google::protobuf::Message& message);

    // The formula under one tag of the object's records.
    bool HasRecord(const HBAbstractKey& tag) const;
    Formula GetFormula(const HBAbstractKey& tag) const;
    RefCountedObjPtr<const DBCalc> GetFormulaTree(const HBAbstractKey& tag) const;
    Error GetFormulaText(const HBAbstractKey& tag, Text& text) const;
    Error SetFormulaText(const HBAbstractKey& tag, const Text& text);
    /// Whether there is a formula that is more than a text constant.
    bool HasVariableFormula(const HBAbstractKey& tag) const;

    /// The width of a line of the object's style in the normal state, a hairline included.
    Coord GetEffectiveLineWidth() const;
    /// Lets the style follow what the object has become.
    void RefreshStyleType(bool clearNamedStyles = false);

private:
    LayoutObject* CloneInto(LayoutObjectStore* destination, bool withChildren) const;
    /// The top left corner of the stored bounds, in layout coordinates.
    CoordPoint GetGlobalStoredOrigin() const;
    const LayoutObject& GetHideConditionOwner() const;
    LayoutObject& GetHideConditionOwner();

    HBAbstractKey mKey = kNoObjectKey;
    HBAbstractKey mLabelKey = kNoObjectKey;
    ContainerLayoutObject* mParent = nullptr;
    CoordRect mStoredBounds;
    CoordRect mDisplayBounds;
    uint32_t mFlags = ObjectFlag::kDefaultAnchors;
    uint32_t mVolatileFlags = 0;
    int16_t mRotation = 0;
    std::unique_ptr<ObjectStyle> mStyle;
    Unknowns mUnknownFields;

    mutable std::unique_ptr<RuntimeConditions> mConditionCache;
    mutable std::unique_ptr<ScriptTriggerCache> mTriggerCache;
    mutable std::shared_ptr<const TLayoutBaseObjectAttrs> mAttributeCache;
};

}  // namespace Zelto
