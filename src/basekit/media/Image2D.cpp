/*
 * Recognises a picture by its first bytes, reads its size from the header, and on request decodes,
 * shrinks and encodes it again. Loading runs the matching reader from `kFormats` for the size
 * alone and keeps the stored bytes. A thumbnail runs the same reader again for the pixels, which
 * pass as a `Bitmap` through `Shrunk` to one of the two writers. Decoded pixels are not kept, so
 * each thumbnail decodes the picture afresh.
 */
#include "basekit/media/Image2D.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

// These need <cstdio> first.
#include <jpeglib.h>
#include <png.h>

#include "basekit/io/File.h"

namespace Zelto {
namespace {

using namespace std::string_view_literals;

constexpr size_t kChannels = 4;
constexpr size_t kAlpha = 3;
constexpr int kJPEGQuality = 85;

/// Rows of red, green, blue and alpha bytes.
struct Bitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    // The product is taken in 64 bits: in 32 bits, 65536 by 65536 would wrap to 0 and pass.
    bool IsTooLarge() const { return uint64_t{width} * height > Image2D::kMaxPixels; }
    // Needs the width and height set first. New pixels are all zero, thus transparent black, which
    // `Average` relies on.
    bool Allocate() {
        if (IsTooLarge()) return false;
        pixels.resize(size_t{width} * height * kChannels);
        return true;
    }
    // Does not check the range. In a bitmap 10 pixels wide, x = 1 and y = 2 give byte (2 * 10 + 1)
    // * 4 = 84.
    uint8_t* At(size_t x, size_t y) { return &pixels[(y * width + x) * kChannels]; }
};

enum class Depth { kSizeOnly, kPixels };

/// libjpeg reports a failure by a call that must not return. A picture cut short within its pixels is only a warning
/// to it, after which it fills the rest with grey, as a viewer shows such a picture.
struct JPEGErrors : jpeg_error_mgr {
    // `error_exit` gets back from the codec's `err` to this object, so `err` must point to a
    // `JPEGErrors`, and `setjmp` must have filled `escape` before libjpeg can fail.
    JPEGErrors() {
        jpeg_std_error(this);
        error_exit = [](j_common_ptr codec) { std::longjmp(static_cast<JPEGErrors*>(codec->err)->escape, 1); };
        output_message = [](j_common_ptr) {};
    }
    std::jmp_buf escape;
};

bool ReadPNG(BlobProxy bytes, Depth depth, Bitmap& bitmap) {
    png_image image{.version = PNG_IMAGE_VERSION};
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    // Set after the header is read, which fills in the file's own format; libpng then converts
    // whatever is stored to four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    bitmap.width = image.width;
    bitmap.height = image.height;
    const bool read = depth == Depth::kSizeOnly ||
                      (bitmap.Allocate() && png_image_finish_read(&image, nullptr, bitmap.pixels.data(), 0, nullptr));
    // Releases the reading state when only the size was wanted or the allocation was refused;
    // after a finished read there is nothing left to free.
    png_image_free(&image);
    return read;
}

bool ReadJPEGRows(jpeg_decompress_struct& codec, Bitmap& bitmap) {
    if (!bitmap.Allocate()) return false;
    // Takes effect only between reading the header and starting to decompress. The alpha bytes
    // come out as 255.
    codec.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&codec);
    // libjpeg advances `output_scanline` with each row it delivers, so it is both the loop's
    // counter and the row to fill.
    while (codec.output_scanline < bitmap.height) {
        JSAMPROW row = bitmap.At(0, codec.output_scanline);
        jpeg_read_scanlines(&codec, &row, 1);
    }
    return true;
}

bool ReadJPEG(BlobProxy bytes, Depth depth, Bitmap& bitmap) {
    JPEGErrors errors;
    jpeg_decompress_struct codec{.err = &errors};
    // A failure in any libjpeg call below returns here with 1. The jump runs no destructors; the
    // pixels belong to the caller's `bitmap`, which frees them as usual.
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&codec);
        return false;
    }
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, bytes.data(), bytes.size());
    jpeg_read_header(&codec, TRUE);
    bitmap.width = codec.image_width;
    bitmap.height = codec.image_height;
    const bool read = depth == Depth::kSizeOnly || ReadJPEGRows(codec, bitmap);
    jpeg_destroy_decompress(&codec);
    return read;
}

