// The steps that print a PDF and that build one from several.

#include "engine/script/RunMode.h"
#include "engine/script/text/lists/steps/StepFamilies.h"

namespace Zelto::StepLists {
namespace {

namespace Flag = StepFlag::PDFFile;
namespace Print = StepSlot::PrintPDF;
namespace Source = StepChoice::PrintPDFSource;
namespace Place = StepChoice::PDFPlace;

bool IsMobileChecked() { return Factory::IsCheckedFor(RunMode::kMobile); }

/// Entered at all, which is less than having more than blanks.
bool HasPasswordFormula(const Factory& f) {
    unistring formula;
    // An error from reading the formula counts as no password, and so does an empty text. A
    // formula of blanks alone still counts as one.
    return !f.Step().GetCalculationString(f.List(), formula, Print::kPassword) && !formula.empty();
}

/// Brings the stored source and the option flags in line with what the step holds.
int32_t SettlePrintPDF(Factory& f) {
    // Building the list writes to the step here. The source is settled before any flag is cleared,
    // because a missing source is derived from kPath, which may be cleared further down.
    ScriptStep& step = f.Step();
    // For example, a step with no stored source but with kPath set becomes kFile. If its path list
    // turns out to be empty, kPath is cleared below, yet the source stays kFile and is found valid
    // the next time.
    const int32_t expected = step.Has(StepFlag::kPath) ? Source::kFile : Source::kContainer;
    int32_t source = 0;
    // A failed read and a number that is neither of the two sources are handled alike: the
    // expected source is stored and used.
    if (step.GetListValue(f.List(), Print::kSource, source) ||
        (source != Source::kFile && source != Source::kContainer)) {
        step.SetListValue(f.List(), Print::kSource, expected);
        source = expected;
    }
    if (step.Has(Flag::kPassword) && !f.HasCalculationText(Print::kPassword)) step.SetFlag(Flag::kPassword, false);
    // Each of the two options is kept only while its slot names a field or variable; a flag
    // without a target is cleared.
    for (const auto& [flag, slot] : {std::pair{Flag::kUsePrintOptionsFrom, Print::kUsePrintOptionsFrom},
                                     std::pair{Flag::kSavePrintOptionsTo, Print::kSavePrintOptionsTo}}) {
        if (step.Has(flag) && !f.HasTargetAt(slot)) step.SetFlag(flag, false);
    }
    // Only the flag that belongs to the chosen source is checked. The flag of the other source
    // stays as it is, whether or not its target exists.
    if (source == Source::kFile) {
        if (step.Has(StepFlag::kPath) && !f.HasPathList()) step.SetFlag(StepFlag::kPath, false);
    } else if (step.Has(StepFlag::kField) && !f.HasFirstTarget()) {
        step.SetFlag(StepFlag::kField, false);
    }
    return source;
}

/// Where the print options come from: a field or variable that an earlier step filled.
void AppendOptionsSourceEntry(Factory& f, const unistring& label, bool incompatible) {
    // A label that is not empty builds the dialog by hand, so that the entry can carry the joined
    // restore text; an empty one takes the standard target picker. Both forms use the same flag
    // and argument, and the steps after the branch apply to either.
    DialogParameter* entry = nullptr;
    if (!label.empty()) {
        auto dialog =
            std::make_shared<DialogParameter>(label, DialogType::kTarget, Flag::kUsePrintOptionsFrom, kOptional);
        dialog->SetDialogArgument(2);
        f.ResetByFlag(*dialog, Flag::kUsePrintOptionsFrom);
        dialog->SetPopoverLabel(StringId::kStepUsePrintOptionsFrom);
        f.AppendParameter(dialog);
        // The raw pointer is used after the local shared pointer has gone, so it relies on the
        // list holding a share of the entry.
        entry = dialog.get();
    } else {
        entry = f.AppendTargetPickerDialog_GotoTargetCheckbox(
                     {.label = StringId::kStepUsePrintOptionsFrom, .flag = Flag::kUsePrintOptionsFrom, .argument = 2})
                    .get();
    }
    entry->SetProblem(f.Step().CheckIndexFieldReference(f.List(), Print::kUsePrintOptionsFrom));
    // Taking options from a field and saving them to one exclude each other: this entry is
    // disabled while the other option is on, and PrintPDF disables the other entry in turn.
    if (f.Has(Flag::kSavePrintOptionsTo)) entry->SetEnabled(false);
    entry->MarkIncompatibleIf(incompatible);
}

void PrintPDF(Factory& f) {
    // This has to come first: the flags tested in the rest of the function are those that it may
    // have cleared.
    const int32_t source = SettlePrintPDF(f);
    const bool inBrowser = ScriptStep::IsWebCanvasCompatible();
    // The entries for reading and saving print options are marked incompatible in the browser and
    // also when the script is checked for mobile. The file source is marked for the browser alone.
    const bool printOnly = inBrowser || IsMobileChecked();

    f.AppendValueList({.label = StringId::kStepPDFFrom, .slot = Print::kSource, .byDefault = source},
                      {{Source::kFile, StringId::kFrameFile}, {Source::kContainer, StringId::kStepPDFContainer}})
        ->MarkIncompatibleIf(inBrowser && source == Source::kFile);
    if (source == Source::kFile) {
        f.AppendFileReferenceDialog_GenericCheckbox(StringId::kStepSourceFile)->MarkIncompatibleIf(inBrowser);
    } else {
        const auto container = f.AppendTargetPickerDialog_GotoTargetCheckbox(
            {.label = Localized(StringId::kStepPDFContainer), .popover = StringId::kStepPDFContainer});
        container->SetProblem(f.Step().CheckFieldReference(f.List()));
    }

    // Options taken from a field replace those of the dialog, which is then neither restored nor asked for.
    const bool optionsFromField = f.Has(Flag::kUsePrintOptionsFrom);
    // Stays empty unless the options come from a field. The colons that end the two labels are
    // removed and one is put between them, so "A:" and "B:" become "A: B"; if the first is empty,
    // no separator is added.
    unistring optionsLabel;
    if (optionsFromField) {
        optionsLabel = Factory::RemoveTrailingColonForLabel(StringId::kStepRestore);
        if (!optionsLabel.empty()) optionsLabel += u": ";
        optionsLabel += Factory::RemoveTrailingColonForLabel(StringId::kStepUsePrintOptionsFrom);
    } else {
        f.AppendLabel(f.GetPrinterRestoreValue());
    }
    if (f.Has(Flag::kPassword) && !HasPasswordFormula(f)) f.Step().SetFlag(Flag::kPassword, false);
    // The entry stands in one of two places. With options from a field it comes before the
    // password, where the restore label would have been; otherwise it follows the options dialog
    // with an empty label.
    if (optionsFromField) AppendOptionsSourceEntry(f, optionsLabel, printOnly);
    f.AppendCalcDialog_withCheckbox(
        {.label = StringId::kStepPassword, .flag = Flag::kPassword, .slot = Print::kPassword, .argument = 3});
    // The dialog may be null, so it is tested before it is disabled.
    if (const auto options = f.AppendStepSpecificDialog(); options && optionsFromField) options->SetEnabled(false);
    if (!optionsFromField) AppendOptionsSourceEntry(f, {}, printOnly);

    const auto saveTo = f.AppendTargetPickerDialog_GotoTargetCheckbox(
        {.label = StringId::kStepSavePrintOptionsTo, .flag = Flag::kSavePrintOptionsTo, .argument = 2});
    saveTo->SetProblem(f.Step().CheckIndexFieldReference(f.List(), Print::kSavePrintOptionsTo));
    if (optionsFromField) saveTo->SetEnabled(false);
    saveTo->MarkIncompatibleIf(printOnly);

    // The switch is appended in either case, so the list keeps the same entry; with options from a
    // field it is only hidden and disabled.
    const auto withDialog = f.AppendWithDialogSwitch();
    if (optionsFromField) {
        withDialog->Hide();
        withDialog->SetEnabled(false);
    }
}

// Unlike the other steps here, this one has no file or target entry of its own; its details are
// left to the step's dialog.
void CreatePDFFile(Factory& f) {
    f.AppendRestoreLabel();
    f.AppendStepSpecificDialog();
}

/// The document, from a file or from a field or variable. Tells whether it is a file.
bool AppendDocumentSource(Factory& f, ResourceId label, ResourceId targetLabel) {
    const auto list = f.AppendValueList({.label = label, .slot = StepSlot::PDFFile::kSaveType},
                                        {{Place::kFile, StringId::kFrameFile}, {Place::kTarget, targetLabel}});
    // The callers append a different picker for each answer, so the value that decides the list's
    // mark also decides which entries follow. Passing kFile as the default makes a file the
    // starting choice.
    const bool toFile = f.StoreDefault(StepSlot::PDFFile::kSaveType, Place::kFile) == Place::kFile;
    list->MarkIncompatibleIf(toFile && ScriptStep::IsWebCanvasCompatible());
    return toFile;
}

// Serves two steps, so a change here affects both appending and opening. Only the file route is
// marked for the browser: the target picker has no mark, and the password has one only together
// with a file.
void AppendOrOpenPDFFile(Factory& f) {
    const bool inBrowser = ScriptStep::IsWebCanvasCompatible();
    const bool fromFile = AppendDocumentSource(f, StringId::kStepPDFFrom, StringId::kStepPDFSource);
    if (fromFile) {
        f.AppendFileReferenceDialog_GenericCheckbox(StringId::kStepSourceFile)->MarkIncompatibleIf(inBrowser);
    } else {
        f.AppendTargetPickerDialog_GotoTargetCheckbox({.label = StringId::kStepPDFSource});
    }
    const auto password = f.AppendCalcDialog_withCheckbox({.label = StringId::kStepOpenPassword,
                                                           .flag = Flag::kPassword,
                                                           .slot = StepSlot::PDFFile::kPassword,
                                                           .popover = StringId::kStepOpenPassword});
    // DialogParameter::DescribeCalculation shows a mask instead of a placeholder's formula, so the
    // password's text does not appear in the row.
    password->SetPlaceholder(true);
    password->MarkIncompatibleIf(fromFile && inBrowser);
}

void ClosePDFFile(Factory& f) {
    const bool inBrowser = ScriptStep::IsWebCanvasCompatible();
    // A target needs a file name for the document it receives, while a file brings its name with
    // its path and can have its folders created. Hence the two routes share no entry after the
    // list.
    if (!AppendDocumentSource(f, StringId::kStepSaveTo, StringId::kStepPDFTarget)) {
        f.AppendTargetPickerDialog_GotoTargetCheckbox({.label = StringId::kStepPDFTarget});
        f.AppendCalcDialog({.label = StringId::kStepFileName, .slot = StepSlot::PDFFile::kFileName, .argument = 2});
        return;
    }
    f.AppendFileReferenceDialog_GenericCheckbox(StringId::kStepOutputFile)->MarkIncompatibleIf(inBrowser);
    f.AppendCreateFoldersSwitch()->MarkIncompatibleIf(inBrowser);
}

// Append and Open share one builder; the other three steps have their own.
constexpr Entry kSteps[] = {
    {StepId::kPrintPDF, PrintPDF},
    {StepId::kCreatePDFFile, CreatePDFFile},
    {StepId::kAppendPDFFile, AppendOrOpenPDFFile},
    {StepId::kClosePDFFile, ClosePDFFile},
    {StepId::kOpenPDFFile, AppendOrOpenPDFFile},
};

}  // namespace

std::span<const Entry> PDFSteps() { return kSteps; }

}  // namespace Zelto::StepLists
