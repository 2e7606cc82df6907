// The steps that read and write files: saving the schema and copies of the file, import and export, printing, data
// files, inserting files into fields, and the spelling dictionaries.

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "engine/script/text/lists/steps/StepFamilies.h"

namespace Zelto::StepLists {
namespace {

namespace Slot = StepSlot;

/// The options that Save as XML starts with: every catalog, and no details.
constexpr char16_t SaXMLJSONOptionsPrefilledFormula[] =
    u"JSONSetElement ( \"{}\" ;\n"
    u"  [ \"catalogs_included\" ; JSONMakeArray (\n"
    u"  \"PersistentStoreCatalog\n"
    u"  BaseDirectoryCatalog\n"
    u"  FileAccessCatalog\n"
    u"  ExternalDataSourceCatalog\n"
    u"  BaseTableCatalog\n"
    u"  TableOccurrenceCatalog\n"
    u"  CustomFunctionsCatalog\n"
    u"  ValueListCatalog\n"
    u"  FieldCatalog\n"
    u"  RelationshipCatalog\n"
    u"  CustomMenuCatalog\n"
    u"  CustomMenuSetCatalog\n"
    u"  ScriptCatalog\n"
    u"  ThemeCatalog\n"
    u"  LayoutCatalog\n"
    u"  LibraryCatalog\n"
    u"  PrivilegeSetsCatalog\n"
    u"  ExtendedPrivilegesCatalog\n"
    u"  AccountsCatalog\n"
    u"  Metadata\"\n"
    u"  ; \" \" ; JSONString ) ; JSONArray ] ;\n"
    u"  [ \"include_details\" ; false ; JSONBoolean ] ;\n"
    u"  [ \"split_catalogs\" ; false ; JSONBoolean ] ;\n"
    u"  [ \"standalone_binarydata\" ; false ; JSONBoolean ]\n"
    u")";

// The schema step that is no longer offered keeps the labels that it had, which were never translated.
constexpr char16_t kSchemaXMLLabel[] = u"Schema XML";
constexpr char16_t kRecordsXMLLabel[] = u"Records XML";
constexpr char16_t kWindowNameLabel[] = u"Window Name";
constexpr char16_t kLayoutsLabel[] = u"Layouts";
constexpr char16_t kRecordsLabel[] = u"Records";

// Most steps that write a file take argument 1; ExportFieldContents passes 2, after its target
// field. The helper returns nothing, so ExportRecords, which has to mark its dialog, calls the
// factory itself.
void OutputFile(Factory& f, uint32_t argument = 1) {
    f.AppendFileReferenceDialog_GenericCheckbox(StringId::kStepSpecifyOutputFile, argument);
}

void SaveAsXML(Factory& f) {
    namespace Flag = StepFlag::SaveAsXML;
    // The window name is a calculation in the default slot and shares the general calculation
    // flag, unlike the JSON options below, which have a flag and a slot of their own.
    f.AppendDialog(DialogType::kCalculation, {.label = Localized(StringId::kStepWindowName),
                                              .flag = StepFlag::kCalculation,
                                              .argument = 2,
                                              .importance = kAlways});
    f.AppendDialog(
        DialogType::kFile,
        {.label = Localized(StringId::kStepDestinationFile), .flag = StepFlag::kPath, .importance = kAlways});
    f.AppendBoolean({.label = StringId::kStepIncludeDetails, .flag = Flag::kIncludeDetails});
    f.AppendBoolean({.label = StringId::kStepIncludeBinaryData, .flag = Flag::kOutputEntireBinaryData});
    ScriptStep& step = f.Step();
    // Building the list can change the step: a step without JSON options gets the prefilled
    // formula stored. A calculation that is already there is left alone, so later calls keep what
    // was entered. This runs before the dialog is appended, so that the dialog stands over a
    // filled slot.
    if (!step.GetCalculation(f.List(), Slot::SaveAsXML::kJSONOptions)) {
        // The new calculation gets the table alias key of the main slot, so both are tied to the
        // same table context.
        step.SetCalculation(f.List(), step.GetTableAliasKey(f.List(), StepSlot::kMain),
                            Text(unistring(SaXMLJSONOptionsPrefilledFormula)), DBDataType::kText,
                            Slot::SaveAsXML::kJSONOptions);
    }
    // The stored formula and the flag are separate: the prefilled formula is put in place without
    // setting kSpecifyJSONOptions.
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepSpecifyJSONOptions,
                                     .flag = Flag::kSpecifyJSONOptions,
                                     .slot = Slot::SaveAsXML::kJSONOptions,
                                     .argument = 2});
}

