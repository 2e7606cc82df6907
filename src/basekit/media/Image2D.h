#pragma once

#include <cstdint>
#include <memory>

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/QuadChar.h"
#include "basekit/geometry/CoordSize.h"

namespace Zelto {

class UniversalPath;

/// A picture in its stored form. PNG, JPEG, GIF and BMP pictures give their size; the first two also give thumbnails.
/// Immutable, so it may be shared between threads.
class Image2D {
public:
    /// Null when the bytes do not begin like a picture of a known type. The pixels are decoded only for a thumbnail.
    static std::unique_ptr<Image2D> LoadImage(BlobProxy bytes);
    static std::unique_ptr<Image2D> LoadImage(const UniversalPath& path);

    QuadChar GetType() const { return mType; }
    const ByteBuffer& GetBytes() const { return mBytes; }
    /// In pixels.
    CoordSize GetDimensions() const { return {mWidth, mHeight}; }

    /// The most pixels that a picture may have to be decoded.
    static constexpr uint64_t kMaxPixels = 100'000'000;

    /// Encodes the picture as `type` (PNG or JPEG), shrunk in proportion to fit `bounds` times `scale`. It is never
    /// enlarged. Fails with `kPictureDamaged` for pixels that do not decode, `kPictureTooLarge` for a picture of more
    /// than `kMaxPixels`, and `kNotSupported` for a type without a decoder.
    Error CreateThumbnail(CoordSize bounds, double scale, QuadChar type, ByteBuffer& thumbnail) const;

private:
    Image2D() = default;

    QuadChar mType;
    ByteBuffer mBytes;
    double mWidth = 0;
    double mHeight = 0;
};

}  // namespace Zelto
