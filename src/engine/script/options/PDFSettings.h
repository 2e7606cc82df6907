#pragma once

#include <cstdint>
#include <functional>

#include "basekit/text/unistring.h"
#include "engine/script/StepChoices.h"

namespace Zelto {

class DBCatalogItemList;
class DBData;
class Error;
class ScriptRuntimeBase;
class ScriptStep;
class SwapIStream;

/// The options of saving records as PDF, with every calculation evaluated.
struct PDFSettings {
    enum Printing : uint16_t { kNoPrinting, kLowResolution, kHighResolution };
    enum Editing : uint16_t { kNoEditing, kAssemblePages, kFillForms, kComment, kAnyButExtracting };
    enum InitialView : uint16_t { kPageOnly, kBookmarksAndPage, kPagesAndPage };
    enum PageLayout : uint16_t { kDefaultLayout, kSinglePage, kContinuous, kFacing, kContinuousFacing };
    enum Magnification : uint16_t {
        kDefaultMagnification,
        kFitPage,
        kFitWidth,
        kFitVisible,
        k25Percent,
        k50Percent,
        k75Percent,
        k100Percent,
        k125Percent,
        k150Percent,
        k200Percent,
        k400Percent,
        k800Percent,
    };

    /// What the PDF writer is told that readers may do.
    enum Permission : uint32_t {
        kMayPrint = 0x01,
        kMayPrintInHighResolution = 0x02,
        kMayAssemblePages = 0x0C,
        kMayCopy = 0x10,
        kMayUseScreenReader = 0x20,
        kMayComment = 0x40,
        kMayFillForms = 0x80,
        kMayDoAnything = 0xFF,
    };

    // Where a step keeps the options.
    enum CalculationSlot : int16_t {
        kTitleSlot,
        kSubjectSlot,
        kAuthorSlot,
        kKeywordsSlot,
        kNumberPagesFromSlot,
        kFirstPageSlot,
        kLastPageSlot,
        kOpenPasswordSlot,
        kPermissionsPasswordSlot,
    };
    enum NumberSlot : int16_t {
        kWriterOptionSlot,
        kAllPagesSlot,
        kRequireOpenPasswordSlot,
        kRequirePermissionsPasswordSlot,
        kPrintingSlot,
        kEditingSlot,
        kEnableCopyingSlot,
        kAllowScreenReaderSlot,
        kInitialViewSlot,
        kPageLayoutSlot,
        kMagnificationSlot,
    };

    /// Solves the step's calculation in a slot.
    using Solver = std::function<Error(int16_t slot, DBData& result)>;

    static constexpr size_t kMaxPasswordFieldSize = 32;

    /// Takes the options of a Save Records as PDF or Create PDF step; false, changing nothing, for any other. Without
    /// `list`, or when the step does not use its stored options, only its flags are taken. A calculation that fails
    /// gives an empty text or 0.
    bool LoadFromStep(const ScriptStep& step, const DBCatalogItemList* list, const Solver& solve);
    /// The same for the running step.
    bool LoadFromCurrentScriptStep(ScriptRuntimeBase& runtime);
    /// Gives a new step the default options.
    static void WriteDefaults(ScriptStep& step, DBCatalogItemList& list);

    /// The stored form, which has neither the records nor the pages. Tells whether the stream is still good.
    bool Read(SwapIStream& in);

    /// Permission bits; all of them unless a password is required.
    uint32_t GetPermissionFlagSet() const;

    bool autoOpen = false;
    bool createEmail = false;
    bool appendToExisting = false;
    uint16_t records = StepChoice::Records::kBeingBrowsed;

    unistring title;
    unistring subject;
    unistring author;
    unistring keywords;
    uint16_t writerOption = 2;  ///< Passed on to the host's PDF writer.

    bool allPages = true;
    int32_t numberPagesFrom = 1;
    int32_t firstPage = 1;
    int32_t lastPage = 999;

    bool requireOpenPassword = false;
    unistring openPassword;
    bool requirePermissionsPassword = false;
    unistring permissionsPassword;
    Printing printing = kHighResolution;
    Editing editing = kAnyButExtracting;
    bool enableCopying = true;
    bool allowScreenReader = true;

    InitialView initialView = kPagesAndPage;
    PageLayout pageLayout = kSinglePage;
    Magnification magnification = k100Percent;
};

}  // namespace Zelto