void ApplySchemaXML(Factory& f) {
    namespace Flag = StepFlag::ApplySchemaXML;
    namespace Apply = Slot::ApplySchemaXML;
    f.AppendDialog(DialogType::kCalculation,
                   {.label = kSchemaXMLLabel, .flag = StepFlag::kCalculation, .importance = kAlways});
    // The records and the window name each need a slot, because the schema calculation already
    // uses the default one.
    f.AppendDialog(DialogType::kCalculation, {.label = kRecordsXMLLabel,
                                              .flag = StepFlag::kCalculation,
                                              .slot = Apply::kRecords,
                                              .argument = 2,
                                              .importance = kAlways});
    f.AppendDialog(DialogType::kCalculation, {.label = kWindowNameLabel,
                                              .flag = Flag::kWindowName,
                                              .slot = Apply::kWindowName,
                                              .argument = 2,
                                              .importance = kAlways});
    // Layouts is on by default and says so explicitly, while Records below leaves its default to
    // the parameter struct.
    f.AppendBoolean(
        {.label = kLayoutsLabel, .flag = Flag::kLayouts, .importance = kAlways, .byDefault = true, .style = kYesNo});
    f.AppendBoolean({.label = kRecordsLabel, .flag = Flag::kRecords, .importance = kAlways, .style = kYesNo});
}

void OpenFile(Factory& f) {
    // The hidden option comes before the data source list, which CloseFile uses alone.
    f.AppendBoolean({.label = StringId::kStepOpenHidden, .flag = StepFlag::OpenFile::kHidden, .importance = kAlways});
    f.AppendFileRefDataSourceList();
}

void CloseFile(Factory& f) { f.AppendFileRefDataSourceList(); }

void ImportRecords(Factory& f) { f.AppendImportParameters(); }

void ExportRecords(Factory& f) {
    f.AppendWithDialogSwitch();
    f.AppendCreateFoldersSwitch(true);
    // The dialog is kept so that the next line can mark it. Its argument is 2, where the
    // OutputFile helper would pass 1.
    const auto file = f.AppendFileReferenceDialog_GenericCheckbox(StringId::kStepSpecifyOutputFile, 2);
    // The step's own compatibility check decides, but the mark goes on the file dialog and not on
    // the other entries.
    file->MarkIncompatibleIf(Factory::Specialized_IsNotCompatibile(f.Step(), f.List()));
    f.AppendOutputFileExtrasLabels();
    f.AppendStepSpecificDialog();
}

void SaveACopyAs(Factory& f) {
    // The order of these calls is the order of the entries: file first, then what to save, then
    // the options for the saved file.
    OutputFile(f);
    f.AppendSaveACopyAsList();
    f.AppendCommonSaveAsStepLabels(true);
    f.AppendCreateFoldersSwitch();
}

// Differs from Print in its first entry: the restore label here, the printer's restore value
// there.
void PageSetup(Factory& f) {
    f.AppendRestoreLabel();
    f.AppendWithDialogSwitch();
    f.AppendStepSpecificDialog();
}

void Print(Factory& f) {
    f.AppendLabel(f.GetPrinterRestoreValue());
    f.AppendWithDialogSwitch();
    f.AppendStepSpecificDialog();
}

