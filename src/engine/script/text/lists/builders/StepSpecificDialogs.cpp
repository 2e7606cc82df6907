// The options dialogs of steps, and the parameters of the steps whose lists revolve around such a dialog: importing,
// inserting a file, comments and printing.

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/script/options/PrintSettingsScripting.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/script/text/parameters/CommentParameter.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

using Importance = Declare::Importance;

enum class DialogKind : uint8_t {
    kPlain,          ///< Always there.
    kStoredOptions,  ///< Its options are stored with the step while `flag` is set, and a reset drops them.
    kConnection,     ///< Labelled, and shown as a parameter of its own.
};

// One row of kOptionsDialogs, read by AppendStepSpecificDialog. What a field does depends on
// `kind`: a kConnection row uses neither `flag` nor `popover`, while `argument` and `hidden` count
// for all three kinds.
struct OptionsDialog {
    StepId id;
    DialogKind kind;
    uint32_t argument;
    uint32_t flag;
    // An id of 0, written as {} in the table, means that a kPlain dialog is given no popover label
    // from its row.
    ResourceId popover;
    bool hidden;
};

constexpr uint32_t kRestore = StepFlag::kRestore;

// Row order carries no meaning while the ids stay unique: the search stops at the first match, so
// a second row for the same step would have no effect.
constexpr OptionsDialog kOptionsDialogs[] = {
    {StepId::kEnterFindMode, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifyFindRequests, true},
    {StepId::kOmitMultipleRecords, DialogKind::kStoredOptions, 1, StepFlag::kCalculation,
     StringId::kStepSpecifyRecordCount, true},
    {StepId::kPerformFind, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifyFindRequests, true},
    {StepId::kImportRecords, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifyImportOrder, true},
    {StepId::kExportRecords, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifyExportOrder, false},
    {StepId::kSortRecords, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifySortOrder, true},
    {StepId::kPageSetup, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifyPageSetup, true},
    {StepId::kPrint, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifyPrintOptions, true},
    {StepId::kSendEvent, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kInsertText, DialogKind::kPlain, 1, 0, StringId::kStepSpecifyText, true},
    {StepId::kPauseResumeScript, DialogKind::kPlain, 1, 0, {}, false},
    {StepId::kSendMail, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kDialPhone, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kSpeak, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kPerformAppleScript, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kGoToRelatedRecord, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kChangePassword, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kShowCustomDialog, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kComment, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kReplaceFieldContents, DialogKind::kPlain, 1, 0, StringId::kStepSpecifyReplacement, true},
    {StepId::kOpenURL, DialogKind::kPlain, 2, 0, StringId::kStepSpecifyURL, true},
    {StepId::kExecuteSQL, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kMoveResizeWindow, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kCloseWindow, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kNewWindow, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kSelectWindow, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kSetWindowTitle, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kConstrainFoundSet, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifyFindRequests, true},
    {StepId::kExtendFoundSet, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifyFindRequests, true},
    {StepId::kPerformFindReplace, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kSetSelection, DialogKind::kPlain, 1, 0, StringId::kStepSpecifySelection, true},
    {StepId::kInsertFile, DialogKind::kPlain, 1, 0, {}, false},
    {StepId::kAddAccount, DialogKind::kPlain, 1, StepFlag::AddAccount::kOptions, {}, true},
    {StepId::kDeleteAccount, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kResetAccountPassword, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kEnableAccount, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kRelogin, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kSetVariable, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kSaveRecordsAsExcel, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifySpreadsheetOptions,
     true},
    {StepId::kSaveRecordsAsPDF, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifyPDFOptions, true},
    {StepId::kGoToObject, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kSetWebViewer, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kInsertFromURL, DialogKind::kPlain, 2, 0, StringId::kStepSpecifyURL, true},
    {StepId::kRefreshObject, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kPerformWebScript, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kRefreshPortal, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kGetFolderPath, DialogKind::kPlain, 1, 0, StringId::kStepSpecifyVariable, true},
    {StepId::kTriggerConnection, DialogKind::kConnection, 1, 0, {}, false},
    {StepId::kLLMRequest, DialogKind::kStoredOptions, 2, kRestore, StringId::kStepPerformWebScript, true},
    {StepId::kLLMRequestWithTools, DialogKind::kStoredOptions, 2, kRestore, StringId::kStepPerformWebScript, true},
    {StepId::kExecuteURL, DialogKind::kPlain, 1, 0, StringId::kStepSpecifyURL, true},
    {StepId::kGoToRecordList, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kSetPersistentData, DialogKind::kPlain, 1, 0, {}, true},
    {StepId::kPrintPDF, DialogKind::kStoredOptions, 2, kRestore, StringId::kStepSpecifyPrintOptions, true},
    {StepId::kCreatePDFFile, DialogKind::kStoredOptions, 1, kRestore, StringId::kStepSpecifyPDFOptions, true},
};

