// The steps that set up pages, print, and make, open and close PDF files. PDF passwords print as the mask.

#include "basekit/io/UniversalPath.h"
#include "basekit/locale/Locale.h"
#include "basekit/number/FixPt.h"
#include "engine/script/options/PageFormatScripting.h"
#include "engine/script/options/PrintSettingsScripting.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/script/text/print/PrintFamilies.h"
#include "engine/session/TFFileUser.h"

namespace Zelto::PrintTexts {
namespace {

namespace PDFFlag = StepFlag::PDFFile;
namespace PDFSlot = Slot::PDFFile;

/// A size in inches or a percentage, to two places at most.
unistring Measure(float value) {
    // Formats with a fixed locale instead of the user's, so the decimal sign does not vary with
    // the user's settings.
    FixPt number(value);
    unistring text;
    number.GetFormattedText(FixPt::kFormatAtMostPlaces, 2, Locale(LocaleType{1}), text);
    return text;
}

// Prints orientation, paper size and scale. PageSetup and Print both end with it, so a change here
// shows in both.
void AppendPageFormat(P& p, const PageFormatCommon& format) {
    Add(p,
        RunText(StringId::kStepOrientationPortrait, format.GetPageOrientation(), PageFormatCommon::kPortrait,
                PageFormatCommon::kReverseLandscape),
        StringId::kStepOrientation);
    const CoordRect& paper = format.GetUnadjustedPaperRect();
    // Paper is measured in points, 72 to the inch: 612 by 792 prints as 8.5 by 11.
    Add(p,
        FormatLocalized(StringId::kStepPaperDimensions,
                        {Measure(paper.width.AsFloat() / 72.0f), Measure(paper.height.AsFloat() / 72.0f)}),
        StringId::kStepPaperSize);
    const float scaling = format.GetScaling().AsFloat();
    // Full size is left unsaid; a factor of 0.75 prints as 75.
    if (scaling != 1.0f) Add(p, FormatLocalized(StringId::kStepScale, {Measure(scaling * 100.0f)}));
}

void PageSetup(P& p) {
    FlagsBelow(p);
    // The flags are printed in any case, but the page format only when the step both restores its
    // settings and has some stored.
    if (!p.step.Has(StepFlag::kRestore) || !p.step.Has(StepFlag::kSpecification)) return;
    PageFormatScripting format;
    p.step.GetPageFormatSpec(p.list, format);
    AppendPageFormat(p, format);
}

/// What Print to PDF prints from, and its options, between its flags and the print settings.
void PrintPDFSource(P& p) {
    const int16_t source = GetPrintContainerPDFSourceType(p.step, &p.list);
    // AddLabelled takes the label as a text, so the colon has to be part of it. An empty label
    // stays empty instead of becoming a lone colon.
    const auto labelText = [](ResourceId label) {
        unistring text = Localized(label);
        if (!text.empty()) text += u": ";
        return text;
    };
    const bool fromFile = source == StepChoice::PrintPDFSource::kFile;
    AddLabelled(p, fromFile ? GetPrintContainerPDFFileLabel() : GetPrintContainerPDFSourceLabel(),
                labelText(StringId::kStepPDFFrom));
    if (fromFile) {
        std::vector<UniversalPath> paths;
        // The main path list can hold several paths. They are joined into one piece, each in
        // quotation marks, with the text for an alternative between them.
        p.step.GetUniversalPathList(p.list, paths, Slot::kMain, false);
        unistring joined;
        for (const UniversalPath& path : paths) {
            if (!joined.empty()) joined += Localized(StringId::kStepTextPathAlternative);
            joined += ParameterListFactory::WrapInLocalizedSmartQuotes(path.GetUserEntryFormat());
        }
        AddLabelled(p, joined, labelText(StringId::kStepSourceFile));
    } else if (p.step.Has(StepFlag::kField)) {
        // Without the field flag no container is named, and only the kind of source above is
        // shown.
        AddLabelled(p, PlainFieldName(p, 0), labelText(StringId::kStepPDFContainer));
    }
    // The mask appears only if the password flag is set and Secret finds a formula that is not
    // empty.
    if (p.step.Has(PDFFlag::kPassword)) Secret(p, Slot::PrintPDF::kPassword, StringId::kStepPassword);
    if (p.step.Has(PDFFlag::kSavePrintOptionsTo)) {
        const unistring target = IndexFieldName(p, Slot::PrintPDF::kSavePrintOptionsTo, 0);
        // The label is joined to the name by hand, so an empty name must be caught first or the
        // label would stand alone.
        if (!target.empty()) Add(p, labelText(StringId::kStepSavePrintOptionsTo) + target);
    }
}

/// Print, and Print to PDF.
void Print(P& p) {
    // Both steps share this function. They differ in the source, printed only for PDF, and in the
    // choice of records, printed only for Print.
    const bool toPDF = p.step.Id() == StepId::kPrintPDF;
    FlagsBelow(p, true);
    if (toPDF) PrintPDFSource(p);
    if (!p.step.Has(StepFlag::kRestore) || !p.step.Has(StepFlag::kSpecification)) return;
    // With options taken from elsewhere, the settings stored in the step are not shown.
    if (toPDF && p.step.Has(PDFFlag::kUsePrintOptionsFrom)) return;
    if (!toPDF) {
        const int16_t records = p.step.GetExternalID();
        // The same range test as in AppendPDFSpec: unknown values print as the browsed records.
        const bool named =
            records >= StepChoice::Records::kCurrent && records <= StepChoice::Records::kBlankWithPlaceholders;
        Add(p, named ? StepTextRun::kPrintRange + (records - StepChoice::Records::kCurrent)
                     : StringId::kStepPrintBrowsedRecords);
    }
    PrintSettingsScripting settings;
    p.step.GetPrintSpec(p.list, settings);
    if (settings.GetPrintAllPages()) {
        Add(p, StringId::kStepAllPages);
    } else {
        Add(p,
            FormatLocalized(StringId::kStepPageRange, {unistring::NumToString(settings.GetFirstPage()),
                                                       unistring::NumToString(settings.GetLastPage())}),
            StringId::kStepPagesLabel);
    }
    if (settings.GetPageNumberingOffset() != 0) {
        // The offset counts from 0 while the printed number is that of the first page, so an
        // offset of 4 prints as 5, and 0 is left out.
        Add(p, unistring::NumToString(settings.GetPageNumberingOffset() + 1), StringId::kStepNumberPagesFrom);
    }
    // A single copy is the usual case and goes unmentioned. Collation is shown only along with a
    // number of copies, since it has no meaning for one.
    if (settings.GetNumberOfCopies() != 1) {
        Add(p, unistring::NumToString(settings.GetNumberOfCopies()), StringId::kStepCopies);
        if (settings.GetCollate()) Add(p, StringId::kStepCollated);
    }
    if (settings.GetPrintToFile()) Below(p, StringId::kStepPrintToFile);
    // The cast gives null if the file user is of another type. With a TFFileUser the page format
    // comes from the file, otherwise from the step itself.
    if (const auto* file = dynamic_cast<const TFFileUser*>(&p.list.GetFileUser())) {
        AppendPageFormat(p, file->GetPageFormatCommon());
    } else {
        PageFormatScripting format;
        p.step.GetPageFormatSpec(p.list, format);
        AppendPageFormat(p, format);
    }
}

void SaveRecordsAsPDF(P& p) {
    FlagsBelow(p, true);
    const int32_t place = ListValue(p, PDFSlot::kSaveType);
    // The place has to read on directly from "Save to: ", so these parts are appended unchanged;
    // Add would put a separator between them.
    Unchanged(p, StringId::kStepSaveTo);
    Unchanged(p, u": ");
    switch (place) {
        case StepChoice::PDFPlace::kTarget:
            Unchanged(p, StringId::kStepResultTarget);
            OwnField(p);
            break;
        case StepChoice::PDFPlace::kFile:
            Unchanged(p, StringId::kFrameFile);
            FileName(p, StringId::kStepOutputFileLabel);
            // Creating folders matters only when a file is written, so this choice is not printed
            // for the other places.
            YesNo(p, StepFlag::kCreateDirectories, StringId::kStepCreateFoldersLabel);
            break;
        default: Unchanged(p, StringId::kStepOpenPDF); break;
    }
    p.step.AppendPDFSpec(p.list, p.brackets, true);
}

// Passing false leaves the choice of records and the section on pages out of the stored options.
void CreatePDFFile(P& p) { p.step.AppendPDFSpec(p.list, p.brackets, false); }

/// Append PDF File and Open PDF File.
void PDFFromFileOrField(P& p) {
    // Any stored value other than kFile, and a missing one, is taken as a field.
    const bool fromFile = ListValue(p, PDFSlot::kSaveType) == StepChoice::PDFPlace::kFile;
    Add(p, Localized(StringId::kStepPDFFrom) + u": " +
               Localized(fromFile ? StringId::kFrameFile : StringId::kStepPDFSource));
    if (fromFile) {
        FileName(p);
    } else {
        AddLabelled(p, PlainFieldName(p, u';'), Localized(StringId::kStepPDFSource) + u": ");
    }
    if (p.step.Has(PDFFlag::kPassword)) Secret(p, PDFSlot::kPassword, StringId::kStepPassword);
}

void ClosePDFFile(P& p) {
    const bool toFile = ListValue(p, PDFSlot::kSaveType) == StepChoice::PDFPlace::kFile;
    Add(p,
        Localized(StringId::kStepSaveTo) + u": " + Localized(toFile ? StringId::kFrameFile : StringId::kStepPDFTarget));
    if (toFile) {
        FileName(p);
        YesNo(p, StepFlag::kCreateDirectories, StringId::kStepCreateFoldersLabel);
    } else {
        AddLabelled(p, PlainFieldName(p, u';'), Localized(StringId::kStepPDFTarget) + u": ");
        // The name of the file is a calculation of its own here, as a field target has no path to
        // take it from. The colon is passed as the suffix of the label.
        Calc(p, PDFSlot::kFileName, StringId::kStepFileName, u":");
    }
}

// PrintCases copies these entries into its table by id. Print and PDFFromFileOrField each serve
// two ids; a new step needs an entry here or it takes the option-driven path.
constexpr Entry kSteps[] = {
    {StepId::kPageSetup, PageSetup},
    {StepId::kPrint, Print},
    {StepId::kSaveRecordsAsPDF, SaveRecordsAsPDF},
    {StepId::kPrintPDF, Print},
    {StepId::kCreatePDFFile, CreatePDFFile},
    {StepId::kAppendPDFFile, PDFFromFileOrField},
    {StepId::kClosePDFFile, ClosePDFFile},
    {StepId::kOpenPDFFile, PDFFromFileOrField},
};

}  // namespace

// The span refers to an array with static storage, so it stays valid after the call.
std::span<const Entry> PrintingSteps() { return kSteps; }

}  // namespace Zelto::PrintTexts
