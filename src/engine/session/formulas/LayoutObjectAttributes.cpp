// What formulas are told about the named objects of the current layout.

#include <optional>

#include "basekit/core/ScopedSetter.h"
#include "basekit/time/DateTime.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/display/DrawContextBase.h"
#include "engine/dataentry/display/FieldDisplay.h"
#include "engine/dataentry/display/MergeFields.h"
#include "engine/dataentry/display/ObjectCalculations.h"
#include "engine/foundation/format/ApplyFormat.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/layout/symbols/TFTextSymbolAlgorithm.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/webviewer/WebViewerBase.h"
#include "engine/session/webviewer/WebViewerManager.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"
#include "strings/session.h"

namespace Zelto {
namespace {

using Type = LayoutObjectType;

// Callers pass these numbers as plain LayoutAttribute values, so they can't be renumbered. A
// number without an entry here, such as 20, reaches the default case of GetLayoutObjectAttribute
// and is left to the base class.
enum Attribute : DBFileUser::LayoutAttribute {
    kNoAttribute = -1,
    kObjectType = 0,
    kHasFocus = 1,
    kContainsFocus = 2,
    kBounds = 3,
    kLeft = 4,
    kRight = 5,
    kTop = 6,
    kBottom = 7,
    kWidth = 8,
    kHeight = 9,
    kRotation = 10,
    kStartPoint = 11,
    kEndPoint = 12,
    kSource = 13,
    kContent = 14,
    kEnclosingObject = 15,
    kContainedObjects = 16,
    kIsFrontTabPanel = 17,
    kIsFrontPanel = 18,
    kIsHidden = 19,
    kUUID = 21,
};

/// An object's label or hide condition may ask about that very object.
constexpr int kMaxNestedRequests = 8;
// Counts the GetLayoutObjectAttribute calls that are under way on this thread. The outermost
// enters at 0 and the eighth at 7, raising it to 8; a ninth finds the limit reached and returns
// without an answer, which ends an endless recursion.
thread_local int tNestedRequests = 0;

// Rotation is stored in tenths of a degree, so 900 gives 90.
int32_t GetDegrees(const LayoutObject& object) { return object.GetRotation() / 10; }

// External objects are told apart by their provider before the type is looked at, because charts,
// web viewers and the rest share one type. A group that acts as a button is reported as a button
// group.
ResourceId GetKindName(const LayoutObject& object) {
    if (const auto* external = object.As<ExternalLayoutObject>()) {
        const QuadChar provider = external->GetExternalTypeID();
        if (provider == QuadChar::kObjType_Chart) return StringId::kKindOfObjectChart;
        return provider == QuadChar::kObjType_Webviewer ? StringId::kKindOfObjectWebViewer
                                                        : StringId::kKindOfObjectExternal;
    }
    switch (object.GetType()) {
        case Type::kField: return StringId::kKindOfObjectField;
        case Type::kText: return StringId::kKindOfObjectText;
        case Type::kGraphic: return StringId::kKindOfObjectGraphic;
        case Type::kLine: return StringId::kKindOfObjectLine;
        case Type::kRect: return StringId::kKindOfObjectRectangle;
        case Type::kRoundedRect: return StringId::kKindOfObjectRoundedRectangle;
        case Type::kOval: return StringId::kKindOfObjectOval;
        case Type::kGroup: return object.IsButton() ? StringId::kKindOfObjectButtonGroup : StringId::kKindOfObjectGroup;
        case Type::kPortal: return StringId::kKindOfObjectPortal;
        case Type::kButton: return StringId::kKindOfObjectButton;
        case Type::kTabPanel: return StringId::kKindOfObjectTabPanel;
        case Type::kPopoverButton: return StringId::kKindOfObjectPopoverButton;
        case Type::kPopover: return StringId::kKindOfObjectPopover;
        case Type::kDotPanel: return StringId::kKindOfObjectSlidePanel;
        case Type::kSegmentedBar: return StringId::kKindOfObjectButtonBar;
        default: return StringId::kKindOfObjectUnknown;
    }
}

// Climbs until it meets an object with a name, skipping unnamed ones, and returns an empty string
// at the top. The object's own name is never looked at. From a popover the climb goes to its
// button and not to its parent, so for a field in an unnamed popover the button's name is the
// first candidate.
unistring GetEnclosingName(const LayoutObject& object) {
    for (const LayoutObject* current = &object;;) {
        const auto* popover = current->As<PopoverLayoutObject>();
        current = popover ? popover->GetButtonObject() : current->GetParent();
        if (!current) return {};
        if (unistring name = current->GetObjectName(); !name.empty()) return name;
    }
}

/// Null unless the two name each other, which rules out a popover that holds its own button.
const PopoverLayoutObject* GetPopover(const PopoverButtonLayoutObject& button) {
    const PopoverLayoutObject* popover = button.GetPopoverObject();
    return popover && popover->GetButtonObject() == &button ? popover : nullptr;
}

// The flag says whether a carriage return must come before the next name. The first name is
// written bare and sets the flag; later ones get "\r" in front. A null or unnamed object writes
// nothing and leaves the flag alone, so it causes no blank line.
void AppendObjectName(const LayoutObject* object, bool& separatorPending, DBData& result) {
    const unistring name = object ? object->GetObjectName() : unistring();
    if (name.empty()) return;
    if (std::exchange(separatorPending, true)) result.AppendText(u"\r");
    result.AppendText(name);
}

// Writes the members of a nested container after its own name. For a named group G holding A and
// B, with a separator pending after G, the text grows by "\r<\r", "A", "\rB", "\r" and ">", which
// makes "G\r<\rA\rB\r>" in all.
void AppendMemberNames(const TFLayout& layout, const ContainerLayoutObject& container, bool& separatorPending,
                       DBData& result) {
    // Panel containers and unnamed groups get no brackets, so their members appear as if they
    // belonged to the level above.
    const bool brackets =
        !container.IsPanelContainer() && (container.GetType() != Type::kGroup || !container.GetObjectName().empty());
    if (brackets) result.AppendText(std::exchange(separatorPending, false) ? u"\r<\r" : u"<\r");
    // The flag goes in by value, so the return value is how this method learns that names were
    // left without a line end. The carriage return written here then serves as the separator, and
    // the flag is cleared to avoid a second one.
    if (TFFileUser::GetContainedObjectNames(layout, &container, result, separatorPending)) {
        result.AppendText(u"\r");
        separatorPending = false;
    }
    if (brackets) {
        // A closing bracket counts like a name: whatever follows has to start on a new line.
        result.AppendText(u">");
        separatorPending = true;
    }
}

/// One question about an object, as a window shows it for a record.
class ObjectQuery {
public:
    // The window, object and record are kept by reference, so a query mustn't outlive them. A
    // repetition is dropped for anything but a field. That test reads mField, which therefore has
    // to stay declared before mRepetition.
    ObjectQuery(TFWindowModel& window, const LayoutObject& object, const DBCursor& record, int64_t row,
                int16_t repetition)
        : mWindow(window),
          mFile(window.GetFileUser()),
          mObject(object),
          mField(object.As<FieldLayoutObject>()),
          mRecord(record),
          mRow(row),
          mRepetition(mField ? repetition : 0) {}

