// The texts of the options that a step keeps in its flags and its external id.

#include "engine/script/RunMode.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/PrintSettingsScripting.h"
#include "engine/script/text/StepTextResources.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {

namespace {

// One row of the tables below, which give the same flag a different text for each step.
struct StepText {
    StepId step;
    ResourceId text;
};

/// What the step's first own option (kOption) stands for.
constexpr StepText kFirstOptionTexts[] = {
    {StepId::kSaveAsXML, StringId::kStepIncludeDetails},
    {StepId::kToggleStatusArea, StringId::kStepIncludeEditToolbar},
    {StepId::kOpenFile, StringId::kStepOpenHidden},
    {StepId::kCommitRecord, StringId::kStepSkipValidation},
    {StepId::kRefreshWindow, StringId::kStepFlushJoins},
    {StepId::kOpenURL, StringId::kStepInExternalBrowser},
    {StepId::kConstrainFoundSet, StringId::kStepFindWithoutIndexes},
    {StepId::kInsertFromURL, StringId::kStepDontEncodeURL},
    {StepId::kGetFolderPath, StringId::kStepAllowFolderCreation},
    {StepId::kOpenTransaction, StringId::kStepSkipValidation},
    {StepId::kTriggerConnection, StringId::kStepDontEncodeURL},
    {StepId::kExecuteURL, StringId::kStepDontEncodeURL},
};

/// What 0x200 stands for.
constexpr StepText kSecondOptionTexts[] = {
    {StepId::kSaveAsXML, StringId::kStepIncludeBinaryData},
    {StepId::kPaste, StringId::kStepNoStyle},
    {StepId::kCommitRecord, StringId::kStepForceCommit},
    {StepId::kRefreshWindow, StringId::kStepFlushExternalData},
    {StepId::kInstallMenuSet, StringId::kStepUseAsFileDefault},
    {StepId::kCreateDataFile, StringId::kStepCreateFolders},
    {StepId::kWriteToDataFile, StringId::kStepAppendLineFeed},
    {StepId::kOpenTransaction, StringId::kStepOverrideLockConflicts},
};

// A step that the table does not list yields an empty ResourceId, which Add takes as no text. A
// flag can therefore be set on a step that has nothing to show for it.
ResourceId Find(std::span<const StepText> table, StepId step) {
    for (const auto& entry : table) {
        if (entry.step == step) return entry.text;
    }
    return {};
}

void Add(unistring& line, ResourceId text) {
    if (text.id != 0) ScriptStep::AppendString(line, Localized(text));
}

/// The run of texts that a choice is added to.
void AddChoice(unistring& line, ResourceId first, int16_t choice) {
    // The texts of a run must have consecutive ids in the order of the choice values: choice 0
    // takes first itself, choice 2 the second id after it. The choice has to lie within the run.
    ScriptStep::AppendString(line, Localized(first + choice));
}

bool IsRestricted(uint32_t mode) { return mode != RunMode::kAll; }

}  // namespace