uint32_t LittleEndian(BlobProxy bytes, size_t start, size_t size) {
    uint32_t value = 0;
    // Goes from the last byte to the first: 0x40 0x01 gives 0x01, then 0x0140 = 320. Callers check
    // the length beforehand.
    for (size_t i = size; i-- > 0;) value = value << 8 | bytes[start + i];
    return value;
}

bool ReadGIF(BlobProxy bytes, Depth depth, Bitmap& bitmap) {
    constexpr size_t kWidthAt = 6, kHeightAt = 8, kHeaderSize = 13;
    if (bytes.size() < kHeaderSize) return false;
    bitmap.width = LittleEndian(bytes, kWidthAt, 2);
    bitmap.height = LittleEndian(bytes, kHeightAt, 2);
    return depth == Depth::kSizeOnly;
}

// Needs 14 + 40 = 54 bytes. The older 12-byte info header is refused, as it holds 16-bit sides at
// other places. The height is widened to 64 bits before `abs`, since the lowest 32-bit value has
// no positive counterpart.
bool ReadBMP(BlobProxy bytes, Depth depth, Bitmap& bitmap) {
    constexpr size_t kInfoSizeAt = 14, kWidthAt = 18, kHeightAt = 22, kMinInfoSize = 40, kMaxInfoSize = 124;
    if (bytes.size() < kInfoSizeAt + kMinInfoSize) return false;
    const uint32_t infoSize = LittleEndian(bytes, kInfoSizeAt, 4);
    bitmap.width = LittleEndian(bytes, kWidthAt, 4);
    // The height is negative when the rows run downwards.
    bitmap.height = std::abs(int64_t{static_cast<int32_t>(LittleEndian(bytes, kHeightAt, 4))});
    return depth == Depth::kSizeOnly && infoSize >= kMinInfoSize && infoSize <= kMaxInfoSize;
}

struct Format {
    QuadChar type;
    std::string_view signature;
    bool (*read)(BlobProxy, Depth, Bitmap&);
    bool decodes;
};

// No signature is the beginning of another, so the order does not matter. A type whose `decodes`
// is false has a reader that fails for `kPixels`.
constexpr Format kFormats[] = {
    {QuadChar::kType_PNG, "\x89PNG\r\n\x1A\n"sv, ReadPNG, true},
    {QuadChar::kType_JPEG, "\xFF\xD8\xFF"sv, ReadJPEG, true},
    {QuadChar::kType_GIFf, "GIF8"sv, ReadGIF, false},
    {QuadChar::kType_BMP, "BM"sv, ReadBMP, false},
};

const Format* FormatOf(BlobProxy bytes) {
    for (const Format& format : kFormats) {
        if (bytes.AsStringView().starts_with(format.signature)) return &format;
    }
    return nullptr;
}

/// Averages a block of pixels, weighting by alpha so that invisible colours do not bleed.
void Average(Bitmap& source, size_t left, size_t top, size_t right, size_t bottom, uint8_t* result) {
    // 32 bits would not do: 100,000,000 opaque white pixels add up to about 6.5e12 in each colour.
    uint64_t sums[kChannels] = {};
    for (size_t y = top; y < bottom; ++y) {
        for (size_t x = left; x < right; ++x) {
            const uint8_t* pixel = source.At(x, y);
            for (size_t channel = 0; channel < kAlpha; ++channel) sums[channel] += pixel[channel] * pixel[kAlpha];
            sums[kAlpha] += pixel[kAlpha];
        }
    }
    // A block without any visible pixel would divide by zero; its result stays transparent black.
    if (sums[kAlpha] == 0) return;
    // One opaque red pixel beside a transparent one gives red 65025 / 255 = 255 and alpha 255 / 2
    // = 127: the colour stays pure and only the alpha halves.
    for (size_t channel = 0; channel < kAlpha; ++channel) result[channel] = sums[channel] / sums[kAlpha];
    result[kAlpha] = sums[kAlpha] / ((right - left) * (bottom - top));
}

// Expects a factor above 0 and at most 1, so that every block holds at least one source pixel. Ten
// columns shrunk to three are averaged from 0 to 3, 3 to 6 and 6 to 10, without gap or overlap. A
// side never falls below 1.
Bitmap Shrunk(Bitmap& source, double factor) {
    const auto scaled = [factor](uint32_t size) {
        return static_cast<uint32_t>(std::max(1.0, std::round(size * factor)));
    };
    Bitmap result{scaled(source.width), scaled(source.height)};
    result.Allocate();
    for (size_t y = 0; y < result.height; ++y) {
        for (size_t x = 0; x < result.width; ++x) {
            Average(source, x * source.width / result.width, y * source.height / result.height,
                    (x + 1) * source.width / result.width, (y + 1) * source.height / result.height, result.At(x, y));
        }
    }
    return result;
}

