#pragma once

#include <cstdint>

#include "basekit/geometry/CoordRect.h"
#include "engine/script/options/CommonPrintData.h"

namespace Zelto {

/// The page setup that all platforms share, in points. The paper rectangle is relative to the top left corner of the
/// printable area. The host derives from it to add its own settings.
class PageFormatCommon : public CommonPrintData {
public:
    enum PageOrientation : int32_t { kPortrait, kReversePortrait, kLandscape, kReverseLandscape };

    PageFormatCommon() = default;
    explicit PageFormatCommon(SwapIStream& stream);

    bool Read(SwapIStream& stream) override;
    void Write(SwapOStream& stream) override;
    /// For the host to override.
    virtual void ExtractCommonFormat() {}

    PageOrientation GetPageOrientation() const { return mOrientation; }
    /// 1 is the actual size.
    Coord GetScaling() const { return mScaling; }
    const CoordRect& GetUnadjustedPaperRect() const { return mPaperRect; }
    /// The paper as the layout sees it: divided by the scaling and turned by the orientation.
    CoordRect GetAdjustedPaperRect() const;
    CoordSize GetPrintableDimensions() const { return mPrintableSize; }
    Coord GetPrintableWidth() const { return mPrintableSize.width; }
    Coord GetPrintableHeight() const { return mPrintableSize.height; }

    void SetPageOrientation(PageOrientation orientation) { Change(mOrientation, orientation); }
    void SetScaling(Coord scaling) { Change(mScaling, scaling); }
    void SetUnadjustedPaperRect(const CoordRect& rect) { Change(mPaperRect, rect); }
    void SetPrintableDimensions(CoordSize size) { Change(mPrintableSize, size); }

    static constexpr CoordRect GetDefaultUnadjustedPaperRect() { return {-36, -36, 612, 792}; }
    /// The adjusted paper less the default margins.
    CoordSize GetDefaultPrintableDimensions() const;

private:
    PageOrientation mOrientation = kPortrait;
    Coord mScaling = 1;
    CoordRect mPaperRect = GetDefaultUnadjustedPaperRect();
    CoordSize mPrintableSize{540, 720};
};

}  // namespace Zelto