// Serves the picture, PDF and audio/video steps, which have the same two options. An option for
// one of them needs a function of its own.
void InsertFileIntoField(Factory& f) {
    f.AppendBoolean_StoreRefNOTCOMPATIBLE();
    f.AppendFileReferenceDialog_GenericCheckbox(StringId::kStepSpecifySourceFile);
}

void SetMultiUser(Factory& f) { f.AppendSetMultiUserList(); }

void RecoverFile(Factory& f) {
    f.AppendWithDialogSwitch();
    f.AppendFileReferenceDialog_GenericCheckbox(StringId::kStepSpecifySourceFile);
}

void SaveAsAddonPackage(Factory& f) {
    // The window name uses the general calculation flag and the default slot, as it does in
    // SaveAsXML, but without an argument number.
    f.AppendDialog(
        DialogType::kCalculation,
        {.label = Localized(StringId::kStepWindowName), .flag = StepFlag::kCalculation, .importance = kAlways});
    f.AppendBoolean({.label = StringId::kStepReplaceUUIDs,
                     .flag = StepFlag::SaveAsAddonPackage::kReplaceUUIDs,
                     .importance = kAlways});
}

void InsertFile(Factory& f) {
    f.AppendInsertFileLabels();
    f.AppendInsertFileDialogs();
}

void ExportFieldContents(Factory& f) {
    // The target field comes first, so the output file after it is numbered 2.
    AppendTargetFieldPicker(f);
    OutputFile(f, 2);
    f.AppendOutputFileExtrasLabels();
    f.AppendCreateFoldersSwitch();
}

void ConvertFile(Factory& f) {
    namespace Flag = StepFlag::ConvertFile;
    // The flag says not to open the file, while the label says to open it. The entry is therefore
    // inverted: a clear flag reads as on. Without the inversion the list would state the opposite
    // of what is stored.
    f.AppendBoolean({.label = StringId::kStepOpenConvertedFile,
                     .flag = Flag::kDontOpenFile,
                     .byDefault = true,
                     .popover = StringId::kStepOpenAfterConversion,
                     .inverted = true});
    // Here the flag and the label say the same thing, so no inversion is needed.
    f.AppendBoolean(
        {.label = StringId::kStepSkipIndexes, .flag = Flag::kSkipIndexes, .popover = StringId::kStepDontCreateIndexes});
    // The dialog switch takes false here, as in the change password step, and not its default
    // argument.
    f.AppendWithDialogSwitch(false);
    f.AppendDataSourceList(nullptr);
    f.AppendVerifyCertificatesSwitch();
}

void SaveRecordsAsExcel(Factory& f) {
    f.AppendRestoreLabel();
    f.AppendWithDialogSwitch();
    OutputFile(f);
    f.AppendCommonSaveAsStepLabels(true);
    f.AppendStepSpecificDialog();
    f.AppendCreateFoldersSwitch();
}

void SaveRecordsAsPDF(Factory& f) {
    namespace Place = StepChoice::PDFPlace;
    f.AppendRestoreLabel();
    // The list offers three places, and the switch below appends the options that belong to the
    // chosen one.
    f.AppendValueList({.label = StringId::kStepSaveTo, .slot = Slot::PDFFile::kSaveType},
                      {{Place::kFile, StringId::kFrameFile},
                       {Place::kTarget, StringId::kStepResultTarget},
                       {Place::kOpenDocument, StringId::kStepOpenPDF}});
    // The value stored in the step decides what follows, and a step without one counts as saving
    // to a file. The list above has to offer the same values that the cases test.
    switch (f.StoreDefault(Slot::PDFFile::kSaveType, Place::kFile)) {
        case Place::kFile:
            // Appending to an existing PDF, folders and the dialog switch are asked for only when
            // a file is written.
            f.AppendBoolean({.label = StringId::kStepAppend,
                             .flag = StepFlag::SaveRecordsAsPDF::kAppendToExisting,
                             .popover = StringId::kStepAppendToExistingPDF});
            OutputFile(f);
            f.AppendCreateFoldersSwitch();
            f.AppendWithDialogSwitch();
            // The save labels get true just in this case; a target or an open document passes
            // false.
            f.AppendCommonSaveAsStepLabels(true);
            break;
        case Place::kTarget:
            // A target takes the place of the output file, so no file dialog is appended.
            f.AppendTargetPickerDialog_GotoTargetCheckbox({.label = StringId::kStepTarget});
            f.AppendCommonSaveAsStepLabels(false);
            break;
        // Covers the open document and a stored value outside the list, which then shows no place
        // to save to.
        default: f.AppendCommonSaveAsStepLabels(false); break;
    }
    // The cases end with a break and not a return, so that this dialog is appended for each place.
    f.AppendStepSpecificDialog();
}

