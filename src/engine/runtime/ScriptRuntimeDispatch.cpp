/*
 * Sends the running step to its handler through three switches in a row. The first takes the steps
 * that can do without a window, the second those that work on the window, its active object or
 * outside services, and the third those that move through, change or find records. Whatever one
 * switch does not know falls through its default to the next, and the last reports the step as
 * unavailable. Before the first switch the target field is entered for steps that ask for it, so
 * handlers can count on that. Handlers that return nothing count as successful.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include "basekit/core/ScopedSetter.h"
#include "basekit/io/UniversalPath.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/runtime/steps/Clipboard.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// Which handler each step goes to, once the application has left it to the library.

namespace {

// The first call settles whether the portal row or the whole record is meant and reports it
// through portalRow. An error there returns before either delete is tried.
DBError DeleteRecordOrPortalRow(DataEntryModel& model, bool confirm) {
    bool portalRow = false;
    if (DBError error = model.ResolveAmbiguousDelete(confirm, portalRow)) return error;
    return portalRow ? model.DeletePortalRow(confirm) : model.DeleteRow(confirm);
}

// In Find mode the step marks the request as one that omits, while elsewhere it takes one record
// out of the found set.
DBError OmitRecord(DataEntryModel& model) {
    if (!model.IsInFindMode()) return model.OmitRecords(false, 1);
    model.SetOmitRequest(true, false);
    return {};
}

// Charts and web viewers can be copied without active text or container content. If there is no
// layout object, or one of another kind, the cast gives null and the answer is false.
bool HasContentToCopy(const ActiveObjectBase& active) {
    if (active.HasActiveText() || active.HasActiveContainer()) return true;
    const auto* external = dynamic_cast<const ExternalLayoutObject*>(active.GetLayoutObj());
    return external && (external->GetExternalTypeID() == QuadChar::kObjType_Chart ||
                        external->GetExternalTypeID() == QuadChar::kObjType_Webviewer);
}

}  // namespace

DBError ScriptRuntimeBase::DispatchStep_Private(bool& errorReported) {
    // An invalid ID is unknown, unlike a valid one that no switch handles, which ends as
    // unavailable.
    if (!mStep->IsStepIDValid()) return Error::kCommandUnknown;
    TFWindowModel* window = GetWindow(true);
    // Skipped without a window, so a step that needs none can still run; the others fail with
    // kWindowMissing further down.
    if (window && mStep->Has(StepFlag::kField | StepFlag::kSelectAll) &&
        (mStep->GetApplicableOptions() & StepFlag::kGoesToTarget)) {
        // A connection step may do without a target for its response. If it names no field, a
        // failure to enter one is ignored, while a named field that cannot be entered stops the
        // step.
        const bool targetIsOptional = mStep->Id() == StepId::kTriggerConnection && !mStep->Has(StepFlag::kField);
        if (DBError error = DoGoToField(*window); error && !targetIsOptional) return error;
    }

    using enum StepId;
    DBError error;
    switch (mStep->Id()) {
        case kPerformScript: return DoPerformScript(false);
        case kPerformScriptOnServer: return DoPerformScript(true);
        case kCommitTransaction: return DoCommitTransaction();
        case kAbortTransaction: return DoAbortTransaction();
        case kSetErrorLogging: return DoSetErrorLogging();
        case kChangePassword: return DoChangePassword();
        case kRelogin: return DoRelogin();
        // The handler reports through the pointer, so its own return value is not used and error
        // is returned after the call.
        case kNewWindow: DoCreateWindow(nullptr, true, &error); return error;
        case kSelectWindow: return DoSelectWindow();
        case kSetWindowTitle: return DoSetWindowTitle();
        case kCloseWindow: return DoCloseWindow();
        case kSendMail: return DoSendMail();
        case kExecuteURL: return DoExecuteUrl();
        case kCancelPDFFile: return PDFMergerDisposeAllDocuments();
        case kGetFileExists:
        case kGetFileSize:
        case kCreateDataFile:
        case kOpenDataFile:
        case kWriteToDataFile:
        case kReadFromDataFile:
        case kGetDataFilePosition:
        case kSetDataFilePosition:
        case kCloseDataFile:
        case kDeleteFile:
        // The data file steps share one handler, which tells them apart by the ID passed in.
        case kRenameFile: return DoUserFileScriptStep(mStep->Id());
        // They check their name before they look for a window.
        case kSetLLMAccount: return DoSetLLMAccount();
        case kConfigureLLMTemplate: return DoConfigureLLMTemplate(window);
        // From here on a window is certain, which is why the next two functions take it by
        // reference.
        default: return window ? DispatchToWindow(*window, errorReported) : Error::kWindowMissing;
    }
}

// The errorReported flag is handed on to the URL handler alone; the other cases leave it as the
// caller set it.
DBError ScriptRuntimeBase::DispatchToWindow(TFWindowModel& window, bool& errorReported) {
    using enum StepId;
    ActiveObjectBase& active = window.GetActive();
    // Declared ahead of the switch because a case label may not jump past an initialized variable
    // in the same scope. The PDF steps receive both as arguments.
    UniversalPath file, folder;
    switch (mStep->Id()) {
        // Fields
        case kSetField:
        case kSetFieldByName: return DoSetField(window);
        case kSetNextSerialValue: return DoSetNextSerialValue(window);
        // A named field was already entered before the dispatch, so success is all that is left to
        // return. Without a field the step means leaving the active one.
        case kGoToField: return mStep->Has(StepFlag::kField) ? Error() : active.Exit(false);
        case kSetSelection: return DoSetSelection(window);
        case kInsertFromLastVisited:
        case kInsertCurrentDate:
        case kInsertCurrentTime:
        case kInsertCurrentUserName:
        case kInsertText:
        case kInsertCalculatedResult: return DoPasteData(window);
        case kInsertFromURL:
        case kTriggerConnection: return DoInsertFromURL(errorReported);
        case kInsertFromDevice: return DoInsertFromDevice(window);

        // Editing
        case kUndoRedo: DoUndoRedo(window); return {};
        // The clipboard is cleared before the cut, so nothing from an earlier copy remains beside
        // the new content.
        case kCut: ClearClipboard(window); return active.DoCut();
        case kCopy:
            ClearClipboard(window);
            // With nothing suitable active, Copy does the same as Copy Record and takes the whole
            // record.
            if (!HasContentToCopy(active)) return DoCopyRecord(false);
            active.DoCopy();
            return {};
        case kCopyRecord: return DoCopyRecord(false);
        case kCopyAllRecords: return DoCopyRecord(true);
        case kPaste: return active.DoPaste(mStep->Has(StepFlag::Paste::kNoStyle));
        case kClear:
            // The deletion acts on the current selection, so a target that cannot be entered has
            // to stop the step, or content elsewhere would be deleted.
            if (DBError error = DoGoToField(window)) return error;
            active.DeleteSelection(UndoOperations::kClear, false);
            return {};
        case kSelectAll:
            // As with clearing, an unreachable target returns first, because DoSelectAll works on
            // whatever is active.
            if (DBError error = DoGoToField(window)) return error;
            return window.DoSelectAll(false);

        // The window
        case kGoToLayout: return DoGoToLayout(window, window, true);
        case kEnterBrowseMode: return window.SetUserMode(UserMode::kBrowse, true, true);
        case kEnterFindMode: return window.EnterFindMode(true);
        // Shares EnterFindMode with the step above; the argument is what separates changing the
        // last find from starting a new one.
        case kModifyLastFind: return window.EnterFindMode(false);
        case kViewAs: return DoToggleViews(window);
        case kToggleStatusArea: DoToggleStatusArea(window); return {};
        case kToggleMenubar: DoToggleMenubar(window); return {};
        case kToggleTextRuler: return DoToggleTextRuler(window);
        case kSetZoomLevel: return DoZoomLevel(window);
        case kRefreshWindow: DoRefreshWindow(window); return {};
        case kRefreshObject: return DoRefreshObject(window, false);
        // The flag tells the shared handler to refresh a portal rather than a named object.
        case kRefreshPortal: return DoRefreshObject(window, true);
        case kClosePopover: return DoClosePopover(window);
        case kAVPlayerPlay:
        case kAVPlayerSetPlaybackState:
        case kAVPlayerSetOptions: {
            // The setter has to be in place before the player operation runs. The braces end its
            // life with this case and keep the other labels from jumping past it.
            const ScopedSetter inPlayer(mInMediaPlayerStep, true);
            DoAVPlayerOperation(window);
            return {};
        }

        case kOpenTransaction: return DoBeginTransaction(window);
        case kPlugIn: return DoExternalScriptStep(window);
        case kExecuteDataAPI: return DoExecuteDAPI(window);
        case kCreatePDFFile: return DoCreatePDFFileScriptStep(window);
        case kOpenPDFFile: return DoOpenPDFFileScriptStep(window, file, folder);
        case kAppendPDFFile: return DoAppendPDFFileScriptStep(window, file, folder);
        case kClosePDFFile: return DoClosePDFFileScriptStep(window, file, folder);
        case kLLMRequest: return DoLLMRequest(window);
        case kLLMRequestWithTools: return DoLLMRequestWithTools(window);
        case kLLMDebugLog: DoLLMDebugLog(window); return {};
        case kLLMEmbedding: return DoLLMEmbedding(window);
        case kLLMBulkEmbedding: return DoLLMBulkEmbedding(window);
        case kFineTuneLLM: return DoFineTuneLLM(window, nullptr);
        case kLLMTrain: return DoLLMTrain(window);
        case kInsertImageCaption: return DoInsertImageCaption(window);
        case kInsertImageCaptionInFoundSet: return DoInsertImageCaptionInFoundSet(window);
        case kConfigureCoreMLModel: return DoConfigureCoreMLModel(window);
        case kLLMSemanticSearch: return DoLLMSemanticSearch(window);
        case kConfigureRAGAccount: return DoCfgRAGAccount(window);
        case kRAGSpace: return DoRAGSpace(window);
        case kLLMCreateFind: return DoLLMCreateFind(window);
        case kValidateScript: return DoValidateScript(window);
        // Steps not listed above go on to the records switch, so a new step needs a case in just
        // one of the three.
        default: return DispatchToRecords(window);
    }
}

DBError ScriptRuntimeBase::DispatchToRecords(TFWindowModel& window) {
    using enum StepId;
    DataEntryModel& model = window.GetDataEntryModel();
    switch (mStep->Id()) {
        // Moving
        case kGoToRecord: return DoGoToRecord(window);
        case kGoToPortalRow: return DoGoToPortalRow(window);
        case kGoToRelatedRecord: return DoGoToRelatedRecord(window);
        case kGoToRecordList: return DoGoToRecordList(window);
        // The second argument gives the direction, true for forward. The last two are true for the
        // field steps and false for the object steps.
        case kGoToNextField: return model.GotoNextObject(true, true, true, true);
        case kGoToPreviousField: return model.GotoNextObject(true, false, true, true);
        case kGoToNextObject: return model.GotoNextObject(true, true, false, false);
        case kGoToPreviousObject: return model.GotoNextObject(true, false, false, false);

        // Changing
        case kNewRecord: return model.CreateRow(false, false, false, true);
        // Differs from a new record in the second argument alone, which asks for a copy of the
        // current one.
        case kDuplicateRecord: return model.CreateRow(false, true, false, true);
        case kOpenRecord: return model.OpenRow();
        case kRevertRecord: return model.Abort(GetConfirmation());
        // May end up deleting a portal row, unlike the next step, which goes straight to the
        // portal row.
        case kDeleteRecord: return DeleteRecordOrPortalRow(model, GetConfirmation());
        case kDeletePortalRow: return model.DeletePortalRow(GetConfirmation());
        case kDeleteAllRecords: return model.DeleteAllRows(GetConfirmation());
        case kTruncateTable: {
            const HBAbstractKey table = mStep->GetReferenceKey();
            // A step without a table key passes KUnknown rather than an empty key.
            return model.TruncateTable(table.empty() ? KUnknown : table, GetConfirmation());
        }
        case kReplaceFieldContents: return model.ReplaceRecords();
        case kRelookupFieldContents: return model.RelookupRecords();

        // The found set
        case kPerformFind: return model.FindRecords(false, false);
        case kConstrainFoundSet: return model.FindRecords(true, false);
        case kExtendFoundSet: return model.FindRecords(false, true);
        case kFindMatchingRecords: return DoFindMatchingRecords(window);
        case kPerformQuickFind: return DoQuickFind(window);
        case kShowAllRecords: return model.FindAllRecords();
        case kShowOmittedOnly: return model.FindOmittedRecords();
        case kOmitRecord: return OmitRecord(model);
        // Passes true where the single omit passes false; the count of 1 is the same in both.
        case kOmitMultipleRecords: return model.OmitRecords(true, 1);
        case kSortRecords: return model.SortRecords(ShowsStepDialog(), nullptr);
        case kSortRecordsByField: return DoSortRecordsByField(window);
        case kUnsortRecords: return model.UnsortRecords();

        // Only an application can perform the rest.
        default: return Error::kCommandUnavailable;
    }
}

}  // namespace Zelto
