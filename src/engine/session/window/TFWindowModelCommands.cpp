// Which menu and key commands a window allows at the moment.

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFile.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/security/DBAccess.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/menus/MenuCommandId.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>

namespace Zelto {
namespace {

using Kind = ActiveObjectBase::Kind;
using Owner = ActiveObjectBase::Owner;
using ViewStyle = TFLayout::ViewStyle;

// These IDs go to IsEditCommandEnabled, all others that reach the default case go to
// IsDataEntryCommandEnabled. An ID added here needs a case there as well, or it is off in strict
// mode.
constexpr int kEditCommands[] = {ID_TF_SPELL_CHECK_SELECTION,
                                 ID_TF_PASTE_DITTO,
                                 ID_TF_PASTE_DATE,
                                 ID_TF_PASTE_TIME,
                                 ID_TF_PASTE_USER,
                                 ID_EDIT_TF_UNDO,
                                 ID_EDIT_TF_REDO,
                                 ID_TF_IMPORT_FILE,
                                 ID_TF_EXPORT_FILE,
                                 ID_TF_IMPORT_PICTURE,
                                 ID_TF_IMPORT_AUDIOVIDEO,
                                 ID_TF_IMPORT_PDF_CONTAINER,
                                 ID_EDIT_CLEAR,
                                 ID_EDIT_COPY,
                                 ID_EDIT_CUT,
                                 ID_EDIT_PASTE,
                                 ID_EDIT_SELECT_ALL,
                                 ID_EDIT_UNDO_TOGGLE};

// Being listed only means that a paused script does not rule the command out. The checks on mode,
// rows and access that follow still apply.
constexpr int kAllowedWhilePaused[] = {ID_BROWSE_REFRESH,        ID_BROWSE_REVERT_RECORD,  ID_BROWSE_MODIFY_FIND,
                                       ID_BROWSE_QUICK_NEW,      ID_BROWSE_NEW_REQUEST,    ID_BROWSE_DUPLICATE_REQUEST,
                                       ID_BROWSE_DELETE_REQUEST, ID_BROWSE_REVERT_REQUEST, ID_BROWSE_COMMIT_TRANSACTION,
                                       ID_BROWSE_EXIT_RECORD};

bool MaySeeLayout(const TFWindowModel& window) { return window.GetLayout().GetLayoutAccess() != DBAccessLevel::kNone; }

// Looks past any temporary transaction, because the question is about the window's own changes.
bool HasPendingChanges(const TFWindowModel& window) { return window.GetTransaction(true).IsOpen(); }

// Row offsets count from 1. On record 5 of 5 the next record is off and the previous one on; on
// record 1 the previous is off. Going to a row by number needs at least two rows. The same cursor
// serves records and requests, so the mode decides which IDs may be on. Going to a layout does not
// depend on the rows.
bool CanStep(int id, const TFWindowModel& window) {
    const DBCursor& cursor = window.GetCursor();
    const bool onRecords = window.IsInMode(UserMode::kBrowse) || window.IsInMode(UserMode::kPreview);
    const bool onRequests = window.IsInMode(UserMode::kFind);
    switch (id) {
        case ID_TF_NEXT_RECORD: return onRecords && cursor.GetRowOffset() < cursor.GetRowCount();
        case ID_TF_PREVIOUS_RECORD: return onRecords && cursor.GetRowOffset() > 1;
        case ID_GOTO_RECORD: return onRecords && cursor.GetRowCount() > 1;
        case ID_BROWSE_GOTO_NEXT_REQUEST: return onRequests && cursor.GetRowOffset() < cursor.GetRowCount();
        case ID_BROWSE_GOTO_PREV_REQUEST: return onRequests && cursor.GetRowOffset() > 1;
        case ID_GOTO_REQUEST: return onRequests && cursor.GetRowCount() > 1;
        default: return id == ID_GOTO_LAYOUT;
    }
}

/// The portal of related records whose row is active, or null.
const PortalLayoutObject* GetActiveRelatedPortal(const ActiveObjectBase& active) {
    // A portal without a cursor has no row to act on, so the commands fall back to the record of
    // the window.
    if (active.GetKind() != Kind::kPortal || active.GetOwner() != Owner::kDataEntry || !active.GetPortalCursor())
        return nullptr;
    const PortalLayoutObject* portal = active.GetPortalObj();
    // A portal on the current found set shows the window's own records, so it is treated as if no
    // portal were active.
    return portal && !portal->UseCurrentFoundSet() ? portal : nullptr;
}

/// The commands that change records.
bool IsRecordCommandEnabled(int id, bool strict, const TFWindowModel& window) {
    using Selector = DBAccess::Selector;
    const DBCursor& record = window.GetCursor();
    // These conditions concern the main record and hold even when a portal row is the target: an
    // active portal does not open up a read-only layout.
    if (!window.IsInMode(UserMode::kBrowse) || record.GetTableProxy().IsReadOnly() ||
        window.GetLayout().GetLayoutDataAccess() != DBAccessLevel::kReadWrite) {
        return false;
    }
    const ActiveObjectBase& active = window.GetActive();
    const PortalLayoutObject* portal = GetActiveRelatedPortal(active);
    // From here on, row is what the command acts on. Access is therefore taken from the related
    // table when a portal row is active, and from the window's table otherwise.
    const DBCursor& row = portal ? *active.GetPortalCursor() : record;
    const DBTableProxy& table = row.GetTableProxy();
    const auto may = [&](Selector action) {
        return table.GetTableAccess().GetRowAccessLevel(action) != DBAccess::RowLevel::kNone;
    };
    // Row access is not sufficient in a read-only file: if the table has a field that enters a
    // serial number by itself, no record can be created.
    const auto mayCreate = [&] {
        return may(Selector::kCreate) &&
               (!table.GetFileUser().IsReadOnly() || !table.GetFieldCatalog().HasAutoEnterSerialField());
    };
    // A portal row counts only if the record that holds it is valid too. Without a portal both
    // tests look at the same cursor.
    const bool onRow = record.IsValidRowKey() && row.IsValidRowKey();

    switch (id) {
        // In strict mode an active portal row turns this off, whereas duplicating below acts on
        // the portal row if the active object may create related records.
        case ID_BROWSE_NEW_RECORD: return !record.GetRowSet()->GetStatus() && (!portal || !strict) && mayCreate();
        case ID_BROWSE_DUPLICATE_RECORD:
            return onRow && (!portal || active.HasFlag(ActiveObjectBase::kCanCreateRelated)) && mayCreate();
        case ID_BROWSE_DELETE_RECORD:
        case ID_BROWSE_QUICK_DELETE:
        case ID_BROWSE_DELETE_PORTAL_ROW:
        case ID_BROWSE_DELETE_PARENT_ROW:
            // Access to the table does not override the portal: its own setting must allow
            // deletion as well.
            return onRow && may(Selector::kDelete) &&
                   (!portal || portal->HasPortalFlag(PortalLayoutObject::kPortalFlagAllowDelete));
        case ID_BROWSE_DELETE_SET: return may(Selector::kDelete) && (!portal || !strict) && record.IsValidRowKey();
        case ID_BROWSE_REPLACE:
            // Replacing writes into the active field, so a read-only one is refused. Relookup only
            // needs the field as its starting point and leaves that test out.
            return !portal && active.GetField() && !active.HasFlag(ActiveObjectBase::kReadOnly) && may(Selector::kEdit);
        case ID_BROWSE_RELOOKUP: return !portal && active.GetField() && may(Selector::kEdit);
        default: return false;
    }
}

/// The commands that work on the found set, the requests or the view, and need a layout that may be seen.
bool IsSetCommandEnabled(int id, bool strict, const TFWindowModel& window) {
    const bool browsing = window.IsInMode(UserMode::kBrowse);
    const bool finding = window.IsInMode(UserMode::kFind);
    // This is the found set or, in Find mode, the set of requests, so what the row tests below
    // mean depends on the mode.
    const DBRowSet& rows = *window.GetCursor().GetRowSet();
    const auto mayViewAs = [&](ViewStyle style) {
        // Preview refuses a change of view before the layout is asked which styles it offers.
        return !window.IsInMode(UserMode::kPreview) && window.GetLayout().IsViewStyleEnabled(style);
    };
    switch (id) {
        case ID_BROWSE_REFRESH:
        case ID_BROWSE_FIND_OMITTED_RECORDS: return !finding;
        case ID_BROWSE_OMIT_MULTIPLE_DIALOG:
        case ID_BROWSE_OMIT_RECORD: return browsing && !rows.IsEmpty();
        // In Find mode this leads back to the records; otherwise it has a use only while some
        // records are left out.
        case ID_BROWSE_FIND_ALL_RECORDS: return finding || !window.GetFoundSet()->IsWholeTable();
        case ID_BROWSE_MODIFY_FIND: return browsing;
        case ID_BROWSE_PERFORM_FIND:
        case ID_BROWSE_CONSTRAIN_FIND:
        case ID_BROWSE_EXTEND_FIND: return finding;
        case ID_TF_PERFORM_QUICK_FIND:
        case ID_SHOW_QUICK_FIND: return browsing && !window.GetLayout().HasLayoutFlag(LayoutFlag::kQuickFindDisabled);
        case ID_BROWSE_QUICK_NEW:
        case ID_BROWSE_NEW_REQUEST:
        case ID_BROWSE_DUPLICATE_REQUEST: return finding && !rows.GetStatus();
        // The last request cannot be deleted: two requests allow it, one does not.
        case ID_BROWSE_DELETE_REQUEST: return finding && rows.GetRowCount() > 1;
        case ID_BROWSE_SORT_DIALOG:
        case ID_BROWSE_ACTIVE_SORT_ASCENDING:
        case ID_BROWSE_ACTIVE_SORT_DESCENDING:
        case ID_SORT_COLUMN: return !finding && !rows.IsEmpty();
        case ID_BROWSE_VIEW_AS_FORM: return mayViewAs(ViewStyle::kForm);
        case ID_BROWSE_VIEW_AS_LIST: return mayViewAs(ViewStyle::kList);
        case ID_BROWSE_VIEW_AS_TABLE: return mayViewAs(ViewStyle::kTable);
        // What remains are commands on records; an ID unknown there too ends as not enabled.
        default: return IsRecordCommandEnabled(id, strict, window);
    }
}

template <class Object>
const Object* GetActiveObjectAs(const ActiveObjectBase& active) {
    // Gives null both when no object is active and when the active one is of another type, so
    // callers test just once.
    return dynamic_cast<const Object*>(active.GetLayoutObj());
}

// Needs a record visited earlier that is not the current one; otherwise the field would be filled
// from itself.
bool CanPasteFromLastRecord(const ActiveObjectBase& active) {
    const DBCursor& cursor = active.GetCursor();
    const HBAbstractKey lastVisited = cursor.GetTableProxy().GetLastVisitedRow();
    return lastVisited != KUnknown && lastVisited != cursor.GetRowKey();
}

}  // namespace

// Decides commands that hang on scripts, printing or the status area right here, and passes the
// rest on to the edit or data entry checks. With strict off, menu access is taken as granted and
// several later tests are dropped, so a command can be enabled for a caller that is not strict and
// disabled for one that is.
bool TFWindowModel::IsCommandEnabled(int id, bool strict) const {
    const ScriptRuntimeBase& runtime = GetScriptRuntime();
    const bool menus = HasAccessToAllMenus(strict);
    // Most window and file commands wait until a paused script has ended; the mode changes below
    // have a way round this.
    const bool free = menus && !runtime.IsPaused();
    const bool mayAbort = runtime.AllowsAbort() && !runtime.IsStartPending();
    const bool finding = IsInMode(UserMode::kFind);
    const auto mayPrint = [&] {
        // An empty found set leaves nothing to print, so at least one row is required along with
        // the access rights.
        return menus && mFile->HasAccess(Privilege::kPrint) && MaySeeLayout(*this) && GetCursor().GetRowCount() > 0;
    };
    switch (id) {
        case ID_TF_BROWSE_MODE:
        case ID_TF_FIND_MODE:
        // During a pause the mode may still change, provided the script lets itself be aborted and
        // no start is pending.
        case ID_ASK_FIND_OR_REFIND: return free || (menus && mayAbort);
        case ID_TF_CANCEL_SCRIPT:
        case ID_TF_CLOSEALL:
        case ID_FILE_CLOSE: return mayAbort;
        case ID_TF_DROP_PRINT:
        case ID_TF_QUICK_PRINT:
        case ID_FILE_PRINT: return mayPrint();
        case ID_TF_SAVE_AS_PDF: return !finding && mayPrint();
        case ID_FILE_PRINT_SETUP: return menus && mFile->HasAccess(Privilege::kPrint);
        case ID_TF_TOGGLE_STATUS_AREA: return !(strict && IsStatusLocked());
        case ID_TF_NEXT_RECORD:
        case ID_TF_PREVIOUS_RECORD:
        case ID_GOTO_RECORD:
        case ID_BROWSE_GOTO_NEXT_REQUEST:
        case ID_BROWSE_GOTO_PREV_REQUEST:
        case ID_GOTO_REQUEST:
        case ID_GOTO_LAYOUT:
            // A locked and hidden status area blocks navigation even when strict is off. The omit
            // and match commands below are blocked by it only in strict mode.
            return (HasFlag(WindowFlag::kStatusAreaVisible) || !IsStatusLocked()) && CanStep(id, *this);
        case ID_BROWSE_OMIT_REQUEST:
        case ID_BROWSE_MATCH_REQUEST:
            return finding && (HasFlag(WindowFlag::kStatusAreaVisible) || !(strict && IsStatusLocked()));
        case ID_TF_SAVE_COPY_AS:
            // The file pointer is tested first, since a file user may have no open file at this
            // point.
            return free && mFile->GetFile() && mFile->GetFile()->IsLocal() && mFile->HasAccess(Privilege::kExport);
        case ID_TF_SEND_EMAIL: return free && IsInMode(UserMode::kBrowse);
        case ID_TF_SEND_LINK:
        case ID_WINDOW_NEW: return free;
        case ID_TF_SAVE_AS_REFERENCE_FILE: return free && !finding;
        case ID_BROWSE_SYS_FORMAT: return mFile->HasStateFlag(TFFileUser::kForeignFormats);
        case ID_GOTO_NEXT_FIELD:
        case ID_GOTO_PREVIOUS_FIELD:
        case ID_TF_PERFORM_SCRIPT:
        case ID_TF_RESUME_SCRIPT:
        case ID_GOTO_NEXT_OBJECT:
        case ID_GOTO_PREVIOUS_OBJECT: return true;
        case ID_HANDLE_ENTER_KEY:
        case ID_HANDLE_SPACE_KEY:
        case ID_HANDLE_UPARROW_KEY:
        case ID_HANDLE_DOWNARROW_KEY:
        case ID_HANDLE_LEFTARROW_KEY:
        case ID_HANDLE_RIGHTARROW_KEY:
            // While a text or external object is active, these keys are not available as window
            // commands.
            return GetActive().GetKind() != Kind::kText && GetActive().GetKind() != Kind::kExternal;
        default:
            return std::ranges::count(kEditCommands, id) ? IsEditCommandEnabled(id, strict)
                                                         : IsDataEntryCommandEnabled(id, strict);
    }
}

bool TFWindowModel::IsDataEntryCommandEnabled(int id, bool strict) const {
    // Answered ahead of all other checks, so that leaving a record stays possible during a pause
    // or with limited menus.
    if (id == ID_BROWSE_EXIT_RECORD) return GetActive().GetOwner() == Owner::kDataEntry;
    const bool endsChanges =
        id == ID_BROWSE_REVERT_RECORD || id == ID_BROWSE_REVERT_REQUEST || id == ID_BROWSE_COMMIT_TRANSACTION;
    // With limited menus, or before the sets exist, just a few commands remain: refreshing outside
    // Find mode, and committing or reverting when changes are pending. The found set is tested
    // before GetRowSet.
    if (!HasAccessToAllMenus(strict) || !mFoundSet || !GetRowSet()) {
        if (!MaySeeLayout(*this) || (strict && !mFile->HasAccess(Privilege::kEditingCommands))) return false;
        return id == ID_BROWSE_REFRESH ? !IsInMode(UserMode::kFind) : endsChanges && HasPendingChanges(*this);
    }
    if (GetScriptRuntime().IsPaused() && !std::ranges::count(kAllowedWhilePaused, id)) return false;
    // Comes after the pause test, which lets these three through, and before the layout tests, so
    // pending changes can be ended on a layout that may not be seen.
    if (endsChanges) return HasPendingChanges(*this);

    switch (id) {
        case ID_BROWSE_UNSORT: return GetRowSet()->IsSorted();
        case ID_BROWSE_ACTIVE_FIND_MATCHING:
        case ID_BROWSE_ACTIVE_FIND_CONSTRAIN:
        case ID_BROWSE_ACTIVE_FIND_EXTEND: {
            const auto* field = GetActiveObjectAs<FieldLayoutObject>(GetActive());
            // The active object must be a field that can be entered in Browse mode, as its content
            // supplies what to search for.
            return IsInMode(UserMode::kBrowse) && field &&
                   field->GetFieldEntryMode(false) != FieldLayoutObject::FieldEntryFlagValues::kNoEntry;
        }
        default: return MaySeeLayout(*this) && IsSetCommandEnabled(id, strict, *this);
    }
}

bool TFWindowModel::IsEditCommandEnabled(int id, bool strict) const {
    const ActiveObjectBase& active = GetActive();
    // Copying is exempt from the need for a field, because a chart can be copied as well.
    if (!mFile->HasAccess(Privilege::kEditingCommands) || (id != ID_EDIT_COPY && !active.GetField())) return false;
    // Without strict, the right to edit is all that counts; the state of the selection is not
    // examined.
    if (!strict) return true;

    const DBData& value = active.GetData();
    const bool isText = active.GetKind() == Kind::kText;
    const bool isContainer = active.HasActiveContainer();
    const bool writable = !active.HasFlag(ActiveObjectBase::kReadOnly);
    // For text, something must be selected; for other kinds a value that is not empty is enough.
    // The selection is read only when the object is text.
    const bool hasSelectedValue = !value.IsEmpty() && !(isText && value->IsSelectionEmpty());
    switch (id) {
        case ID_EDIT_CLEAR:
        case ID_EDIT_CUT:
        case ID_TF_SPELL_CHECK_SELECTION: return hasSelectedValue && writable;
        case ID_EDIT_COPY: {
            const auto* external =
                active.GetKind() == Kind::kExternal ? GetActiveObjectAs<ExternalLayoutObject>(active) : nullptr;
            return hasSelectedValue || (external && external->GetExternalTypeID() == QuadChar::kObjType_Chart);
        }
        case ID_EDIT_PASTE: {
            const DBData& scrap = mSession.GetScrap();
            // Content of a container goes into another kind of field only if it has a form that
            // can be shown as text; a container field takes whatever the scrap holds.
            return writable &&
                   (isContainer || scrap.GetDataType() != DBDataType::kContainer || !scrap.GetAsView().empty());
        }
        // Offered while some text is still unselected: with 10 characters, a selection from 2 to 6
        // leaves it on and one from 0 to 10 turns it off. Empty text turns it off too, since 0 is
        // not less than 0.
        case ID_EDIT_SELECT_ALL: return isText && value->GetSelectionEnd() - value->GetSelectionStart() < value->size();
        case ID_EDIT_UNDO_TOGGLE: return CanUndo() || CanRedo();
        case ID_EDIT_TF_UNDO: return CanUndo();
        case ID_EDIT_TF_REDO: return CanRedo();
        case ID_TF_IMPORT_FILE:
        case ID_TF_IMPORT_PICTURE:
        case ID_TF_IMPORT_AUDIOVIDEO:
        case ID_TF_IMPORT_PDF_CONTAINER: return isContainer && writable;
        // Only a container is asked whether its content can be exported.
        case ID_TF_EXPORT_FILE: return !isContainer || value.IsExportable();
        case ID_TF_PASTE_DATE:
        case ID_TF_PASTE_TIME:
        case ID_TF_PASTE_USER: return isText && writable;
        case ID_TF_PASTE_DITTO: return writable && CanPasteFromLastRecord(active);
        default: return false;
    }
}

}  // namespace Zelto
