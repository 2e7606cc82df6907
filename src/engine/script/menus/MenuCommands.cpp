#include "engine/script/menus/MenuCommands.h"

#include <algorithm>

#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"

namespace Zelto {
namespace {

constexpr const char* kUnknownCommand = "<<Unknown>>";

struct MenuCommand {
    int32_t id;
    const char* name;
    const char* label;
    // The step that does the same as the command, with its options.
    StepId step = StepId::kNone;
    int16_t choice = 0;
    ScriptStep::StepFlags flags = 0;
};

constexpr MenuCommand kMenuCommands[] = {
    {ID_NONE, "ID_NONE", ""},
    {IDM_APPLE, "IDM_APPLE", "Tessaform Plenum"},
    {IDM_FILE, "IDM_FILE", "File"},
    {IDM_EDIT, "IDM_EDIT", "Edit"},
    {IDM_VIEW, "IDM_VIEW", "View"},
    {IDM_INSERT, "IDM_INSERT", "Insert"},
    {IDM_FORMAT, "IDM_FORMAT", "Format"},
    {IDM_RECORDS, "IDM_RECORDS", "Records"},
    {IDM_SCRIPTS, "IDM_SCRIPTS", "Scripts"},
    {IDM_WINDOW, "IDM_WINDOW", "Window"},
    {IDM_REQUESTS, "IDM_REQUESTS", "Requests"},
    {IDM_FONT, "IDM_FONT", "Font"},
    {IDM_SPELL, "IDM_SPELL", "Spelling"},
    {IDM_SIZE, "IDM_SIZE", "Size"},
    {IDM_STYLE, "IDM_STYLE", "Style"},
    {IDM_ALIGN, "IDM_ALIGN", "Align Text"},
    {IDM_SPACING, "IDM_SPACING", "Line Spacing"},
    {IDM_UNUSED_25, "IDM_UNUSED_25", ""},
    {IDM_TOOLBARS, "IDM_TOOLBARS", ""},
    {IDM_RECENT, "IDM_RECENT", "Recent"},
    {IDM_SHOWWINDOW, "IDM_SHOWWINDOW", "Show Window"},
    {IDM_HELP, "IDM_HELP", "Help"},
    {IDM_HOSTS, "IDM_HOSTS", "Hosts"},
    {IDM_FIND_REPLACE, "IDM_FIND_REPLACE", "Find/Replace"},
    {IDM_IMPORT_RECORDS, "IDM_IMPORT_RECORDS", "Import Records"},
    {IDM_SHARING, "IDM_SHARING", "Sharing"},
    {IDM_DEFINE, "IDM_DEFINE", "Manage"},
    {IDM_GOTO_RECORD, "IDM_GOTO_RECORD", "Go to Record"},
    {IDM_VIEW_GOTO_LAYOUT, "IDM_VIEW_GOTO_LAYOUT", "Go to Layout"},
    {IDM_SAVE_SEND_RECORDS, "IDM_SAVE_SEND_RECORDS", "Save/Send Records As"},
    {IDM_GOTO_REQUEST, "IDM_GOTO_REQUEST", "Go to Request"},
    {IDM_TEXT_COLOR, "IDM_TEXT_COLOR", "Text Color"},
    {IDM_SAVEDFINDS, "IDM_SAVEDFINDS", "Saved Finds"},
    {IDM_SEND, "IDM_SEND", "Send"},
    {IDM_FAVORITE, "IDM_FAVORITE", "Favorites"},
    {IDM_MYAPPS, "IDM_MYAPPS", ""},
    {ID_TF_UNUSED_0, "ID_TF_UNUSED_0", ""},
    {ID_TF_APPLICATION_PREFS, "ID_TF_APPLICATION_PREFS", "Preferences...", StepId::kOpenPreferences},
    {ID_TF_DOCUMENT_PREFS, "ID_TF_DOCUMENT_PREFS", "File Options...", StepId::kOpenFileOptions},
    {ID_TF_BROWSE_MODE, "ID_TF_BROWSE_MODE", "Browse Mode", StepId::kEnterBrowseMode},
    {ID_TF_LAYOUT_MODE, "ID_TF_LAYOUT_MODE", "Layout Mode"},
    {ID_TF_PREVIEW_MODE, "ID_TF_PREVIEW_MODE", "Preview Mode", StepId::kEnterPreviewMode},
    {ID_TF_FIND_MODE, "ID_TF_FIND_MODE", "Find Mode", StepId::kEnterFindMode},
    {ID_TF_CANCEL_SCRIPT, "ID_TF_CANCEL_SCRIPT", "", StepId::kHaltScript},
    {ID_TF_DROP_PRINT, "ID_TF_DROP_PRINT", "", StepId::kPrint},
    {ID_TF_SPELL_WORD, "ID_TF_SPELL_WORD", "Correct Word...", StepId::kCorrectWord},
    {ID_TF_SPELL_CHECK_SELECTION, "ID_TF_SPELL_CHECK_SELECTION", "Check Selection...", StepId::kCheckSelection},
    {ID_TF_SPELL_CHECK_CURR_OBJECT, "ID_TF_SPELL_CHECK_CURR_OBJECT", "Check Record...", StepId::kCheckRecord},
    {ID_TF_SPELL_CHECK_SET, "ID_TF_SPELL_CHECK_SET", "Check All...", StepId::kCheckFoundSet},
    {ID_TF_EDIT_USER_DICTIONARY, "ID_TF_EDIT_USER_DICTIONARY", "Edit User Dictionary...", StepId::kEditUserDictionary},
    {ID_TF_INSTALL_DICTIONARY, "ID_TF_INSTALL_DICTIONARY", "Select Dictionaries...", StepId::kSelectDictionaries},
    {ID_TF_QUICK_PRINT, "ID_TF_QUICK_PRINT", "", StepId::kPrint, 0, StepFlag::kNoInteract},
    {ID_TF_CLOSEALL, "ID_TF_CLOSEALL", ""},
    {ID_TF_TOGGLE_STATUS_AREA, "ID_TF_TOGGLE_STATUS_AREA", "Status Toolbar", StepId::kToggleStatusArea},
    {ID_TF_NETWORK_OPEN, "ID_TF_NETWORK_OPEN", "Show Hosts...", StepId::kOpenHosts},
    {ID_TF_RECOVER, "ID_TF_RECOVER", "Recover...", StepId::kRecoverFile},
    {ID_TF_SAVE_COPY_AS, "ID_TF_SAVE_COPY_AS", "Save a Copy As...", StepId::kSaveACopyAs},
    {ID_TF_PASTE_DITTO, "ID_TF_PASTE_DITTO", "From Last Visited Record", StepId::kInsertFromLastVisited},
    {ID_TF_PASTE_DATE, "ID_TF_PASTE_DATE", "Current Date", StepId::kInsertCurrentDate},
    {ID_TF_PASTE_TIME, "ID_TF_PASTE_TIME", "Current Time", StepId::kInsertCurrentTime},
    {ID_TF_PASTE_DATA, "ID_TF_PASTE_DATA", "Paste Text Only", StepId::kPaste, 0, StepFlag::Paste::kNoStyle},
    {ID_TF_PASTE_INDEX, "ID_TF_PASTE_INDEX", "From Index...", StepId::kInsertFromIndex},
    {ID_TF_PASTE_USER, "ID_TF_PASTE_USER", "Current User Name", StepId::kInsertCurrentUserName},
    {ID_TF_NEXT_RECORD, "ID_TF_NEXT_RECORD", "Next", StepId::kGoToRecord, StepChoice::Record::kNext},
    {ID_TF_PREVIOUS_RECORD, "ID_TF_PREVIOUS_RECORD", "Previous", StepId::kGoToRecord, StepChoice::Record::kPrevious},
    {ID_TF_PLAY_SOUND, "ID_TF_PLAY_SOUND", ""},
    {ID_TF_RECORD_SOUND, "ID_TF_RECORD_SOUND", ""},
    {ID_TF_PLAY_MOVIE, "ID_TF_PLAY_MOVIE", ""},
    {ID_TF_ZOOM_IN, "ID_TF_ZOOM_IN", "Zoom In"},
    {ID_TF_ZOOM_OUT, "ID_TF_ZOOM_OUT", "Zoom Out"},
    {ID_TF_FR_FIND_REPLACE, "ID_TF_FR_FIND_REPLACE", "Find/Replace...", StepId::kOpenFindReplace},
    {ID_TF_DOWNLOADS_UPDATES, "ID_TF_DOWNLOADS_UPDATES", "Check for Updates..."},
    {ID_TF_KEYBOARD_COMMANDS, "ID_TF_KEYBOARD_COMMANDS", "Keyboard Shortcuts"},
    {ID_TF_SHARING_TF_NET, "ID_TF_SHARING_TF_NET", "Share with Tessaform Clients...", StepId::kOpenSharing},
    {ID_TF_BROWSER_SETTINGS, "ID_TF_BROWSER_SETTINGS", "Configure for Tessaform WebCanvas..."},
    {ID_TF_GOTO_SPECIFY_RECORD, "ID_TF_GOTO_SPECIFY_RECORD", "Go To...", StepId::kGoToRecord,
     StepChoice::Record::kByCalculation},
    {ID_TF_SEND_EMAIL, "ID_TF_SEND_EMAIL", "Mail...", StepId::kSendMail},
    {ID_TF_SEND_LINK, "ID_TF_SEND_LINK", "Link to Database..."},
    {ID_HELP_DOCS_FORUM, "ID_HELP_DOCS_FORUM", "Tessaform Community"},
    {ID_HELP_SEND_FEEDBACK, "ID_HELP_SEND_FEEDBACK", "Provide Tessaform Feedback"},
    {ID_EDIT_TF_UNDO, "ID_EDIT_TF_UNDO", "Undo", StepId::kUndoRedo, StepChoice::UndoRedo::kUndo},
    {ID_EDIT_TF_REDO, "ID_EDIT_TF_REDO", "Redo", StepId::kUndoRedo, StepChoice::UndoRedo::kRedo},
    {ID_TF_CUSTOMIZE_STATUS_AREA, "ID_TF_CUSTOMIZE_STATUS_AREA", "Customize Status Toolbar..."},
    {ID_TF_PERFORM_QUICK_FIND, "ID_TF_PERFORM_QUICK_FIND", "Perform Quick Find", StepId::kPerformQuickFind},
    {ID_TF_QUICK_START, "ID_TF_QUICK_START", ""},
    {ID_TF_CONSULTANTS_AND_SOLUTIONS, "ID_TF_CONSULTANTS_AND_SOLUTIONS", "Consultants and Solutions"},
    {ID_TF_SERVICE_AND_SUPPORT, "ID_TF_SERVICE_AND_SUPPORT", "Service and Support"},
    {ID_TF_STARTER_SOLUTION, "ID_TF_STARTER_SOLUTION", ""},
    {ID_TF_SHOW_RECENTS, "ID_TF_SHOW_RECENTS", "Show Recent..."},
    {ID_TF_SIGN_INTO_TFID, "ID_TF_SIGN_INTO_TFID", ""},
    {ID_TF_SIGN_OUT_TFID, "ID_TF_SIGN_OUT_TFID", ""},
    {ID_TF_KZP_TEAM_PLACEHOLDER, "ID_TF_KZP_TEAM_PLACEHOLDER", ""},
    {ID_TF_SAVE_AS_XML, "ID_TF_SAVE_AS_XML", ""},
    {ID_TF_SERVER_UPLOAD, "ID_TF_SERVER_UPLOAD", "Upload to Host...", StepId::kUploadToHost},
    {ID_BROWSE_CHANGE_PASSWORD, "ID_BROWSE_CHANGE_PASSWORD", "Change Password...", StepId::kChangePassword},
    {ID_BROWSE_REFRESH, "ID_BROWSE_REFRESH", "Refresh Window", StepId::kRefreshWindow, 0,
     StepFlag::RefreshWindow::kFlushJoins | StepFlag::RefreshWindow::kFlushSQLData},
    {ID_BROWSE_NEW_RECORD, "ID_BROWSE_NEW_RECORD", "New Record", StepId::kNewRecord},
    {ID_BROWSE_DELETE_RECORD, "ID_BROWSE_DELETE_RECORD", "Delete Record...", StepId::kDeleteRecord},
    {ID_BROWSE_DELETE_SET, "ID_BROWSE_DELETE_SET", "Delete All Records...", StepId::kDeleteAllRecords},
    {ID_BROWSE_REVERT_RECORD, "ID_BROWSE_REVERT_RECORD", "Revert Record...", StepId::kRevertRecord},
    {ID_BROWSE_DUPLICATE_RECORD, "ID_BROWSE_DUPLICATE_RECORD", "Duplicate Record", StepId::kDuplicateRecord},
    {ID_BROWSE_OMIT_MULTIPLE_DIALOG, "ID_BROWSE_OMIT_MULTIPLE_DIALOG", "Omit Multiple...",
     StepId::kOmitMultipleRecords},
    {ID_BROWSE_OMIT_RECORD, "ID_BROWSE_OMIT_RECORD", "Omit Record", StepId::kOmitRecord},
    {ID_BROWSE_FIND_ALL_RECORDS, "ID_BROWSE_FIND_ALL_RECORDS", "Show All Records", StepId::kShowAllRecords},
    {ID_BROWSE_FIND_OMITTED_RECORDS, "ID_BROWSE_FIND_OMITTED_RECORDS", "Show Omitted Only", StepId::kShowOmittedOnly},
    {ID_BROWSE_OMIT_REQUEST, "ID_BROWSE_OMIT_REQUEST", "", StepId::kOmitRecord},
    {ID_BROWSE_EXPORT_RECORDS, "ID_BROWSE_EXPORT_RECORDS", "Export Records...", StepId::kExportRecords},
    {ID_BROWSE_IMPORT_MOVIE, "ID_BROWSE_IMPORT_MOVIE", "", StepId::kInsertMovie},
    {ID_BROWSE_IMPORT_RECORDS, "ID_BROWSE_IMPORT_RECORDS", "File...", StepId::kImportRecords},
    {ID_BROWSE_MODIFY_FIND, "ID_BROWSE_MODIFY_FIND", "Modify Last Find", StepId::kModifyLastFind},
    {ID_BROWSE_PERFORM_FIND, "ID_BROWSE_PERFORM_FIND", "Perform Find", StepId::kPerformFind},
    {ID_BROWSE_REPLACE, "ID_BROWSE_REPLACE", "Replace Field Contents...", StepId::kReplaceFieldContents},
    {ID_BROWSE_QUICK_DELETE, "ID_BROWSE_QUICK_DELETE", "", StepId::kDeleteRecord, 0, StepFlag::kNoInteract},
    {ID_BROWSE_QUICK_NEW, "ID_BROWSE_QUICK_NEW", "", StepId::kNewRecord},
    {ID_BROWSE_RELOOKUP, "ID_BROWSE_RELOOKUP", "Relookup Field Contents", StepId::kRelookupFieldContents},
    {ID_BROWSE_SORT_DIALOG, "ID_BROWSE_SORT_DIALOG", "Sort Records...", StepId::kSortRecords},
    {ID_BROWSE_VIEW_AS_FORM, "ID_BROWSE_VIEW_AS_FORM", "View as Form", StepId::kViewAs, StepChoice::View::kForm},
    {ID_BROWSE_VIEW_AS_LIST, "ID_BROWSE_VIEW_AS_LIST", "View as List", StepId::kViewAs, StepChoice::View::kList},
    {ID_BROWSE_VIEW_AS_TABLE, "ID_BROWSE_VIEW_AS_TABLE", "View as Table", StepId::kViewAs, StepChoice::View::kTable},
    {ID_BROWSE_SHOW_RULER, "ID_BROWSE_SHOW_RULER", "Ruler", StepId::kToggleTextRuler},
    {ID_BROWSE_SYS_FORMAT, "ID_BROWSE_SYS_FORMAT", "", StepId::kSetUseSystemFormats},
    {ID_BROWSE_FORMATTING_BAR, "ID_BROWSE_FORMATTING_BAR", "Formatting Bar"},
    {ID_BROWSE_NEW_REQUEST, "ID_BROWSE_NEW_REQUEST", "Add New Request", StepId::kNewRecord},
    {ID_BROWSE_DUPLICATE_REQUEST, "ID_BROWSE_DUPLICATE_REQUEST", "Duplicate Request", StepId::kDuplicateRecord},
    {ID_BROWSE_DELETE_REQUEST, "ID_BROWSE_DELETE_REQUEST", "Delete Request", StepId::kDeleteRecord},
    {ID_BROWSE_UNSORT, "ID_BROWSE_UNSORT", "Unsort", StepId::kUnsortRecords},
    {ID_BROWSE_CONSTRAIN_FIND, "ID_BROWSE_CONSTRAIN_FIND", "Constrain Found Set", StepId::kConstrainFoundSet},
    {ID_BROWSE_EXTEND_FIND, "ID_BROWSE_EXTEND_FIND", "Extend Found Set", StepId::kExtendFoundSet},
    {ID_TF_IMPORT_FILE, "ID_TF_IMPORT_FILE", "File...", StepId::kInsertFile},
    {ID_TF_EXPORT_FILE, "ID_TF_EXPORT_FILE", "Export Field Contents...", StepId::kExportFieldContents},
    {ID_BROWSE_IMPORT_ODBC_SOURCE, "ID_BROWSE_IMPORT_ODBC_SOURCE", "ODBC Data Source..."},
    {ID_BROWSE_IMPORT_XML_SOURCE, "ID_BROWSE_IMPORT_XML_SOURCE", "XML Data Source..."},
    {ID_BROWSE_IMPORT_BATCH_FILE, "ID_BROWSE_IMPORT_BATCH_FILE", "Folder..."},
    {ID_TF_UNUSED_1, "ID_TF_UNUSED_1", ""},
    {ID_BROWSE_ACTIVE_SORT_ASCENDING, "ID_BROWSE_ACTIVE_SORT_ASCENDING", ""},
    {ID_BROWSE_ACTIVE_SORT_DESCENDING, "ID_BROWSE_ACTIVE_SORT_DESCENDING", ""},
    {ID_BROWSE_REVERT_REQUEST, "ID_BROWSE_REVERT_REQUEST", "Revert Request...", StepId::kRevertRecord},
    {ID_BROWSE_GOTO_NEXT_REQUEST, "ID_BROWSE_GOTO_NEXT_REQUEST", "Next", StepId::kGoToRecord,
     StepChoice::Record::kNext},
    {ID_BROWSE_GOTO_PREV_REQUEST, "ID_BROWSE_GOTO_PREV_REQUEST", "Previous", StepId::kGoToRecord,
     StepChoice::Record::kPrevious},
    {ID_BROWSE_GOTO_SPECIFY_REQUEST, "ID_BROWSE_GOTO_SPECIFY_REQUEST", "Go To...", StepId::kGoToRecord},
    {ID_BROWSE_ACTIVE_FIND_MATCHING, "ID_BROWSE_ACTIVE_FIND_MATCHING", ""},
    {ID_BROWSE_ACTIVE_FIND_CONSTRAIN, "ID_BROWSE_ACTIVE_FIND_CONSTRAIN", ""},
    {ID_BROWSE_ACTIVE_FIND_EXTEND, "ID_BROWSE_ACTIVE_FIND_EXTEND", ""},
    {ID_BROWSE_DELETE_PORTAL_ROW, "ID_BROWSE_DELETE_PORTAL_ROW", ""},
    {ID_BROWSE_DELETE_PARENT_ROW, "ID_BROWSE_DELETE_PARENT_ROW", ""},
    {ID_TF_IMPORT_PICTURE, "ID_TF_IMPORT_PICTURE", "Picture...", StepId::kInsertPicture},
    {ID_TF_WEB_HELP, "ID_TF_WEB_HELP", "Learning Resources"},
    {ID_TF_HIDE_WINDOW, "ID_TF_HIDE_WINDOW", "Hide Window", StepId::kAdjustWindow, StepChoice::WindowState::kHide},
    {ID_TF_BRING_ALL_WINDOWS_TO_FRONT, "ID_TF_BRING_ALL_WINDOWS_TO_FRONT", "Bring All To Front"},
    {ID_TF_SAVE_AS_EXCEL, "ID_TF_SAVE_AS_EXCEL", "Excel...", StepId::kSaveRecordsAsExcel},
    {ID_TF_SAVE_AS_PDF, "ID_TF_SAVE_AS_PDF", "PDF...", StepId::kSaveRecordsAsPDF},
    {ID_TF_SAVE_AS_REFERENCE_FILE, "ID_TF_SAVE_AS_REFERENCE_FILE", "Snapshot Link...", StepId::kSaveAsReferenceFile},
    {ID_TF_IMPORT_AUDIOVIDEO, "ID_TF_IMPORT_AUDIOVIDEO", "Audio/Video...", StepId::kInsertAudioVideo},
    {ID_TF_IMPORT_PDF_CONTAINER, "ID_TF_IMPORT_PDF_CONTAINER", "PDF...", StepId::kInsertPDF},
    {ID_DESIGN_DEFINE_DATABASE, "ID_DESIGN_DEFINE_DATABASE", "", StepId::kOpenManageDatabase},
    {ID_DESIGN_DEFINE_DATASOURCES, "ID_DESIGN_DEFINE_DATASOURCES", "", StepId::kOpenManageDataSources},
    {ID_DESIGN_DEFINE_RELATIONS, "ID_DESIGN_DEFINE_RELATIONS", "", StepId::kOpenManageRelationships},
    {ID_DESIGN_DEFINE_VALUE_LISTS, "ID_DESIGN_DEFINE_VALUE_LISTS", "", StepId::kOpenManageValueLists},
    {ID_DESIGN_DEFINE_LAYOUTS, "ID_DESIGN_DEFINE_LAYOUTS", "", StepId::kOpenManageLayouts},
    {ID_DESIGN_SCRIPTING_WORKSPACE, "ID_DESIGN_SCRIPTING_WORKSPACE", "", StepId::kOpenScriptWorkspace},
    {ID_DESIGN_SAVEDFINDS_MANAGE, "ID_DESIGN_SAVEDFINDS_MANAGE", "", StepId::kOpenSavedFinds},
    {ID_DESIGN_DEFINE_CONTAINERS, "ID_DESIGN_DEFINE_CONTAINERS", "", StepId::kOpenManageContainers},
    {ID_DESIGN_CREATE_ADDON, "ID_DESIGN_CREATE_ADDON", ""},
    {ID_GOTO_NEXT_FIELD, "ID_GOTO_NEXT_FIELD", "", StepId::kGoToNextField},
    {ID_GOTO_PREVIOUS_FIELD, "ID_GOTO_PREVIOUS_FIELD", "", StepId::kGoToPreviousField},
    {ID_TF_PERFORM_SCRIPT, "ID_TF_PERFORM_SCRIPT", "", StepId::kPerformScript},
    {ID_TF_RESUME_SCRIPT, "ID_TF_RESUME_SCRIPT", "", StepId::kPauseResumeScript},
    {ID_GOTO_RECORD, "ID_GOTO_RECORD", "", StepId::kGoToRecord, StepChoice::Record::kByNumber},
    {ID_GOTO_REQUEST, "ID_GOTO_REQUEST", "", StepId::kGoToRecord, StepChoice::Record::kByNumber},
    {ID_GOTO_LAYOUT, "ID_GOTO_LAYOUT", "", StepId::kGoToLayout, StepChoice::Layout::kSelected},
    {ID_SORT_COLUMN, "ID_SORT_COLUMN", "", StepId::kSortColumn},
    {ID_ASK_FIND_OR_REFIND, "ID_ASK_FIND_OR_REFIND", "", StepId::kAskFindOrRefind},
    {ID_SHOW_QUICK_FIND, "ID_SHOW_QUICK_FIND", "", StepId::kShowQuickFind},
    {ID_BROWSE_COMMIT_TRANSACTION, "ID_BROWSE_COMMIT_TRANSACTION", "", StepId::kCommitRecord},
    {ID_BROWSE_EXIT_RECORD, "ID_BROWSE_EXIT_RECORD", "", StepId::kCommitRecord},
    {ID_BROWSE_MATCH_REQUEST, "ID_BROWSE_MATCH_REQUEST", "", StepId::kOmitRecord},
    {ID_TF_ACTUAL_SIZE, "ID_TF_ACTUAL_SIZE", "Actual Size"},
    {ID_BROWSE_TRIGGER_CONNECT, "ID_BROWSE_TRIGGER_CONNECT", "", StepId::kTriggerConnection},
    {ID_GOTO_NEXT_OBJECT, "ID_GOTO_NEXT_OBJECT", "", StepId::kGoToNextObject},
    {ID_GOTO_PREVIOUS_OBJECT, "ID_GOTO_PREVIOUS_OBJECT", "", StepId::kGoToPreviousObject},
    {ID_HANDLE_ENTER_KEY, "ID_HANDLE_ENTER_KEY", "", StepId::kHandleEnterKey},
    {ID_HANDLE_SPACE_KEY, "ID_HANDLE_SPACE_KEY", "", StepId::kHandleSpaceKey},
    {ID_HANDLE_UPARROW_KEY, "ID_HANDLE_UPARROW_KEY", "", StepId::kHandleUpArrowKey},
    {ID_HANDLE_DOWNARROW_KEY, "ID_HANDLE_DOWNARROW_KEY", "", StepId::kHandleDownArrowKey},
    {ID_HANDLE_LEFTARROW_KEY, "ID_HANDLE_LEFTARROW_KEY", "", StepId::kHandleLeftArrowKey},
    {ID_HANDLE_RIGHTARROW_KEY, "ID_HANDLE_RIGHTARROW_KEY", "", StepId::kHandleRightArrowKey},
    {ID_FILE_NEW, "ID_FILE_NEW", "Create New...", StepId::kNewFile},
    {ID_FILE_OPEN, "ID_FILE_OPEN", "Open...", StepId::kOpenFile},
    {ID_FILE_CLOSE, "ID_FILE_CLOSE", "Close", StepId::kCloseWindow},
    {ID_FILE_PRINT_SETUP, "ID_FILE_PRINT_SETUP", "Page Setup...", StepId::kPageSetup},
    {ID_FILE_PRINT, "ID_FILE_PRINT", "Print...", StepId::kPrint},
    {ID_EDIT_CLEAR, "ID_EDIT_CLEAR", "Clear", StepId::kClear},
    {ID_EDIT_COPY, "ID_EDIT_COPY", "Copy", StepId::kCopy},
    {ID_EDIT_CUT, "ID_EDIT_CUT", "Cut", StepId::kCut},
    {ID_EDIT_PASTE, "ID_EDIT_PASTE", "Paste", StepId::kPaste},
    {ID_EDIT_SELECT_ALL, "ID_EDIT_SELECT_ALL", "Select All", StepId::kSelectAll},
    {ID_EDIT_UNDO_TOGGLE, "ID_EDIT_UNDO_TOGGLE", "Undo", StepId::kUndoRedo},
    {ID_WINDOW_NEW, "ID_WINDOW_NEW", "New Window", StepId::kNewWindow},
    {ID_WINDOW_CASCADE, "ID_WINDOW_CASCADE", "Cascade Windows", StepId::kArrangeAllWindows,
     StepChoice::Arrangement::kCascade},
    {ID_WINDOW_TILE_HORZ, "ID_WINDOW_TILE_HORZ", "Tile Horizontally", StepId::kArrangeAllWindows,
     StepChoice::Arrangement::kTileHorizontally},
    {ID_WINDOW_TILE_VERT, "ID_WINDOW_TILE_VERT", "Tile Vertically", StepId::kArrangeAllWindows,
     StepChoice::Arrangement::kTileVertically},
    {ID_APP_ABOUT, "ID_APP_ABOUT", "About Tessaform Plenum...", StepId::kOpenAbout},
    {ID_APP_EXIT, "ID_APP_EXIT", "", StepId::kExitApplication},
    {ID_HELP, "ID_HELP", "Tessaform Plenum Help", StepId::kOpenHelp},
};
static_assert(std::ranges::is_sorted(kMenuCommands, {}, &MenuCommand::id));

const MenuCommand* FindCommand(int32_t id) {
    const MenuCommand* command = std::ranges::lower_bound(kMenuCommands, id, {}, &MenuCommand::id);
    return command != std::end(kMenuCommands) && command->id == id ? command : nullptr;
}

}  // namespace

const char* MenuCmdIDtoName(int32_t id) {
    const MenuCommand* command = FindCommand(id);
    return command ? command->name : kUnknownCommand;
}

const char* MenuCmdIDtoString(int32_t id) {
    const MenuCommand* command = FindCommand(id);
    return command ? command->label : kUnknownCommand;
}

std::unique_ptr<ScriptStep> CreateScriptStepForCommandID(int32_t id, const HBAbstractKey* key) {
    const MenuCommand* command = FindCommand(id);
    if (!command || command->step == StepId::kNone) return nullptr;

    auto step = std::make_unique<ScriptStep>();
    step->SetId(command->step);
    step->SetStateFlag(ScriptStep::kMadeForMenuCommand, true);
    if (key) step->SetReferenceKey(*key);
    step->SetExternalID(command->choice);
    step->SetFlag(command->flags, true);
    return step;
}

}  // namespace Zelto
