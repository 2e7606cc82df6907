#pragma once

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/cursor/DBRequestCursor.h"
#include "datacore/security/Privilege.h"
#include "datacore/store/DBError.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/style/vocabulary/State.h"

#include <memory>

namespace Zelto {

class ActiveObjectBase;
class ActiveObjectState;
class DBResultSet;
class ScriptRuntimeBase;
class TFLayout;
class TFWindowModel;
class Text;
struct ReplaceSerialNumType;

/// How strictly DataEntryModel::CanEnterObject judges. The defaults are those of a click on the object.
struct EntryRules {
    /// A running script may enter what the user may not.
    bool scriptOverride = true;
    /// Fields that cannot be changed count too.
    bool allowReadOnly = true;
    /// Only the body and the summaries.
    bool recordPartsOnly = false;
    bool ignoreEntryMode = false;
    bool fieldsOnly = false;
    bool activePanelOnly = false;
    /// In a list, only the parts that belong to the current record's row.
    bool checkListRow = true;
    /// Leaves just the portal row and the hide condition to be tested.
    bool skipEntryRules = false;
};

/// How the tab order is walked.
namespace NavigationFlag {
inline constexpr uint32_t kTabOrder = 0x1;  ///< Else the order of the objects, whatever their entry modes.
inline constexpr uint32_t kWrap = 0x2;
inline constexpr uint32_t kForward = 0x4;
inline constexpr uint32_t kFieldsOnly = 0x8;
inline constexpr uint32_t kScriptOverride = 0x10;
inline constexpr uint32_t kAllParts = 0x20;
inline constexpr uint32_t kIgnorePopovers = 0x40;
inline constexpr uint32_t kWalkFieldsOnly = 0x80;  ///< For GetObjectByTabOrder.

inline constexpr uint32_t kDefault = kTabOrder | kWrap | kForward | kScriptOverride;
}  // namespace NavigationFlag

/// The record side of a window: its cursors on the found set and on the find requests, and all that a user or a script
/// does with them. Rows count from 1; a portal row of 0 is none. For the window's thread only.
///
/// Operations leave the active object first. When that starts a trigger script they answer kDeferredByTrigger, and most
/// are performed again once it has ended. Within a script transaction they neither commit nor revert.
class DataEntryModel {
public:
    using FieldEntryFlagValues = FieldLayoutObject::FieldEntryFlagValues;

    DataEntryModel(TFWindowModel& window, TFLayout& layout);
    DataEntryModel(const DataEntryModel&) = delete;
    DataEntryModel& operator=(const DataEntryModel&) = delete;
    virtual ~DataEntryModel();

    TFWindowModel& GetWindow() const { return mWindow; }
    TFLayout& GetLayout() const { return mLayout; }
    /// The request cursor in find mode, else the record cursor.
    DBCursor& GetCursor() const { return *mCursor; }
    DBRecordCursor& GetRecordCursor() const { return mRecordCursor; }
    DBRequestCursor& GetRequestCursor() const { return mRequestCursor; }
    bool IsInFindMode() const { return mCursor == &mRequestCursor; }
    /// Chooses the cursor, and nothing else.
    void SetMode(bool find);
    /// Gives the cursors their sets, each at the nearest row to the one named.
    void Reset(std::shared_ptr<DBRecordSet> records, const HBAbstractKey& row, std::shared_ptr<DBRequestSet> requests,
               const HBAbstractKey& request);
    /// Each tells the view that its set was rebuilt. An empty set of requests gets one.
    void SetupRequestSet(bool gotoFirst, bool expandVariables);
    void SetupFoundSet(bool gotoFirst);
    DBTransaction& GetTransaction(bool ignoreTemporary = false) const;
    /// False when the found set is of another kind.
    bool GetResultSet(std::shared_ptr<DBResultSet>& foundSet) const;

    void HandleError(const DBError& error) const;
    /// Shows the window and asks; TFSession::kConfirmed means "go on".
    unsigned ConfirmAction(const DBError& question) const;

    // What may be entered and changed

    bool CanEnterObject(const LayoutObject* object, const EntryRules& rules, int64_t portalRow,
                        int16_t repetition) const;
    bool CanEnterObject(const LayoutObject* object, const DBCursor& cursor, const EntryRules& rules, int64_t portalRow,
                        int16_t repetition) const;
    /// Whether that is the object's mode for browsing, or what its calculation gives.
    bool HasFieldEntryMode(const FieldLayoutObject* object, FieldEntryFlagValues mode, int64_t portalRow) const;
    bool WebContainerHasFieldEntryMode(const FieldLayoutObject* object, FieldEntryFlagValues mode) const;
    bool CanModifyField(const DBField& field) const;
    static DBError CanModifyField(const DBField& field, DBAccessLevel layoutAccess, bool findMode);
    DBError CanModifyDataViaLayout() const;

    // Finding the object to enter. `flags` holds NavigationFlag bits.

    /// Moves the three on to the next place that can be entered. After false there is no key.
    bool GetNextObject(int64_t& row, HBAbstractKey& key, int16_t& repetition, uint32_t flags) const;
    /// The place in `captured`; with `walk` or `restart` the first of the order when it has none; with both, that one
    /// in any case. The key is LayoutObject::kNoObjectKey when there is none.
    void GetObjectByTabOrder(const ActiveObjectState& captured, int64_t& row, HBAbstractKey& key, int16_t& repetition,
                             bool walk, bool restart, uint32_t flags) const;
    /// The number of the last row that can be entered, or with `fromFirstShown` how many there are.
    int64_t GetPortalRowCount(const HBAbstractKey& portalKey, bool fromFirstShown, int64_t* firstRow = nullptr,
                              DBError* error = nullptr) const;
    /// The object in view that shows a field, by preference in that portal. kFieldMissing when there is none.
    DBError FindField(const DBFileUser& file, const DBFieldSpec& field, HBAbstractKey& key,
                      const HBAbstractKey& portalKey) const;
    /// The first field of a portal that can be entered. Without a portal key, the first portal's, whose key is set.
    DBError FindField(HBAbstractKey& portalKey, HBAbstractKey& key, int16_t& repetition) const;

