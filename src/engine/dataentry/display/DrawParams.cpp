/*
 * Derives drawing flags from the state of a window and makes up the sample values that stand in
 * for field data. The constructor turns the user mode into flags, then adds those for transactions
 * and data access. GetSampleData() later reads the flags to choose among the samples.
 */
#include "engine/dataentry/display/DrawParams.h"

#include <cstdlib>

#include "datacore/calc/DBData.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/resource/DBResource.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "strings/display.h"

namespace Zelto {
namespace {

constexpr int kSampleCount = 4;

constexpr struct {
    int month, day, year, hour, minute, second;
} kSampleMoments[kSampleCount] = {
    {12, 25, 2024, 23, 9, 3},
    {1, 28, 2025, 18, 4, 9},
    {4, 17, 2026, 13, 2, 9},
    {9, 28, 2027, 14, 8, 5},
};

uint32_t GetModeFlags(const TFWindowModel& window) {
    uint32_t samples = 0;
    // Find mode is the one case below that drops this flag.
    if (window.HasVolatileFlag(WindowVolatileFlag::kAlwaysSampleData)) samples = DrawParams::kAlwaysSamples;
    switch (window.GetUserMode()) {
        case UserMode::kBrowse: return samples;
        case UserMode::kFind: return DrawParams::kFindMode;
        case UserMode::kLayout:
            // Sample data replaces the field names, so the two layout flags are not set along with
            // it.
            if (window.HasFlag(WindowFlag::kSampleData)) return samples | DrawParams::kLayoutSamples;
            return samples | DrawParams::kLayoutMode | DrawParams::kFieldNames;
        case UserMode::kPreview:
        case UserMode::kPrinting: return samples | DrawParams::kPrinting;
    }
    return 0;
}

// A missing window does not count as idle.
bool IsIdle(const TFWindowModel* window) { return window && !window->GetTransaction().IsOpen(); }

}  // namespace

DrawParams::DrawParams(const TFWindowModel& window) : mFlags(GetModeFlags(window)) {
    // The window and the first window of its session must both be without an open transaction.
    if (IsIdle(&window) && IsIdle(window.GetSession().GetWindowByIndex(0))) Add(kNoTransaction);
    if (window.GetLayout().GetLayoutDataAccess() == DBAccessLevel::kNone) Add(kNoDataAccess);
}

Error DrawParams::GetSampleData(const TFFileUser&, DBDataType type, int32_t index, DBData& data, bool longText,
                                bool fixedText) const {
    // The remainder is taken before the absolute value, which keeps any index within 0 to 3: -7
    // gives -3, then 3. A single sample stays at offset 0.
    const int offset = Has(kSingleSample) ? 0 : std::abs(index % kSampleCount);
    if (type == DBDataType::kText || type == DBDataType::kNumber) {
        ResourceId first = longText ? StringId::kSampleLongText1 : StringId::kSampleText1;
        if (type == DBDataType::kNumber) {
            first = Has(kNumberSamples) ? StringId::kSampleOtherNumber1 : StringId::kSampleNumber1;
        }
        if (Has(kSingleSample)) first = StringId::kSampleSingle;
        // Fixed text outranks every other choice. Otherwise the offset is added to the first
        // identifier, so the four strings of a group must have consecutive identifiers.
        data.SetAsText(Localized(fixedText ? StringId::kSampleFixed : first + offset), Locale(LocaleType::kEnglish),
                       type);
    } else if (type == DBDataType::kDate || type == DBDataType::kTime || type == DBDataType::kTimeStamp) {
        // Index 6 gives offset 2, hence 17 April 2026 at 13:02:09.
        const auto& sample = kSampleMoments[offset];
        DateTime moment;
        moment.SetDate(sample.month, sample.day, sample.year);
        moment.SetTime(sample.hour, sample.minute, sample.second);
        data.SetDateTime(moment, type);
    }
    return {};
}

}  // namespace Zelto