void SaveAsReferenceFile(Factory& f) {
    OutputFile(f);
    f.AppendOutputFileExtrasLabels();
    f.AppendCurrentRecordBeingBrowsedList();
    f.AppendCreateFoldersSwitch();
}

void InstallPlugInFile(Factory& f) { AppendTargetFieldPicker(f); }

void GetFolderPath(Factory& f) {
    namespace Variable = Slot::Variable;
    // The folder option comes before the variable labels, since the variable receives the path and
    // is not an option of the dialog.
    f.AppendBoolean(
        {.label = StringId::kStepAllowFolderCreation, .flag = StepFlag::GetFolderPath::kAllowFolderCreation});
    f.AppendCommonVariableStepLabels();
    f.AppendStepSpecificDialog();
    // The title is shown as a label, and a hidden dialog over the same slot follows for editing
    // it. The two must name the same slot, or the list would show one value and edit another.
    f.AppendStandardCalcAsLabel({}, Variable::kDialogTitle);
    f.AppendCalcDialog({.label = StringId::kStepSpecifyTitle,
                        .slot = Variable::kDialogTitle,
                        .argument = 2,
                        .popover = StringId::kStepSpecifyDialogTitle})
        ->Hide();
    // The default location is built like the title: a visible label and a hidden dialog on one
    // slot. Its argument is 3, since the title takes 2.
    f.AppendStandardCalcAsLabel({}, Variable::kDefaultLocation);
    f.AppendCalcDialog({.label = StringId::kStepSpecifyValue,
                        .slot = Variable::kDefaultLocation,
                        .argument = 3,
                        .popover = StringId::kStepSpecifyDefaultLocation})
        ->Hide();
}

// Data files, which the file ID calculation names once they are open.

void FileID(Factory& f) {
    // Five steps begin their list through this function, except that CloseDataFile may put a label
    // before it. The ID is a number, and changing its type or slot here changes it for the five
    // together.
    f.AppendCalcDialog({.label = StringId::kStepFileID, .type = DBDataType::kNumber, .popover = StringId::kStepFileID});
}

// The argument stays 2 because in each step that calls this, a file or a file ID comes first.
void ResultTarget(Factory& f) { f.AppendTargetPickerDialog({.label = StringId::kStepTarget, .argument = 2}); }

// Shared by the steps that test for a file, get its size and open it. They take a source file and
// put an answer in a target.
void AboutFile(Factory& f) {
    f.AppendDialog(DialogType::kFile, {.popover = StringId::kStepSourceFile});
    ResultTarget(f);
}

void CreateDataFile(Factory& f) {
    f.AppendDialog(DialogType::kFile, {.popover = StringId::kStepOutputFile});
    f.AppendCreateFoldersSwitch();
}

void WriteToDataFile(Factory& f) {
    FileID(f);
    // The target picker names the data to write, not a place for a result. That is why it has the
    // data source label and does not go through ResultTarget.
    f.AppendTargetPickerDialog({.label = Localized(StringId::kStepDataSource), .argument = 2});
    // The encoding list gets false for writing and true for reading, so the two calls are not
    // interchangeable.
    f.AppendUserFileEncodingList(false);
    f.AppendBoolean({.label = StringId::kStepAppendLineFeed,
                     .flag = StepFlag::DataFile::kAppendLineFeed,
                     .popover = StringId::kStepAppendLineFeed});
}

