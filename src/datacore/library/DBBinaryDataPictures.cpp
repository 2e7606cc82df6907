// Measuring and scaling the picture that binary data holds.

#include "basekit/media/Image2D.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/library/DBBinaryData.h"

namespace Zelto {
namespace {

constexpr CoordSize kDefaultDPI{Coord::kPointsPerInch, Coord::kPointsPerInch};
constexpr double kCentimetresPerInch = 2.54;

// Rounding absorbs the loss of metric units: 11811 dots per metre times 0.0254 is 299.9994, which
// becomes 300. A density of 0 by 0 falls back to 72.
CoordSize Density(double x, double y, double unitsPerInch) {
    const CoordSize density{Coord(x * unitsPerInch).Rounded(), Coord(y * unitsPerInch).Rounded()};
    return density.IsEmpty() ? kDefaultDPI : density;
}

CoordSize ReadPNGDensity(SwapIStream& in) {
    constexpr size_t kSignatureSize = 8;
    constexpr uint8_t kPerMetre = 1;
    // After the signature a PNG is a row of chunks: a length, a type, the data and a checksum,
    // with four bytes for each but the data.
    in.Skip(kSignatureSize);
    while (!in.AtEnd()) {
        const auto size = in.Read<uint32_t>();
        if (in.Read<QuadChar>() == QuadChar("pHYs")) {
            const auto x = in.Read<uint32_t>();
            const auto y = in.Read<uint32_t>();
            // The unit follows both numbers. With any other unit they give only the shape of a
            // pixel, not its size, so the default holds.
            return in.Read<uint8_t>() == kPerMetre ? Density(x, y, kCentimetresPerInch / 100) : kDefaultDPI;
        }
        // The length counts the data alone, so the checksum is added: after the type of a 13-byte
        // `IHDR` chunk, 17 bytes are skipped.
        in.Skip(size + sizeof(uint32_t));
    }
    return kDefaultDPI;
}

CoordSize ReadJPEGDensity(SwapIStream& in) {
    constexpr size_t kIdentifierOffset = 6;
    constexpr size_t kUnitOffset = 13;
    constexpr uint8_t kPerInch = 1;
    constexpr uint8_t kPerCentimetre = 2;
    // The start marker, the segment marker and the segment length take two bytes each, which puts
    // the identifier at 6. Its five bytes and a two-byte version put the unit at 13.
    in.Seek(kIdentifierOffset);
    // Only a JFIF segment at the very start is looked at; a JPEG that opens with another segment
    // counts as 72.
    if (in.Read<QuadChar>() != QuadChar("JFIF")) return kDefaultDPI;
    in.Seek(kUnitOffset);
    const auto unit = in.Read<uint8_t>();
    const auto x = in.Read<uint16_t>();
    const auto y = in.Read<uint16_t>();
    if (unit != kPerInch && unit != kPerCentimetre) return kDefaultDPI;
    // 118 dots per centimetre times 2.54 is 299.72, which is stored as 300.
    return Density(x, y, unit == kPerInch ? 1 : kCentimetresPerInch);
}

CoordSize ReadDensity(const Image2D& image) {
    SwapIStream in{BlobProxy(image.GetBytes())};
    if (image.GetType() == QuadChar::kType_PNG) return ReadPNGDensity(in);
    return image.GetType() == QuadChar::kType_JPEG ? ReadJPEGDensity(in) : kDefaultDPI;
}

// The counterpart of `GetSize`: both use the stream form of CoordSize, so a change to one must be
// made to the other. Existing streams hold that form too.
Error PutSize(DBBinaryData& data, QuadChar type, CoordSize size) {
    SwapOStream out;
    out << size;
    return data.InsertStream(type, out.GetBytes());
}

CoordSize GetSize(const DBBinaryData& data, QuadChar type) { return SwapIStream(data.GetData(type)).Read<CoordSize>(); }

/// The master picture or, when that cannot be read, the first stand-in that can.
std::unique_ptr<Image2D> LoadPicture(const DBBinaryData& data) {
    auto image = Image2D::LoadImage(data.GetData(QuadChar::kType_MAIN));
    // Tried only when the master did not load. The type test keeps the name and size streams away
    // from the decoder.
    for (int i = 0; !image && i < data.GetCount(); ++i) {
        if (data.GetType(i).IsImageType()) image = Image2D::LoadImage(data.GetData(i));
    }
    return image;
}

}  // namespace

Error DBBinaryData::GenerateDimensions() {
    const auto image = LoadPicture(*this);
    if (!image) return Error::kWrongFileType;
    // A density of 72 is not stored, since `GetDPI` gives the same answer when the stream is
    // missing.
    if (const CoordSize density = ReadDensity(*image); density != kDefaultDPI) {
        if (Error error = PutSize(*this, QuadChar::kType_DPI, density)) return error;
    }
    return GenerateDimensions(image->GetDimensions());
}

// The size is stored in pixels; `GetImageDimensions` turns it into points when it is asked.
Error DBBinaryData::GenerateDimensions(CoordSize pixels) { return PutSize(*this, QuadChar::kType_SIZE, pixels); }

CoordSize DBBinaryData::GetImageDimensions() const {
    CoordSize pixels = GetSize(*this, QuadChar::kType_SIZE);
    // The picture is decoded only when no usable size is stored.
    if (pixels.IsEmpty()) {
        const auto image = LoadPicture(*this);
        if (!image) return {};
        pixels = image->GetDimensions();
    }
    const CoordSize density = GetDPI();
    // 1200 pixels at 300 dots per inch make 1200 * 72 / 300 = 288 points. The divisions count on
    // `GetDPI` giving 72 in place of an empty density.
    return {pixels.width * Coord::kPointsPerInch / density.width,
            pixels.height * Coord::kPointsPerInch / density.height};
}

CoordSize DBBinaryData::GetDPI() const {
    const CoordSize density = GetSize(*this, QuadChar::kType_DPI);
    return density.IsEmpty() ? kDefaultDPI : density;
}

Error DBBinaryData::GenerateFallbackImage() {
    if (HasStream(QuadChar::kType_JPEG)) return {};
    const auto image = LoadPicture(*this);
    if (!image) return Error::kWrongFileType;
    ByteBuffer bytes;
    if (Error error = image->CreateThumbnail(image->GetDimensions(), 1, QuadChar::kType_JPEG, bytes)) return error;
    // Fixes the present master type before the JPEG joins. Without a set type the master is
    // guessed from the streams, and the new JPEG could be taken for the content.
    SetMasterType(GetMasterType());
    return InsertStream(QuadChar::kType_JPEG, bytes);
}

Error DBBinaryData::GetExactThumbnailData(DBBinaryData& thumbnail, int width, int height) const {
    const auto image = LoadPicture(*this);
    if (!image) return Error::kWrongFileType;
    ByteBuffer bytes;
    if (Error error = image->CreateThumbnail({width, height}, 1, QuadChar::kType_PNG, bytes)) return error;
    // `thumbnail` is first touched here, so earlier failures leave it alone. The empty path means
    // that it gets no name stream, but its own size is measured.
    return thumbnail.LoadFromBytes({}, QuadChar::kType_PNG, bytes);
}

}  // namespace Zelto