    // Moving

    /// `keepObject` asks that the active object stay entered if the row is current already, and tells whether it did.
    /// A row that is not there is kRecordMissing, and the nearer end becomes current.
    DBError SetCurrentRow(int64_t row, bool& keepObject);
    DBError SetCurrentRow(const DBCursor& cursor, bool& keepObject);
    /// In the record `newRow`, if there is one. No key only leaves the active object. An error of entering has the
    /// portal row as its ErrorDetail.
    DBError GotoObject(const HBAbstractKey& key, int16_t repetition, int64_t portalRow, const int64_t* newRow = nullptr,
                       const void* selection = nullptr, const TFStyle::State& state = TFStyle::kNormal);
    DBError GotoObject(const HBAbstractKey& key, int16_t repetition, int64_t portalRow, const DBCursor& cursor);
    DBError GotoField(const DBFileUser& file, const DBFieldSpec& field, int64_t portalRow = 0,
                      const int64_t* newRow = nullptr);
    /// With `retry`, an object that turns out not to be enterable is passed over.
    DBError GotoNextObject(bool retry, bool forward, bool fieldsOnly, bool scriptOverride);
    /// These enter the active object again in the other record.
    DBError SelectRow(int64_t row, bool = false);
    DBError SelectRow(const DBCursor& cursor, bool = false);
    /// kCommandUnavailable at the end of the set.
    DBError GotoNextRow(bool forward);
    /// Puts a cursor back on a row after its own has left the set, unless a record is open.
    void GotoNearestRow(bool findSide);

    // Records and requests. A question that the user declines gives kUserCanceled.

    /// Duplicates the selected portal row, if there is one, and not the record. `plain` is that of DBCursor::Create.
    DBError CreateRow(bool askFirst, bool duplicate, bool plain, bool enterObject);
    /// Asks, once for each window, whether someone in find mode did not mean to enter records.
    bool ConfirmNewRecord() const;
    /// Whether "delete" means the selected portal row.
    DBError ResolveAmbiguousDelete(bool, bool& deletePortalRow);
    DBError DeleteRow(bool confirm);
    /// A related record is gone for good only when its parent is committed.
    DBError DeletePortalRow(bool confirm);
    DBError DeletePortalRowInternal(bool confirm);
    /// Those of the found set. After an error, some may be gone.
    DBError DeleteAllRows(bool confirm);
    /// A base table; KUnknown for the layout's.
    DBError TruncateTable(const HBAbstractKey& table, bool confirm);
    DBError OpenRow();
    DBError Commit();
    DBError Abort(bool confirm);
    void SetOmitRequest(bool omit, bool notify);

    // The found set

    /// Performs the requests and returns to browse mode.
    DBError FindRecords(bool constrain, bool extend);
    /// By the current value of a field, or without one by the active field's selection or text.
    DBError FindMatchingRecords(bool constrain, bool extend, const DBFieldSpec* field);
    DBError QuickFind(const unistring& text);
    DBError FindAllRecords();
    DBError FindOmittedRecords();
    /// From the current record on.
    DBError OmitRecords(bool ask, int64_t count);
    int64_t GetOmitMaximum() const;
    /// Without an order, by that of the running step or else the last one.
    DBError SortRecords(bool ask, const DBSortSpec* order);
    DBError UnsortRecords();

    // One field of every found record: the running step's, or else the active one. Records that fail are passed over
    // and counted. The work is committed in batches, which a cancel leaves.

    DBError ReplaceRecords();
    DBError RelookupRecords();
    /// Whether the field hands out serial numbers of its own.
    bool FetchSerialNumData(const DBField& field, ReplaceSerialNumType& serial) const;

    // Copying and pasting

    /// Appends the current record, or all, as the layout shows them: a line for each, with tabs between the fields.
    DBError CopyRecord(bool all, Text& out);
    /// Appends the repetitions that an object shows. `data` is a buffer.
    static void AppendFieldData(const TFLayout* layout, const LayoutObject& object, const DBFieldSpec& spec,
                                const DBCursor& cursor, DBData& data, Text& out);
    static void AppendCellRange(const DBField& field, DBFieldSpec spec, uint16_t lastRepetition, const DBCursor& cursor,
                                DBData& data, Text& out, uint16_t summaryLevel);
    /// kNoSummaryLevel for any field but a summary.
    static uint16_t GetSummaryLevel(const TFLayout* layout, const LayoutObject& object, const DBField& field,
                                    const DBCursor& cursor);
    /// Tabs become spaces, and returns vertical tabs.
    static void ConvertWhiteSpaces(Text& text);
    DBError PasteCurrentDate();
    DBError PasteCurrentTime();
    DBError PasteCurrentUserName();
    /// With `andNext` it replaces the whole value, and goes on to the next field.
    DBError PasteFromLastRecord(bool andNext);

private:
    ActiveObjectBase& GetActive() const;
    ScriptRuntimeBase& GetRuntime() const;

    TFWindowModel& mWindow;
    TFLayout& mLayout;
    mutable DBRecordCursor mRecordCursor;
    mutable DBRequestCursor mRequestCursor;
    DBCursor* mCursor = &mRecordCursor;
    mutable bool mAskBeforeNewRequest = true;
};

}  // namespace Zelto