void ReadFromDataFile(Factory& f) {
    FileID(f);
    // UTF-16 is read by code units; everything else by bytes.
    const ResourceId amount =
        f.Selection() == StepChoice::Encoding::kUTF16 ? StringId::kStepAmountInCodeUnits : StringId::kStepAmountInBytes;
    // The amount is numbered 3 and the target 2, although the amount comes first in the list. The
    // order of the calls and the argument numbers are independent.
    f.AppendCalcDialog({.label = amount,
                        .slot = Slot::DataFile::kAmount,
                        .type = DBDataType::kNumber,
                        .argument = 3,
                        .popover = amount});
    ResultTarget(f);
    f.AppendUserFileEncodingList(true);
}

void GetDataFilePosition(Factory& f) {
    FileID(f);
    ResultTarget(f);
}

void SetDataFilePosition(Factory& f) {
    FileID(f);
    // The position is an input here, so the step has a numeric calculation where
    // GetDataFilePosition has a target.
    f.AppendCalcDialog({.label = StringId::kStepNewPosition,
                        .slot = Slot::DataFile::kPosition,
                        .type = DBDataType::kNumber,
                        .argument = 2,
                        .popover = StringId::kStepNewPosition});
}

void CloseDataFile(Factory& f) {
    // Without an ID there is no text to show, so a label with the name and a colon goes in front.
    // With an ID such as 3, this is skipped and the dialog stands alone.
    if (f.Step().GetCalcString(f.List(), Slot::DataFile::kFileID).empty()) {
        f.AppendLabel(Localized(StringId::kStepFileID) + u":");
    }
    FileID(f);
}

void DeleteFile(Factory& f) {
    f.AppendDialog(DialogType::kFile, {.label = StringId::kStepTargetFile, .popover = StringId::kStepTargetFile});
}

void RenameFile(Factory& f) {
    f.AppendDialog(DialogType::kFile, {.label = StringId::kStepSourceFile, .popover = StringId::kStepSourceFile});
    // The new name is a calculation and not a second file dialog, so just the source is given as a
    // file reference.
    f.AppendCalcDialog({.label = StringId::kStepNewName, .argument = 2, .popover = StringId::kStepNewName});
}

void SetDictionary(Factory& f) {
    f.AppendMainDictList();
    // The checkbox for a user dictionary is appended hidden, whether or not a path is set.
    f.AppendFileReferenceDialog_GenericCheckbox(StringId::kStepSpecifyUserDictionary)->Hide();
    // Without a path there is no dictionary file to show, and the list ends with the main
    // dictionary and the hidden checkbox.
    if (!f.Has(StepFlag::kPath)) return;
    f.AppendDialog(DialogType::kFile,
                   {.label = Localized(StringId::kStepUserDictionary), .flag = StepFlag::kPath, .importance = kAlways});
}