    bool HasFocus(bool orInside) const;
    bool IsHidden();
    void AppendCoordinates(Attribute attribute, DBData& result) const;
    void AppendContainedObjects(DBData& result) const;
    Error GetSource(DBData& result) const;
    void GetContent(DBData& result);

private:
    HBAbstractKey GetFocusKey() const;
    DBFieldSpec GetFieldSpec() const;
    /// Null for an object that is in no portal.
    const DBCursor* GetPortalRow();
    WebViewerBase* GetWebViewer() const;
    LayoutObject::Formula GetLabelFormula() const;
    /// The window's while it draws, else one made for the question.
    const DrawContextBase& GetDrawContext();
    int16_t GetPartIndex() const {
        LayoutPartListIter parts = mWindow.GetLayout().GetPartList();
        return mObject.FindPart(parts);
    }
    void GetFieldContent(DBData& result);

    TFWindowModel& mWindow;
    const TFFileUser& mFile;
    const LayoutObject& mObject;
    const FieldLayoutObject* const mField;
    const DBCursor& mRecord;
    // 0 asks about no particular portal row. A negative row yields no coordinates, no field
    // content and no resolved merge fields.
    const int64_t mRow;
    // 0 means that no repetition was asked for: the field spec is then used as the layout has it,
    // and focus in any repetition counts.
    const int16_t mRepetition;
    // Storage handed to the portal cursor lookup. The row returned by GetPortalRow may live here,
    // so these belong to the query and not to a single call.
    std::shared_ptr<DBRelatedSet> mRelated;
    std::unique_ptr<DBCursor> mPortalRow;
    // Empty until GetDrawContext needs it, then reused for the rest of the query.
    std::optional<DrawContextBase> mDrawContext;
};

// A context of the window takes precedence, so an answer given while it draws or prints uses the
// same parameters and page number. The one made here is kept in the query, which lets the returned
// reference outlive this call.
const DrawContextBase& ObjectQuery::GetDrawContext() {
    if (const DrawContextBase* drawing = mWindow.GetDrawContext()) return *drawing;
    if (!mDrawContext) mDrawContext.emplace(DrawParams::kNoTransaction, mWindow, mRecord);
    return *mDrawContext;
}

// Only for fields: mField is used without a check.
DBFieldSpec ObjectQuery::GetFieldSpec() const {
    return mRepetition != 0 ? mField->GetFieldSpec().WithRepetition(mRepetition) : mField->GetFieldSpec();
}

// Looks the row up anew on each call, starting from the query's record and row number.
const DBCursor* ObjectQuery::GetPortalRow() {
    const PortalLayoutObject* portal = mObject.GetOwningPortal();
    if (!portal) return nullptr;
    return &mFile.DetermineGetLayoutObjAttrPortalCursor(mRecord, *portal, mRow, mRelated, mPortalRow, false);
}

// Viewers are looked up by record as well as by object, so the same layout object can have a
// different one for another record. There may be none, which the callers test for.
WebViewerBase* ObjectQuery::GetWebViewer() const {
    return mWindow.GetWebViewerManager().GetInstance(mRecord.GetRecordId(), &mObject);
}

// Turns the window's active object into the key of the layout object that has the focus. Outside
// data entry, or when a whole record row is active, no object has it.
HBAbstractKey ObjectQuery::GetFocusKey() const {
    using Kind = ActiveObjectBase::Kind;
    const ActiveObjectBase& active = mWindow.GetActive();
    if (!active.IsInDataEntry() || active.GetKind() == Kind::kRow) return LayoutObject::kNoObjectKey;
    // An active portal is known by its own key, separate from the key of an active object inside
    // it.
    if (active.GetKind() == Kind::kPortal) return active.GetPortalKey();
    if (active.GetKind() != Kind::kTabPanel) return active.GetObjectKey();
    // For a tab control the focus belongs to a panel and not to the control. The selected panel is
    // used if there is one, otherwise the panel that the control shows at the moment.
    if (active.GetSelectedPanelKey() != LayoutObject::kNoObjectKey) return active.GetSelectedPanelKey();
    const auto* control = mWindow.GetLayout().GetObjectStore().Get<PanelContainerLayoutObject>(active.GetObjectKey());
    return control ? control->GetVisiblePanelKey() : LayoutObject::kNoObjectKey;
}

// Works in three steps that must all agree: the object, the portal row and the repetition. With
// orInside an object also counts when the focus is on something within it, such as a field in a
// group.
bool ObjectQuery::HasFocus(bool orInside) const {
    const LayoutObject* focus = mWindow.GetLayout().GetObjectStore().Get(GetFocusKey());
    if (!focus || (focus != &mObject && !(orInside && focus->IsAncestor(&mObject)))) return false;

    const ActiveObjectBase& active = mWindow.GetActive();
    const LayoutObject* portal = mObject.GetType() == Type::kPortal ? &mObject : mObject.GetOwningPortal();
    // The same field exists once per portal row, so the object alone doesn't settle it. Asked for
    // row 3, the answer is true only if this portal is the active one and its active row is 3; row
    // 0 accepts whichever row is active.
    if (portal && mRow != 0 && (portal->GetKey() != active.GetPortalKey() || mRow != active.GetPortalRow())) {
        return false;
    }
    // A particular repetition also needs an active field, since otherwise there is no active
    // repetition to compare with.
    return mRepetition == 0 || (active.GetField() && mRepetition == active.GetRepetition());
}

// Objects beside the layout's area count as hidden, except in table view outside Layout mode,
// where only the hide condition decides.
bool ObjectQuery::IsHidden() {
    const bool showsTable =
        mWindow.GetViewStyle() == TFLayout::ViewStyle::kTable && !mWindow.IsInMode(UserMode::kLayout);
    if (mObject.IsOffLayout() && !showsTable) return true;
    return !mObject.IsObjectVisibleBasedOnHideCondition(mWindow, &mRecord, GetPortalRow(), true);
}

// Appends nothing, and reports no error, when the object isn't in view or its frame can't be
// calculated. The formula then gets an empty answer and not zeros.
void ObjectQuery::AppendCoordinates(Attribute attribute, DBData& result) const {
    if (mRow < 0 || !DataEntryView::ObjectInView(mObject, mWindow.GetLayout(), &mWindow, mRecord.IsOnRecord(), false,
                                                 false, true)) {
        return;
    }
    CoordRect inner;
    CoordRect outer;
    // Frames are relative to the window. Of the two calculated, the outer one is reported.
    if (mWindow.GetActive().CalcFrames(mRecord, mObject, mRow, mRepetition, inner, outer,
                                       ActiveObjectBase::frameRelativeT::kWindow)) {
        TFFileUser::GetLayoutObjectCoords(attribute, mObject, outer, result);
    }
}

// A popover button isn't a container itself, so the contents of its popover are listed for it.
// With a popover Pop holding fields A and B the text is "Pop\r<\rA\rB\r>". An object of another
// kind leaves the result as it was.
void ObjectQuery::AppendContainedObjects(DBData& result) const {
    if (const auto* container = mObject.As<ContainerLayoutObject>()) {
        TFFileUser::GetContainedObjectNames(mWindow.GetLayout(), container, result, false);
    } else if (const auto* button = mObject.As<PopoverButtonLayoutObject>(); button && GetPopover(*button)) {
        bool separatorPending = false;
        AppendObjectName(GetPopover(*button), separatorPending, result);
        result.AppendText(u"\r<");
        TFFileUser::GetContainedObjectNames(mWindow.GetLayout(), GetPopover(*button), result, separatorPending);
        result.AppendText(u"\r>");
    }
}

// What counts as the source depends on the kind: the full name of a field with its repetition, the
// table occurrence of a portal, the expanded text of a text object, the data of a graphic or the
// source of a web viewer. Other kinds leave the result untouched and still return no error.
Error ObjectQuery::GetSource(DBData& result) const {
    if (mField) return result.SetAsText(GetFieldSpec().GetName(mFile), mFile);
    if (const auto* portal = mObject.As<PortalLayoutObject>()) {
        return result.SetAsText(mFile.GetTableAliasCatalog().GetMemberName(portal->GetTableAliasKey()), mFile);
    }
    if (mObject.GetType() == Type::kText) {
        GetExpandedText(result, mObject);
    } else if (mObject.GetType() == Type::kGraphic) {
        // The viewer is looked up only for external objects. A chart or a viewer that has no
        // instance for this record ends up with no source.
        mObject.As<IExtendedData>()->LoadData(result);
    } else if (WebViewerBase* viewer = mObject.GetType() == Type::kExternal ? GetWebViewer() : nullptr) {
        viewer->GetSourceData(result);
    }
    return {};
}

// Only segments of a button bar and tab panels with a calculated title have a label formula. A
// null return makes GetContent go on to the object's stored data.
LayoutObject::Formula ObjectQuery::GetLabelFormula() const {
    if (const auto* button = mObject.As<ButtonLayoutObject>(); button && button->IsSegment()) {
        return button->GetLabelCalc();
    }
    const auto* panel = mObject.As<TabLayoutObject::Panel>();
    return panel && panel->HasPanelCalc() ? panel->GetPanelCalc() : nullptr;
}

void ObjectQuery::GetFieldContent(DBData& result) {
    TLayoutObjectAttrs attrs;
    mField->GetExtendedAttrs(attrs);
    const DBFieldSpec spec = GetFieldSpec();
    const DBField field(mFile, spec);
    // Picks between the record and the portal row by the field's spec, because a field in a portal
    // may belong to either. The portal row is null for a field outside portals.
    const DBCursor& cursor = DBCursor::Choose(mRecord, GetPortalRow(), spec);
    // What a window draws for a value that cannot be read is no value to a formula.
    if (GetFieldData(mWindow, GetDrawContext().GetDrawParams(), cursor, field, spec, GetPartIndex(), result)) {
        result.Clear();
        return;
    }
    // The content is given as formatted on the layout and not as stored. The negative colour is
    // applied only when the formatting step reports that it is called for.
    if (ApplyFormat::ApplyDataFormat(mFile, result, attrs, true, mWindow.HasFlag(WindowFlag::kUseSystemFormats))) {
        ApplyNegativeColor(result.GetWritableText(), attrs);
    }
}

// The order of the cases matters. A calculated label is tried before stored data, so a button bar
// segment answers with its evaluated label, and an external object never gets as far as either of
// them.
void ObjectQuery::GetContent(DBData& result) {
    if (mField) {
        if (mRow >= 0) GetFieldContent(result);
    } else if (mObject.GetType() == Type::kExternal) {
        if (WebViewerBase* viewer = GetWebViewer()) viewer->GetContentData(result);
    } else if (const LayoutObject::Formula label = GetLabelFormula()) {
        EvaluateLayoutObjectCalc(result, label.get(), mWindow, mObject, &mRecord, GetPortalRow(), 1);
    } else if (const auto* value = mObject.As<IExtendedData>()) {
        value->LoadData(result);
        const auto* text = mObject.As<ITextFlags>();
        // Stored data is final unless it is text with symbols in it. With a negative row the text
        // is returned with its symbols unresolved.
        if (!text || !text->HasTextFlag(ITextFlags::kTextFlagHasSymbols) || mRow < 0) return;
        const DrawContextBase& context = GetDrawContext();
        // Merge fields take the record, portal row, page number and record number from the draw
        // context in use, so during printing a page symbol gives the page being printed.
        ProcessMergeFields(result.GetWritableText(), mWindow, context.GetDrawParams(), &mRecord, GetPortalRow(),
                           &context.GetCursor(), mObject, DateTime::Now(), context.HasPrintJob(),
                           context.GetDisplayPageNumber(), context.GetPrintRecNumber(), GetPartIndex(), 0);
    }
}

}  // namespace

// A missing window, an unknown name, the nesting limit and a repetition that the field doesn't
// have all return no error and leave the result as it came. A formula therefore can't tell these
// from an attribute that is empty.
Error TFFileUser::GetLayoutObjectAttribute(const DBCursor* cursor, const unistring& objectName,
                                           LayoutAttribute attribute, int64_t row, int16_t repetition,
                                           DBData& result) const {
    TFWindowModel* window = GetContextWindow();
    const LayoutObject* object = window ? window->GetLayout().GetObjectStore().FindObjectByName(objectName) : nullptr;
    if (!object || tNestedRequests == kMaxNestedRequests) return {};
    const auto* field = object->As<FieldLayoutObject>();
    if (field && repetition != 0 && !field->IsValidRepetition(repetition)) return {};
    // Without a cursor the question is about the window's current record. This has to follow the
    // check of the object, which also proves that there is a window.
    if (!cursor) cursor = &window->GetCursor();

    // Counted before the query runs, because evaluating a label or a hide condition may come back
    // into this method. The count is tied to the scope, so the returns inside the switch need no
    // reset of their own.
    const ScopedSetter nested(tNestedRequests, tNestedRequests + 1);
    ObjectQuery query(*window, *object, *cursor, row, repetition);
    // Null for anything but a panel, which makes both front panel questions answer false for other
    // objects.
    const auto* panel = object->As<PanelContainerLayoutObject::Panel>();
    switch (attribute) {
        case kNoAttribute: break;
        case kObjectType: return result.SetAsText(Localized(GetKindName(*object)), *this);
        case kHasFocus:
        case kContainsFocus: result.SetAsBoolean(query.HasFocus(attribute == kContainsFocus)); break;
        case kBounds:
        case kLeft:
        case kRight:
        case kTop:
        case kBottom:
        case kWidth:
        case kHeight:
        case kStartPoint:
        case kEndPoint: query.AppendCoordinates(Attribute{attribute}, result); break;
        case kRotation: result.AppendText(unistring::NumToString(GetDegrees(*object))); break;
        case kSource: return query.GetSource(result);
        case kContent: query.GetContent(result); break;
        case kEnclosingObject: return result.SetAsText(GetEnclosingName(*object), *this);
        case kContainedObjects: query.AppendContainedObjects(result); break;
        case kIsFrontTabPanel:
        case kIsFrontPanel: result.SetAsBoolean(panel && panel->IsActivePanel()); break;
        case kIsHidden: result.SetAsBoolean(query.IsHidden()); break;
        case kUUID:
            return result.SetAsText(object->GetLayoutObjectStore()->GetUUID(object->GetKey()).ConvertToHex(), *this);
        // The base class gets the cursor chosen above, so it never sees a null one from here.
        default: return DBFileUser::GetLayoutObjectAttribute(cursor, objectName, attribute, row, repetition, result);
    }
    return {};
}

// Appends numbers for one attribute of a frame that the caller has already calculated. It needs no
// window or query of its own.
void TFFileUser::GetLayoutObjectCoords(LayoutAttribute attribute, const LayoutObject& object, const CoordRect& frame,
                                       DBData& result) {
    const auto append = [&result](std::initializer_list<Coord> numbers) {
        std::vector<unistring> texts;
        // Coordinates are written as whole numbers with a space between them and none at either
        // end.
        for (const Coord number : numbers) texts.push_back(unistring::NumToString(number.AsLong()));
        result.AppendText(unistring::Join(texts, u" "));
    };
    CoordPoint start = frame.Origin();
    CoordPoint end{frame.Right(), frame.Bottom()};
    // For most shapes the start is the top left corner and the end the bottom right. A line may
    // run along the other diagonal, which its flags tell, and its width shifts the points, so both
    // are calculated.
    if (object.GetType() == Type::kLine) {
        const Coord width = object.GetStyle().GetLineWidth(TFStyle::kSelf, TFStyle::kNormal);
        LayoutObject::CalcLineGeometryPoints(frame, object.GetFlags(), width, start, end);
    }
    switch (attribute) {
        // The only case with five numbers: left, top, right, bottom and rotation. A frame at 10,
        // 20 that is 100 wide and 30 high, without rotation, gives "10 20 110 50 0".
        case kBounds: return append({frame.left, frame.top, frame.Right(), frame.Bottom(), Coord(GetDegrees(object))});
        case kLeft: return append({frame.left});
        case kRight: return append({frame.Right()});
        case kTop: return append({frame.top});
        case kBottom: return append({frame.Bottom()});
        case kWidth: return append({frame.width});
        case kHeight: return append({frame.height});
        case kStartPoint: return append({start.x, start.y});
        case kEndPoint: return append({end.x, end.y});
    }
}

// Lists the names inside a container, going into nested ones through AppendMemberNames, which
// calls back here. Null stands for the whole layout. The flag comes in by value and says whether
// text already stands before the first name.
bool TFFileUser::GetContainedObjectNames(const TFLayout& layout, const ContainerLayoutObject* container, DBData& result,
                                         bool separatorPending) {
    if (!container) container = &layout.GetObjectStore().GetRoot();
    for (const LayoutObject* member : *container) {
        // A popover is listed below, under the button that it belongs to; listing it here too
        // would name it twice.
        if (member->GetType() == Type::kPopover) continue;
        AppendObjectName(member, separatorPending, result);
        if (const auto* button = member->As<PopoverButtonLayoutObject>(); button && GetPopover(*button)) {
            // An outer pair of brackets encloses the popover's name together with its contents.
            // The contents then go through AppendMemberNames, which decides on a pair of their
            // own.
            result.AppendText(u"\r<");
            AppendObjectName(GetPopover(*button), separatorPending, result);
            AppendMemberNames(layout, *GetPopover(*button), separatorPending, result);
            result.AppendText(u"\r>");
        } else if (const auto* inner = member->As<ContainerLayoutObject>()) {
            AppendMemberNames(layout, *inner, separatorPending, result);
        }
    }
    // True tells the caller that the text ends without a separator. An empty container returns
    // false even if the flag came in set, so AppendMemberNames adds no line end for members that
    // don't exist and keeps its own flag.
    return separatorPending && !container->IsEmpty();
}

// Sets the flag first, so it is false on each error. A missing window, an unknown name, an object
// that is no portal and a missing cursor all give the same error.
Error TFFileUser::GetLayoutPortalRelatedSet(const DBCursor* cursor, const unistring& portalName,
                                            std::shared_ptr<DBRelatedSet>& related, bool& usesFoundSet) const {
    usesFoundSet = false;
    const TFWindowModel* window = GetContextWindow();
    const LayoutObject* object = window ? window->GetLayout().GetObjectStore().FindObjectByName(portalName) : nullptr;
    const auto* portal = object ? object->As<PortalLayoutObject>() : nullptr;
    if (!portal || !cursor) return Error::kCommandInvalid;
    usesFoundSet = portal->UseCurrentFoundSet();
    // A portal that shows the current found set has no related set to build, so the related
    // pointer is left as it was and the caller has to go by the flag.
    return usesFoundSet ? Error() : portal->SetupRelatedSet(related, *cursor);
}

}  // namespace Zelto