// Linear search that hands out a pointer into the constant table, so the result stays valid for
// the whole run and the caller owns nothing. Null means the step has no row.
const OptionsDialog* FindOptionsDialog(StepId id) {
    for (const auto& dialog : kOptionsDialogs) {
        if (dialog.id == id) return &dialog;
    }
    return nullptr;
}

}  // namespace

// Looks up the step's row, builds the dialog its kind asks for, appends it to the list and then
// applies the row's visibility. The returned pointer lets a caller go on adjusting the dialog. It
// is null when the step has no row, in which case nothing was appended.
ParameterListFactory::DialogPtr ParameterListFactory::AppendStepSpecificDialog(StepId id) {
    // kNone stands for the step whose list is being built.
    if (id == StepId::kNone) id = Id();
    const int number = static_cast<int>(id);
    // The sign is dropped before the search, so -n and n find the same row.
    const OptionsDialog* found = FindOptionsDialog(static_cast<StepId>(number < 0 ? -number : number));
    if (!found) return nullptr;
    DialogPtr dialog;
    switch (found->kind) {
        case DialogKind::kPlain:
            // Resolves to the overload that takes a Declare::Dialog, so this is no recursion.
            dialog = AppendStepSpecificDialog(Declare::Dialog{.flag = found->flag, .argument = found->argument});
            if (found->popover.id != 0) dialog->SetPopoverLabel(found->popover);
            break;
        case DialogKind::kStoredOptions:
            dialog = AppendStepSpecificDialog_GenericCheckbox({.argument = found->argument, .popover = found->popover},
                                                              found->flag);
            break;
        case DialogKind::kConnection:
            // This kind is built by hand with its own label and kAlways importance, so it also has
            // to be given its argument and appended here, which the helpers in the other two cases
            // take care of.
            dialog = std::make_shared<DialogParameter>(Localized(StringId::kStepConnection),
                                                       ScriptStepParameter::ParameterDialogType::kStepSpecific, 0,
                                                       Importance::kAlways);
            dialog->SetDialogArgument(found->argument);
            AppendParameter(dialog);
            break;
    }
    // Comes after the switch so that the row has the last word on visibility, whichever branch
    // made the dialog. The three cases all set `dialog`; a new DialogKind without a branch would
    // reach this line with a null pointer.
    dialog->Hide(found->hidden);
    return dialog;
}

// Parameters appear in the order of the calls. The import specification is read once, up front,
// because both the table label and the data source list work from it.
void ParameterListFactory::AppendImportParameters() {
    AppendWithDialogSwitch();
    DBFileUser& file = mList->GetFileUser();
    TFImportOptions options(file);
    mStep->GetImportSpec(*mList, options);
    // Both flags must be set; with either one clear the table is not mentioned, and no missing
    // table is reported.
    if (Has(StepFlag::kRestore) && Has(StepFlag::kSpecification)) {
        const HBAbstractKey& target = options.GetTable();
        // KNewTable is a marker key, so it gets a fixed text for a name and is left out of the
        // existence check below.
        const bool newTable = target == TFImportOptions::KNewTable;
        const DBTableAliasCatalog& occurrences = file.GetTableAliasCatalog();
        const unistring name = newTable ? Localized(StringId::kStepNewTable) : occurrences.GetMemberName(target);
        const auto label = AppendLabel(Localized(StringId::kStepTable) + u": " + name);
        // A dialog would let the user choose another table; without one the import has nowhere to go.
        if (label && Has(StepFlag::kNoInteract) && !newTable && !occurrences.MemberExists(target)) {
            // Takes three things together: kNoInteract is set, the target is not a new table, and
            // its key is absent from the catalog. With kNoInteract clear, the same missing key
            // raises no problem.
            label->SetProblem(Error::kTableMissing);
        }
    }
    AppendDataSourceList(&options);
    AppendStepSpecificDialog();
    AppendVerifyCertificatesSwitch();
}