void SaveRecordsAsJSONL(Factory& f) {
    namespace Flag = StepFlag::SaveRecordsAsJSONL;
    namespace Prompt = Slot::SaveRecordsAsJSONL;
    // This flag decides which half of the list follows: a completion field when it is clear, three
    // prompts when it is set.
    f.AppendBoolean({.label = StringId::kStepFineTuneFormat,
                     .flag = Flag::kFineTuneFormat,
                     .importance = kAlways,
                     .popover = StringId::kStepFineTuneFormat});
    // The table comes before the field, because the field can be chosen only once a table is set.
    f.AppendTablePickerDialog_withCheckbox({.label = StringId::kStepJSONLTable, .flag = Flag::kTable, .argument = 2});
    if (!f.Has(Flag::kFineTuneFormat)) {
        const auto completion = f.AppendDialog(
            DialogType::kField, {.label = StringId::kStepCompletionField, .flag = StepFlag::kField, .argument = 2});
        // A completion field is chosen from the table.
        if (!f.Has(Flag::kTable)) {
            // This changes the step itself: a field flag left over from an earlier table is
            // cleared, so that no field counts as chosen without a table. The dialog stays in the
            // list but is disabled, which shows that the option exists.
            f.Step().SetFlag(StepFlag::kField, false);
            completion->SetEnabled(false);
        }
    } else {
        // The prompts appear in the order written here: system, user, assistant. Each pair ties a
        // label to its slot, so a swapped slot would show one prompt under the name of another.
        for (const auto& [label, slot] : {std::pair{StringId::kStepSystemPrompt, Prompt::kSystemPrompt},
                                          std::pair{StringId::kStepJSONLUserPrompt, Prompt::kUserPrompt},
                                          std::pair{StringId::kStepAssistantPrompt, Prompt::kAssistantPrompt}}) {
            f.AppendCalcDialog({.label = label, .slot = slot, .importance = kAlways});
        }
    }
    // Both formats end in a file, so the output options stand outside the branch.
    OutputFile(f);
    f.AppendOutputFileExtrasLabels();
    f.AppendCreateFoldersSwitch();
}

// InsertFileIntoField and AboutFile each appear in three rows; before changing either, check the
// rows that name it. The rows follow no grouping by function, so related steps can stand far
// apart.
constexpr Entry kSteps[] = {
    {StepId::kSaveAsXML, SaveAsXML},
    {StepId::kApplySchemaXML, ApplySchemaXML},
    {StepId::kOpenFile, OpenFile},
    {StepId::kCloseFile, CloseFile},
    {StepId::kImportRecords, ImportRecords},
    {StepId::kExportRecords, ExportRecords},
    {StepId::kSaveACopyAs, SaveACopyAs},
    {StepId::kPageSetup, PageSetup},
    {StepId::kPrint, Print},
    {StepId::kInsertPicture, InsertFileIntoField},
    {StepId::kSetMultiUser, SetMultiUser},
    {StepId::kRecoverFile, RecoverFile},
    {StepId::kSaveAsAddonPackage, SaveAsAddonPackage},
    {StepId::kInsertFile, InsertFile},
    {StepId::kExportFieldContents, ExportFieldContents},
    {StepId::kConvertFile, ConvertFile},
    {StepId::kSaveRecordsAsExcel, SaveRecordsAsExcel},
    {StepId::kSaveRecordsAsPDF, SaveRecordsAsPDF},
    {StepId::kSaveAsReferenceFile, SaveAsReferenceFile},
    {StepId::kInstallPlugInFile, InstallPlugInFile},
    {StepId::kInsertPDF, InsertFileIntoField},
    {StepId::kInsertAudioVideo, InsertFileIntoField},
    {StepId::kGetFolderPath, GetFolderPath},
    {StepId::kGetFileExists, AboutFile},
    {StepId::kGetFileSize, AboutFile},
    {StepId::kCreateDataFile, CreateDataFile},
    {StepId::kOpenDataFile, AboutFile},
    {StepId::kWriteToDataFile, WriteToDataFile},
    {StepId::kReadFromDataFile, ReadFromDataFile},
    {StepId::kGetDataFilePosition, GetDataFilePosition},
    {StepId::kSetDataFilePosition, SetDataFilePosition},
    {StepId::kCloseDataFile, CloseDataFile},
    {StepId::kDeleteFile, DeleteFile},
    {StepId::kRenameFile, RenameFile},
    {StepId::kSetDictionary, SetDictionary},
    {StepId::kSaveRecordsAsJSONL, SaveRecordsAsJSONL},
};

}  // namespace

// The returned view covers the whole static table and stays valid for the run of the program.
std::span<const Entry> FileSteps() { return kSteps; }

}  // namespace Zelto::StepLists
