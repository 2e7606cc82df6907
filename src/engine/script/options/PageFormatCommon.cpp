/*
 * Stores the page setup as a common record of fixed size and works out the paper as the layout
 * sees it. Read and Write must keep the same fields in the same order.
 */
#include "engine/script/options/PageFormatCommon.h"

#include <utility>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "engine/script/options/TaggedData.h"

namespace Zelto {
namespace {

constexpr size_t kCommonRecordSize = 29;
constexpr Coord kDefaultMargin = 36;

}  // namespace

// The qualified name shows that no override of a derived class can run during construction.
PageFormatCommon::PageFormatCommon(SwapIStream& stream) { PageFormatCommon::Read(stream); }

bool PageFormatCommon::Read(SwapIStream& stream) {
    int32_t length = 0;
    // The size is checked before the first field is read, so a record cut short changes no value.
    const bool found = ScanForTag(stream, kCommonPrintDataTag, length) && stream.GetRemaining() >= kCommonRecordSize;
    if (found) {
        mOrientation = static_cast<PageOrientation>(stream.Read<uint8_t>());
        stream >> mScaling >> mPaperRect >> mPrintableSize;
        TakeModKey(stream);
    }
    SetIsModified(!found);
    return found;
}

void PageFormatCommon::Write(SwapOStream& stream) {
    stream << kCommonPrintDataTag << uint32_t{kCommonRecordSize};
    stream << static_cast<uint8_t>(mOrientation) << mScaling << mPaperRect << mPrintableSize;
    SetIsModified(false);
}

CoordRect PageFormatCommon::GetAdjustedPaperRect() const {
    // With a scaling of 2, the default paper of 612 by 792 at -36, -36 becomes 306 by 396 at -18,
    // -18.
    CoordRect rect(mPaperRect.left / mScaling, mPaperRect.top / mScaling, mPaperRect.width / mScaling,
                   mPaperRect.height / mScaling);
    // Needs the height from before the swap. With a printable width of 720, a height of 792 and a
    // top of -36, left becomes 720 - 792 + 36 = -36.
    if (mOrientation == kReverseLandscape) rect.left = mPrintableSize.width - rect.height - rect.top;
    if (mOrientation == kLandscape || mOrientation == kReverseLandscape) std::swap(rect.width, rect.height);
    return rect;
}

CoordSize PageFormatCommon::GetDefaultPrintableDimensions() const {
    const CoordRect paper = GetAdjustedPaperRect();
    return {paper.width - 2 * kDefaultMargin, paper.height - 2 * kDefaultMargin};
}

}  // namespace Zelto