// The order of the blocks is the order of the texts on the line. list may be null; parts that need
// stored data, such as a printer name, are then left out. printForm decides about the pause alone.
void ScriptStep::AppendFlags(unistring& line, bool printForm, const DBCatalogItemList* list) const {
    const StepId id = Id();
    const int16_t choice = GetExternalID();
    const uint32_t mode = GetCompatibilityMode();
    const bool restricted = IsRestricted(mode);

    // Printing
    const bool printOptionsFromTarget = id == StepId::kPrintPDF && Has(StepFlag::PDFFile::kUsePrintOptionsFrom);
    // Print options taken from a target replace the ordinary restore text, and also switch off the
    // dialog texts further down.
    if (printOptionsFromTarget) {
        unistring text = Localized(StringId::kStepRestore);
        if (const unistring& from = Localized(StringId::kStepUsePrintOptionsFrom); !from.empty()) {
            text += u": ";
            text += from;
            unistring target;
            // Without a list or a target name the text ends after the phrase.
            if (list) (void)AppendIndexFieldName(*list, target, StepSlot::PrintPDF::kUsePrintOptionsFrom, 0);
            if (!target.empty()) {
                text += u' ';
                text += target;
            }
        }
        AppendString(line, text);
    } else if (Has(StepFlag::kRestore)) {
        // kRestore has a text for the steps listed here; another step adds nothing.
        switch (id) {
            case StepId::kEnterFindMode:
            case StepId::kPerformFind:
            case StepId::kSortRecords:
            case StepId::kPageSetup:
            case StepId::kConstrainFoundSet:
            case StepId::kExtendFoundSet:
            case StepId::kSaveRecordsAsExcel:
            case StepId::kSaveRecordsAsPDF: Add(line, StringId::kStepRestore); break;
            case StepId::kPrint:
            case StepId::kPrintPDF: {
                Add(line, StringId::kStepRestore);
                if (!list) break;
                PrintSettingsScripting settings;
                GetPrintSpec(*list, settings);
                // The printer continues the restore text just written, after a colon, so it is
                // joined to the line directly and not passed to AppendString.
                if (const unistring& printer = settings.GetPrinterNames().GetName(); !printer.empty()) {
                    line += u": ";
                    line += printer;
                }
                break;
            }
            default: break;
        }
    }

    if (Has(StepFlag::kOption)) {
        Add(line, Find(kFirstOptionTexts, id));
    } else if (id == StepId::kPerformScriptOnServer) {
        // Here it is the cleared option that has a text: with kOption unset, the line says that
        // the step waits for completion.
        Add(line, StringId::kStepWaitForCompletion);
    }

    // One flag serves different options, so its text depends on the step. A step that gives it a
    // new meaning needs its own branch, or the line will read as select.
    if (Has(StepFlag::kSelectAll)) {
        if (id == StepId::kOpenTransaction) {
            Add(line, StringId::kStepSkipAutoEnter);
        } else if (id == StepId::kGoToField) {
            Add(line, StringId::kStepTextSelectPerform);
        } else {
            Add(line, StringId::kStepSelect);
        }
    }

    if (printForm && Has(StepFlag::kPause)) Add(line, StringId::kStepPause);

    if (!printOptionsFromTarget) {
        if (Has(StepFlag::kNoInteract)) {
            // Saving as PDF with a stored save type other than 0 drops the text although
            // kNoInteract is set. Without a list the type cannot be read, and the text is shown.
            const bool keepsDialog =
                id == StepId::kSaveRecordsAsPDF && list && GetListValueOr(*list, StepSlot::PDFFile::kSaveType, 0) != 0;
            if (!keepsDialog) Add(line, StringId::kStepWithoutDialog);
        } else if (restricted && (GetApplicableOptions(id, false) & StepFlag::kNoInteract) != 0 &&
                   (mode & GetUnstoredStepOptions(id)) != 0) {
            // The dialog of the step cannot be shown where the script would run.
            const bool gotoByCalculation = (id == StepId::kGoToRecord || id == StepId::kGoToPortalRow) &&
                                           choice != StepChoice::Record::kByCalculation;
            // Reached when the step offers the option to run without a dialog but has it unset.
            // Sending mail is exempt from this note, and so are the two go-to steps unless their
            // target comes from a calculation.
            if ((mode & (RunMode::kCustomWeb | RunMode::kServer)) != 0 && id != StepId::kSendMail &&
                !gotoByCalculation) {
                Add(line, StringId::kStepTextDialogNotSupported);
            }
            if ((mode & RunMode::kWebCanvas) != 0) {
                // The steps listed add no note for the web canvas. A step that is not listed gets
                // it, so a new step is reported as unsupported until it is added here.
                switch (id) {
                    case StepId::kDeleteRecord:
                    case StepId::kDeleteAllRecords:
                    case StepId::kGoToRecord:
                    case StepId::kOmitMultipleRecords:
                    case StepId::kImportRecords:
                    case StepId::kExportRecords:
                    case StepId::kSortRecords:
                    case StepId::kRelookupFieldContents:
                    case StepId::kRevertRecord:
                    case StepId::kSendMail:
                    case StepId::kCommitRecord:
                    case StepId::kChangePassword:
                    case StepId::kGoToPortalRow:
                    case StepId::kDeletePortalRow:
                    case StepId::kOpenURL:
                    case StepId::kRelogin:
                    case StepId::kInsertFromURL:
                    case StepId::kTriggerConnection: break;
                    default: Add(line, StringId::kStepTextDialogNotSupported); break;
                }
            }
        }
    }

    if (Has(StepFlag::kLock)) {
        unistring text = Localized(StringId::kStepTextLock);
        // The note joins the lock text before that is appended. It applies to the menu bar step
        // under a restricted mode that includes the web canvas or Windows.
        if (id == StepId::kToggleMenubar && restricted && (mode & (RunMode::kWebCanvas | RunMode::kWindows)) != 0) {
            text += u' ';
            text += Localized(StringId::kStepIncompatible);
        }
        AppendString(line, text);
    }

    if (Has(StepFlag::kStoreReference) && id != StepId::kPerformScriptOnServer &&
        id != StepId::kPerformScriptOnServerWithCallback && id != StepId::kConfigureLLMTemplate) {
        Add(line, StringId::kStepReference);
        if (restricted && (mode & RunMode::kWebCanvas) != 0) {
            // Add has already put the reference text on the line, so the note is joined to the
            // line itself.
            line += u' ';
            line += Localized(StringId::kStepIncompatible);
        }
    }

    // Two flags work together: kHasSwitch tells that the step has a switch at all, kSwitchOn gives
    // its position. A cleared kSwitchOn without kHasSwitch must not read as off.
    if (Has(StepFlag::kHasSwitch)) Add(line, Has(StepFlag::kSwitchOn) ? StringId::kStepOn : StringId::kStepOff);

    // Insert File uses this flag for its customized dialog. Other steps are looked up in the
    // second table and add nothing if they are absent from it.
    if (Has(StepFlag::kCreateDirectories)) {
        if (id == StepId::kInsertFile) {
            unistring text = Localized(StringId::kStepTextCustomizeDialog);
            text.DeleteChar(u'&');
            AppendString(line, text);
        } else {
            Add(line, Find(kSecondOptionTexts, id));
        }
    }

    // For the step that sets an LLM account, the certificate option is shown for a custom provider
    // alone.
    if (Has(StepFlag::kVerifySSLCertificates) &&
        (id != StepId::kSetLLMAccount || choice == StepChoice::LLMProvider::kCustom)) {
        Add(line, StringId::kStepVerifyCertificates);
    }

    // The same external id means something different for each step, so each case names the run it
    // counts in. The undo and orientation steps further down use the id without kChoice.
    if (Has(StepFlag::kChoice)) {
        switch (id) {
            case StepId::kGoToRecord:
            case StepId::kGoToPortalRow:
                if (choice != StepChoice::Record::kByCalculation) AddChoice(line, StepTextRun::kRecord, choice);
                break;
            case StepId::kToggleStatusArea:
            case StepId::kToggleTextRuler:
            case StepId::kToggleMenubar: AddChoice(line, StepTextRun::kShowHide, choice); break;
            case StepId::kViewAs: AddChoice(line, StepTextRun::kView, choice); break;
            case StepId::kAdjustWindow: AddChoice(line, StepTextRun::kWindowState, choice); break;
            case StepId::kScrollWindow: AddChoice(line, StepTextRun::kScroll, choice); break;
            case StepId::kSetMultiUser: AddChoice(line, StepTextRun::kMultiUser, choice); break;
            case StepId::kSetZoomLevel:
                // Values from 0 up to, but not including, kByCalculation pick a fixed level.
                // kByCalculation itself shows the formula with a percent sign after it and needs
                // the list; without one nothing is added, and the same goes for values outside the
                // range.
                if (choice >= 0 && choice < StepChoice::Zoom::kByCalculation) {
                    AddChoice(line, StepTextRun::kZoom, choice);
                } else if (choice == StepChoice::Zoom::kByCalculation && list) {
                    unistring percent;
                    AppendCalcString(*list, percent, {}, StepSlot::kMain, kMaxCalcLength, false);
                    percent += u'%';
                    AppendString(line, percent);
                }
                break;
            case StepId::kArrangeAllWindows: AddChoice(line, StepTextRun::kArrangement, choice); break;
            case StepId::kSortRecordsByField: AddChoice(line, StepTextRun::kSortOrder, choice); break;
            case StepId::kFindMatchingRecords: AddChoice(line, StepTextRun::kFindMatching, choice); break;
            case StepId::kInsertFromDevice: {
                unistring text = Localized(StringId::kStepDeviceType);
                text += u": ";
                text += Localized(StepTextRun::kDevice + choice);
                AppendString(line, text);
                break;
            }
            case StepId::kToggleTouchKeyboard:
                // This text comes from the factory, which is given the flags as well as the
                // choice.
                AppendString(line, ParameterListFactory::GetMenuSelectionValue(id, static_cast<uint16_t>(choice),
                                                                               GetFlags(), false));
                break;
            case StepId::kSetDictionary: AddChoice(line, StepTextRun::kDictionary, choice); break;
            case StepId::kSetLLMAccount: {
                unistring text = Localized(StringId::kStepModelProvider);
                text += u": ";
                // kCustom is tested first because its text is not taken from the provider run.
                text += choice == StepChoice::LLMProvider::kCustom ? Localized(StringId::kStepProviderOther)
                                                                   : Localized(StepTextRun::kProvider + choice);
                AppendString(line, text);
                break;
            }
            case StepId::kLLMTrain: {
                unistring text = Localized(StringId::kStepTrainAction);
                text += u": ";
                text += Localized(StepTextRun::kTrainAction + choice);
                AppendString(line, text);
                break;
            }
            default: break;
        }
    }

    if (Has(StepFlag::kExitAfterLast)) Add(line, StringId::kStepExitAfterLast);

    if (id == StepId::kUndoRedo)
        AddChoice(line, StepTextRun::kUndoRedo, static_cast<int16_t>(static_cast<uint16_t>(choice)));
    if (id == StepId::kSetAllowedOrientations) {
        static constexpr ResourceId kOrientations[] = {StringId::kStepPortrait, StringId::kStepPortraitUpsideDown,
                                                       StringId::kStepLandscapeLeft, StringId::kStepLandscapeRight};
        // choice is a set of bits here, one for each orientation in the order of the array, and
        // all four are listed as on or off. Choice 5 is binary 0101, so bits 0 and 2 show portrait
        // and landscape left as on and the other two as off. Reordering the array would change
        // what a stored step shows.
        for (size_t bit = 0; bit < std::size(kOrientations); ++bit) {
            unistring text = Localized(kOrientations[bit]);
            text += u':';
            text += Localized((choice & (1 << bit)) != 0 ? StringId::kStepOn : StringId::kStepOff);
            AppendString(line, text);
        }
    }
}

}  // namespace Zelto