bool WritePNG(Bitmap& bitmap, ByteBuffer& bytes) {
    png_image image{
        .version = PNG_IMAGE_VERSION, .width = bitmap.width, .height = bitmap.height, .format = PNG_FORMAT_RGBA};
    // The buffer starts at the largest size the PNG could take; `size` goes in as that capacity
    // and comes back as the bytes used.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    bytes.resize(size);
    const bool written = png_image_write_to_memory(&image, bytes.data(), &size, 0, bitmap.pixels.data(), 0, nullptr);
    bytes.resize(written ? size : 0);
    return written;
}

void FlattenOntoWhite(Bitmap& bitmap) {
    for (size_t start = 0; start < bitmap.pixels.size(); start += kChannels) {
        uint8_t* pixel = &bitmap.pixels[start];
        for (size_t channel = 0; channel < kAlpha; ++channel) {
            // A black channel with alpha 128 becomes 255 - 255 * 128 / 255 = 127, and with alpha 0
            // it becomes 255. The alpha stays, and the JPEG writer ignores it.
            pixel[channel] = 255 - (255 - pixel[channel]) * pixel[kAlpha] / 255;
        }
    }
}

bool WriteJPEG(Bitmap& bitmap, ByteBuffer& bytes) {
    FlattenOntoWhite(bitmap);
    JPEGErrors errors;
    jpeg_compress_struct codec{.err = &errors};
    unsigned char* output = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&codec);
        std::free(output);
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, &output, &size);
    codec.image_width = bitmap.width;
    codec.image_height = bitmap.height;
    codec.input_components = kChannels;
    codec.in_color_space = JCS_EXT_RGBX;
    // The defaults depend on the input colour space and reset the quality, so they come after the
    // one and before the other.
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, kJPEGQuality, TRUE);
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < bitmap.height) {
        JSAMPROW row = bitmap.At(0, codec.next_scanline);
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    const bool stored = bytes.Set(output, size).IsOK();
    std::free(output);
    return stored;
}

}  // namespace

std::unique_ptr<Image2D> Image2D::LoadImage(BlobProxy bytes) {
    const Format* format = FormatOf(bytes);
    Bitmap size;
    // Refusing an empty side here lets `CreateThumbnail` divide by both.
    if (!format || !format->read(bytes, Depth::kSizeOnly, size) || size.width == 0 || size.height == 0) return nullptr;
    std::unique_ptr<Image2D> image(new Image2D);
    image->mType = format->type;
    image->mBytes = ByteBuffer(bytes);
    image->mWidth = size.width;
    image->mHeight = size.height;
    return image;
}

std::unique_ptr<Image2D> Image2D::LoadImage(const UniversalPath& path) {
    std::string bytes;
    return File::ReadAll(path, bytes) ? nullptr : LoadImage(bytes);
}

Error Image2D::CreateThumbnail(CoordSize bounds, double scale, QuadChar type, ByteBuffer& thumbnail) const {
    // A picture of 4000 by 3000 in bounds of 200 by 200 at scale 2 gives 0.05 * 2 = 0.1, thus 400
    // by 300.
    const double fit = std::min(bounds.width.AsDouble() / mWidth, bounds.height.AsDouble() / mHeight) * scale;
    // Written as a negation so that a factor that is not a number is refused too.
    if (!(fit > 0) || (type != QuadChar::kType_PNG && type != QuadChar::kType_JPEG)) return Error::kCommandInvalid;
    // Cannot be null: loading succeeded only with a known signature, and the bytes do not change
    // afterwards.
    const Format& format = *FormatOf(mBytes);
    if (!format.decodes) return Error::kNotSupported;
    Bitmap source;
    if (!format.read(mBytes, Depth::kPixels, source)) {
        // The readers fill in the size before they allocate, so it can still tell the two failures
        // apart.
        return source.IsTooLarge() ? Error::kPictureTooLarge : Error::kPictureDamaged;
    }
    Bitmap result = Shrunk(source, std::min(fit, 1.0));
    const bool written = type == QuadChar::kType_PNG ? WritePNG(result, thumbnail) : WriteJPEG(result, thumbnail);
    return written ? Error::kNone : Error::kOutOfMemory;
}

}  // namespace Zelto
