#pragma once

#include <cstdint>

#include "basekit/text/unistringSecure.h"

namespace Zelto {

/// What `PDFFileMerger` writes into a document besides its pages. Empty texts are left as the document has them.
struct PDFFileAttributes {
    enum class Printing : uint16_t { kNone = 0, kLowResolution = 1, kHighResolution = 2 };
    enum class Editing : uint16_t { kNone = 0, kPages = 1, kForms = 2, kComments = 3, kAllButExtracting = 4 };
    enum class InitialView : uint16_t { kPageOnly = 0, kBookmarks = 1, kPagesPanel = 2 };
    enum class PageLayout : uint16_t { kDefault = 0, kSingle = 1, kContinuous = 2, kFacing = 3, kContinuousFacing = 4 };
    enum class Magnification : uint16_t {
        kDefault = 0,
        kFitPage = 1,
        kFitWidth = 2,
        kFitVisible = 3,
        k25Percent = 4,
        k50Percent = 5,
        k75Percent = 6,
        k100Percent = 7,
        k125Percent = 8,
        k150Percent = 9,
        k200Percent = 10,
        k400Percent = 11,
        k800Percent = 12,
    };

    unistring title;
    unistring subject;
    unistring author;
    unistring keywords;

    /// With either password the document is encrypted (AES-256). The permissions count only with the second.
    unistringSecure openPassword;
    unistringSecure permissionsPassword;
    Printing printing = Printing::kHighResolution;
    Editing editing = Editing::kAllButExtracting;
    bool allowCopying = true;
    bool allowScreenReader = true;

    InitialView initialView = InitialView::kPageOnly;
    PageLayout pageLayout = PageLayout::kDefault;
    Magnification magnification = Magnification::kDefault;
};

}  // namespace Zelto