// Appends up to three dialogs in a fixed order: options, target, source file. The options dialog
// comes from the table row and is then adjusted here.
void ParameterListFactory::AppendInsertFileDialogs() {
    namespace Flag = StepFlag::InsertFile;
    if (const auto options = AppendStepSpecificDialog()) {
        options->SetPopoverLabel(StringId::kStepDialogOptions);
        options->SetPopoverValue(StringId::kStepSpecifyOptions);
        ResetByFlag(*options, Flag::kDialogOptions);
        // AppendInsertFileLabels tests the same flag, so the two methods have to change together.
        options->SetFlag(Flag::kDialogOptions);
        // Replaces the visibility from the table, where the kInsertFile row has `hidden` false.
        options->Hide();
    }
    AppendTargetPickerDialog_GotoTargetCheckbox({.label = StringId::kStepTarget})
        ->SetPopoverValue(StringId::kStepSpecifyTarget);
    // Argument 2 keeps this dialog apart from the options dialog of the same step, whose table row
    // has 1.
    const auto file = AppendDialog(ScriptStepParameter::ParameterDialogType::kFile,
                                   {.argument = 2, .popover = StringId::kStepSpecifySourceFile});
    ResetByFlag(*file, StepFlag::kPath);
    file->SetFlag(StepFlag::kPath);
}

void ParameterListFactory::AppendInsertFileLabels() {
    using Storage = FileFilterSpec::Storage;
    using Compress = FileFilterSpec::Compress;
    // Without the flag the specification is not even read, so the step shows none of these labels.
    if (!Has(StepFlag::InsertFile::kDialogOptions)) return;
    FileFilterSpec spec;
    mStep->GetFileFilterSpec(*mList, spec);
    if (spec.GetFilterListSize() > 0) AppendLabel(StringId::kStepFilters);
    // Settings other than the ones tested add no label, so a step can end up with anything from
    // zero to four: a filter list, kReference and kNever give three.
    if (spec.GetStorageSetting() == Storage::kInsert) AppendLabel(StringId::kStepStorageInsert);
    if (spec.GetStorageSetting() == Storage::kReference) AppendLabel(StringId::kStepStorageReference);
    if (spec.GetDisplaySetting() == FileFilterSpec::Display::kContent) AppendLabel(StringId::kStepDisplayContent);
    if (spec.GetCompressSetting() == Compress::kAlways) AppendLabel(StringId::kStepCompress);
    if (spec.GetCompressSetting() == Compress::kNever) AppendLabel(StringId::kStepNeverCompress);
}

void ParameterListFactory::AppendComment() {
    AppendParameter(
        std::make_shared<CommentParameter>(mStep->GetTextData(*mList, StepSlot::kMain), Importance::kAlways));
}

// Three outcomes: empty text when kRestore is clear, the restore text alone when the stored
// settings name no printer, and otherwise the restore text followed by the name, so a printer
// called Office adds ": Office".
unistring ParameterListFactory::GetPrinterRestoreValue() const {
    if (!Has(StepFlag::kRestore)) return {};
    unistring text = Localized(StringId::kStepRestore);
    PrintSettingsScripting settings;
    mStep->GetPrintSpec(*mList, settings);
    if (const unistring& printer = settings.GetPrinterNames().GetName(); !printer.empty()) text += u": " + printer;
    return text;
}

}  // namespace Zelto
