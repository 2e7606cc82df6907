/*
 * Fills the PDF options from a script step or a stream, and turns the restrictions into permission
 * bits. ForEachNumber is the one place that pairs each plain option with its slot, so LoadFromStep
 * and WriteDefaults agree on where it is kept. The calculated options go through the solver that
 * the caller passes in; for the running step it is backed by the runtime.
 */
#include "engine/script/options/PDFSettings.h"

#include "basekit/stream/ReadFields.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"

namespace Zelto {
namespace {

/// Calls `visit` with each option that a step keeps as a number, and its slot.
template <class Settings, class Visitor>
void ForEachNumber(Settings& settings, Visitor visit) {
    // Settings is deduced as const for WriteDefaults, which only reads the options, and as
    // non-const for LoadFromStep, whose visitor fills them by reference.
    visit(settings.writerOption, PDFSettings::kWriterOptionSlot);
    visit(settings.allPages, PDFSettings::kAllPagesSlot);
    visit(settings.requireOpenPassword, PDFSettings::kRequireOpenPasswordSlot);
    visit(settings.requirePermissionsPassword, PDFSettings::kRequirePermissionsPasswordSlot);
    visit(settings.printing, PDFSettings::kPrintingSlot);
    visit(settings.editing, PDFSettings::kEditingSlot);
    visit(settings.enableCopying, PDFSettings::kEnableCopyingSlot);
    visit(settings.allowScreenReader, PDFSettings::kAllowScreenReaderSlot);
    visit(settings.initialView, PDFSettings::kInitialViewSlot);
    visit(settings.pageLayout, PDFSettings::kPageLayoutSlot);
    visit(settings.magnification, PDFSettings::kMagnificationSlot);
}

unistring SolveText(const PDFSettings::Solver& solve, int16_t slot) {
    const DBData::Temp value = DBData::GetTempDBData();
    return solve(slot, *value) ? unistring() : value->GetAsUnistring();
}

int32_t SolveNumber(const PDFSettings::Solver& solve, int16_t slot) {
    const DBData::Temp value = DBData::GetTempDBData();
    return solve(slot, *value) ? 0 : value->GetAsNumber().AsLong();
}

}  // namespace

bool PDFSettings::LoadFromStep(const ScriptStep& step, const DBCatalogItemList* list, const Solver& solve) {
    if (step.Id() != StepId::kSaveRecordsAsPDF && step.Id() != StepId::kCreatePDFFile) return false;

    autoOpen = step.Has(StepFlag::kAutoOpen);
    // Without a path these two options keep the values they had; they are not reset to false.
    if (step.Has(StepFlag::kPath)) {
        createEmail = step.Has(StepFlag::kCreateEmail);
        appendToExisting = step.Has(StepFlag::SaveRecordsAsPDF::kAppendToExisting);
    }
    // The flags are taken by now, so this counts as success, and the remaining options keep their
    // present values.
    if (!step.Has(StepFlag::kRestore) || !list || !step.HasAnyProperty(*list)) return true;

    ForEachNumber(*this, [&](auto& option, int16_t slot) { step.GetNumericData(*list, option, slot); });
    title = SolveText(solve, kTitleSlot);
    subject = SolveText(solve, kSubjectSlot);
    author = SolveText(solve, kAuthorSlot);
    keywords = SolveText(solve, kKeywordsSlot);
    numberPagesFrom = SolveNumber(solve, kNumberPagesFromSlot);
    firstPage = SolveNumber(solve, kFirstPageSlot);
    lastPage = SolveNumber(solve, kLastPageSlot);
    openPassword = SolveText(solve, kOpenPasswordSlot);
    permissionsPassword = SolveText(solve, kPermissionsPasswordSlot);
    // Must follow the solving. A password that is not empty turns its requirement on even when the
    // stored number says no, but an empty one does not turn a stored requirement off.
    requireOpenPassword |= !openPassword.empty();
    requirePermissionsPassword |= !permissionsPassword.empty();
    records = step.GetDocPrintType();
    return true;
}

bool PDFSettings::LoadFromCurrentScriptStep(ScriptRuntimeBase& runtime) {
    return LoadFromStep(runtime.GetCurrentStep(), runtime.GetCurrentListPtr(),
                        [&runtime](int16_t slot, DBData& result) { return runtime.SolveCalculation(result, slot); });
}

void PDFSettings::WriteDefaults(ScriptStep& step, DBCatalogItemList& list) {
    const PDFSettings defaults;
    ForEachNumber(defaults, [&](auto option, int16_t slot) { step.SetNumericData(list, option, slot); });
    // The page numbers are calculations, which ForEachNumber does not cover, so each gets the
    // formula 1. A constant refers to no table, hence KUnknown as context.
    for (int16_t slot : {kNumberPagesFromSlot, kFirstPageSlot, kLastPageSlot}) {
        step.SetCalculation(list, KUnknown, Text(u"1"), DBDataType::kNumber, slot);
    }
}

bool PDFSettings::Read(SwapIStream& in) {
    // The arguments stand in stream order, which is not the order of declaration: appendToExisting
    // comes last. Moving one would put stored values into the wrong members.
    return ReadFields(in, autoOpen, createEmail, title, subject, author, keywords, writerOption, requireOpenPassword,
                      openPassword, requirePermissionsPassword, permissionsPassword, printing, editing, enableCopying,
                      allowScreenReader, initialView, pageLayout, magnification, appendToExisting);
}

uint32_t PDFSettings::GetPermissionFlagSet() const {
    // Either password is enough to make the restrictions below count.
    if (!requireOpenPassword && !requirePermissionsPassword) return kMayDoAnything;

    // With the default options and a password, printing gives 0x03, editing 0x0C | 0x80 | 0x40 =
    // 0xCC, copying 0x10 and the screen reader 0x20, together 0xFF, the same as kMayDoAnything.
    uint32_t flags = 0;
    if (printing == kLowResolution) flags |= kMayPrint;
    if (printing == kHighResolution) flags |= kMayPrint | kMayPrintInHighResolution;
    if (editing == kAssemblePages || editing == kAnyButExtracting) flags |= kMayAssemblePages;
    if (editing == kFillForms || editing == kAnyButExtracting) flags |= kMayFillForms;
    if (editing == kComment || editing == kAnyButExtracting) flags |= kMayComment;
    if (enableCopying) flags |= kMayCopy;
    if (allowScreenReader) flags |= kMayUseScreenReader;
    return flags;
}

}  // namespace Zelto
