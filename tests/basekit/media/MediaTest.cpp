#include <gmock/gmock.h>
#include <png.h>
#include <zlib.h>

#include <tuple>

#include "basekit/core/ErrorDetail.h"
#include "basekit/media/Image2D.h"
#include "basekit/media/PDFFileAttributes.h"
#include "basekit/media/PDFFileMerger.h"
#include "support/basekit/SamplePDF.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;

/// 8 by 4 pixels: the left half opaque red, the right half invisible green.
ByteBuffer HalfRedPicture() {
    std::string pixels;
    for (int i = 0; i < 32; ++i) pixels += i % 8 < 4 ? "\xFF\0\0\xFF"s : "\0\xFF\0\0"s;
    png_image image{.version = PNG_IMAGE_VERSION, .width = 8, .height = 4, .format = PNG_FORMAT_RGBA};
    std::string bytes(1000, '\0');
    png_alloc_size_t size = bytes.size();
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    return ByteBuffer(bytes.data(), size);
}

/// `side` by `side` pixels of noise, which no encoder makes small.
ByteBuffer NoisePicture(uint32_t side) {
    std::string pixels(size_t{side} * side * 4, '\0');
    uint32_t state = 1;
    for (char& byte : pixels) byte = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
    png_image image{.version = PNG_IMAGE_VERSION, .width = side, .height = side, .format = PNG_FORMAT_RGBA};
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    return ByteBuffer(bytes.data(), size);
}

std::vector<uint8_t> OnePixelOf(const Image2D& picture) {
    ByteBuffer bytes;
    EXPECT_FALSE(picture.CreateThumbnail({1, 1}, 1, QuadChar::kType_PNG, bytes));
    png_image image{.version = PNG_IMAGE_VERSION};
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    return pixels;
}

TEST(Image2DTest, ShrinksInProportionAndKeepsTheVisibleColours) {
    const auto picture = Image2D::LoadImage(HalfRedPicture());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetDimensions(), (CoordSize{8, 4}));
    EXPECT_THAT(OnePixelOf(*picture), ElementsAre(255, 0, 0, 127));

    ByteBuffer jpeg;
    ASSERT_FALSE(picture->CreateThumbnail({2, 2}, 2, QuadChar::kType_JPEG, jpeg));
    const auto preview = Image2D::LoadImage(jpeg);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->GetType(), QuadChar::kType_JPEG);
    EXPECT_EQ(preview->GetDimensions(), (CoordSize{4, 2}));
    EXPECT_NEAR(OnePixelOf(*preview)[1], 127, 25);
}

TEST(Image2DTest, RefusesWhatIsNoPictureAndTellsWhyAPictureDoesNotDecode) {
    for (const std::string& bytes : {""s, "BMW"s, "\xFF\xD8\xFFjunk"s, HalfRedPicture().AsString().substr(0, 20)}) {
        EXPECT_FALSE(Image2D::LoadImage(bytes));
    }
    const auto cut = Image2D::LoadImage(HalfRedPicture().AsString().substr(0, HalfRedPicture().size() - 25));
    ByteBuffer thumbnail;
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->CreateThumbnail({4, 4}, 1, QuadChar::kType_PNG, thumbnail), Error::kPictureDamaged);

    // The header of the picture above, with its checksum, says 60,000 by 60,000 pixels.
    std::string huge = HalfRedPicture().AsString();
    constexpr size_t kHeaderKind = 12, kHeaderEnd = 29;
    huge.replace(16, 8, "\0\0\xEA\x60\0\0\xEA\x60"s);
    const uLong checksum =
        crc32(0, reinterpret_cast<const Bytef*>(huge.data() + kHeaderKind), kHeaderEnd - kHeaderKind);
    for (int i = 0; i < 4; ++i) huge[kHeaderEnd + i] = static_cast<char>(checksum >> (24 - 8 * i));
    const auto large = Image2D::LoadImage(huge);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->GetDimensions(), (CoordSize{60000, 60000}));
    EXPECT_EQ(large->CreateThumbnail({4, 4}, 1, QuadChar::kType_PNG, thumbnail), Error::kPictureTooLarge);

    // A JPEG cut within its pixels shows what it has, and the decoder fills the rest with grey: it makes a preview.
    ByteBuffer jpeg;
    ASSERT_FALSE(Image2D::LoadImage(NoisePicture(64))->CreateThumbnail({64, 64}, 1, QuadChar::kType_JPEG, jpeg));
    const auto cutJPEG = Image2D::LoadImage(jpeg.AsString().substr(0, jpeg.size() / 2));
    ASSERT_TRUE(cutJPEG);
    ASSERT_FALSE(cutJPEG->CreateThumbnail({64, 64}, 1, QuadChar::kType_PNG, thumbnail));
    png_image preview{.version = PNG_IMAGE_VERSION};
    ASSERT_TRUE(png_image_begin_read_from_memory(&preview, thumbnail.data(), thumbnail.size()));
    preview.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(preview));
    ASSERT_TRUE(png_image_finish_read(&preview, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(preview.width, 64U);
    EXPECT_EQ(preview.height, 64U);
    // Its last row is the decoder's grey, where the picture's own was noise.
    EXPECT_THAT(std::vector<uint8_t>(pixels.end() - 64 * 3, pixels.end()),
                testing::Each(testing::AllOf(testing::Ge(124), testing::Le(132))));

    // A sound picture of a type that is only measured is no damaged one.
    std::string bitmap = "BM" + std::string(12, '\0') + "\x28" + std::string(39, '\0');
    bitmap[18] = bitmap[22] = 2;
    const auto measured = Image2D::LoadImage(bitmap);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->CreateThumbnail({4, 4}, 1, QuadChar::kType_PNG, thumbnail), Error::kNotSupported);
}

ByteBuffer OnePage(const std::string& word) { return ByteBuffer::Adopt(Test::OnePagePDF(word)); }

TEST(PDFFileMergerTest, JoinsPagesInOrderAndGuardsThemWithPasswords) {
    PDFFileMerger merger;
    ASSERT_FALSE(merger.CreateDocument());
    ASSERT_FALSE(merger.AppendDocument(OnePage("first"), {}));
    EXPECT_EQ(merger.AppendDocument(ByteBuffer("no PDF"), {}), Error::kFileNotOpen);
    ASSERT_FALSE(merger.AppendDocument(OnePage("second"), {}));
    ASSERT_FALSE(merger.EndDocument(std::make_shared<PDFFileAttributes>(PDFFileAttributes{
        .title = u"Ledger", .openPassword = u"open", .permissionsPassword = u"owner", .editing = {}})));

    const Zelto::Test::TempFolder folder;
    const UniversalPath path = UniversalPath::FromPosixPath(folder / "a.pdf");
    Zelto::Test::WriteFile(folder / "a.pdf", merger.GetByteBuffer().AsStringView());
    PDFFileMerger reopened;
    EXPECT_EQ(reopened.ModifyDocument(path, u"wrong"), Error::kPasswordInvalid);
    EXPECT_EQ(reopened.ModifyDocument(path, u"open"), Error::kNoPrivilege);
    ASSERT_FALSE(reopened.ModifyDocument(path, u"owner"));
    EXPECT_EQ(reopened.GetFilePath(), path);
    ASSERT_FALSE(reopened.AppendDocument(OnePage("third"), {}));
    ASSERT_FALSE(reopened.EndDocument(nullptr));
    Zelto::Test::WriteFile(folder / "a.pdf", reopened.GetByteBuffer().AsStringView());

    EXPECT_EQ(PDFFileMerger().ModifyDocument(path, {}), Error::kPasswordInvalid);
    const auto plain =
        Zelto::Test::RunProgram({"qpdf", "--password=open", "--decrypt", "--qdf", folder / "a.pdf", "-"});
    std::string text = plain.output;
    std::erase_if(text, [](char c) { return c < ' '; });
    EXPECT_THAT(text, testing::ContainsRegex("first.*second.*third"));
    EXPECT_THAT(text, HasSubstr("/Title (Ledger)"));
}

int64_t Bound(const Error& error) {
    const auto* detail = error.GetExtendedError<PDFBoundDetail>();
    return detail ? detail->GetDetail() : -1;
}

ByteBuffer Bytes(const std::string& pdf) { return ByteBuffer(pdf.data(), pdf.size()); }

TEST(PDFFileMergerTest, RefusesWhatCouldNotFitInTheDocumentBeforeItIsWalked) {
    using enum PDFFileMerger::Bound;
    using namespace Zelto::Test;
    const int deepest = static_cast<int>(PDFFileMerger::GetLimit(kPageTreeDepth, 0));
    constexpr size_t kKilobytes = 1000;
    // The first of each is read; the others are refused, the deepest of them far past the depth that the library's
    // walk of the pages could take. A page is listed in 4 bytes at the least, once more in 64, and an object declared
    // in 2; the pages and the objects of the last ones lie packed in a few hundred bytes, their filler aside.
    const std::pair<std::string, int64_t> cases[] = {
        {PageChainPDF(deepest - 1), -1},
        {PageChainPDF(deepest), static_cast<int64_t>(kPageTreeDepth)},
        {PageChainPDF(20000), static_cast<int64_t>(kPageTreeDepth)},
        {RepeatedPagePDF(2), -1},
        {RepeatedPagePDF(1000), static_cast<int64_t>(kRepeatedPages)},
        {PackedPagesPDF(0, 1000, 70 * kKilobytes), -1},
        {PackedPagesPDF(0, 1000), static_cast<int64_t>(kPages)},
        {ManyObjectsPDF(1000, false, 0, 2 * kKilobytes), -1},
        {ManyObjectsPDF(1000), static_cast<int64_t>(kObjects)},
        // Free objects too, which the library keeps apart from the others.
        {ManyObjectsPDF(1000, true, 0, 2 * kKilobytes), -1},
        {ManyObjectsPDF(1000, true), static_cast<int64_t>(kObjects)},
        // More than a million objects, in a document large enough to hold them.
        {ManyObjectsPDF(1'000'002, true, 0, 2'000 * kKilobytes + 100), -1},
    };
    for (const auto& [pdf, bound] : cases) {
        PDFFileMerger merger;
        ASSERT_FALSE(merger.CreateDocument());
        const Error appended = merger.AppendDocument(Bytes(pdf), {});
        EXPECT_EQ(Bound(appended), bound) << &pdf - &cases[0].first;
        EXPECT_EQ(appended.GetCode(), bound < 0 ? Error::kNone : Error::kPDFTooComplex);
        EXPECT_EQ(PDFFileMerger().ModifyDocument(Bytes(pdf), {}), appended.GetCode());
        const auto* detail = appended.GetExtendedError<PDFBoundDetail>();
        if (detail && bound == static_cast<int64_t>(kRepeatedPages)) {
            // One page listed a thousand times: 999 listings again, each costing 16 of the pages that 4 bytes hold,
            // beside the one page listed once.
            EXPECT_EQ(detail->GetCount(), 999);
            EXPECT_EQ(detail->GetLimit(), static_cast<int64_t>((pdf.size() / 4 - 1) / 16));
        } else if (detail && bound != 0) {
            EXPECT_EQ(detail->GetBytes(), pdf.size());
            EXPECT_EQ(detail->GetLimit(),
                      static_cast<int64_t>(pdf.size() / (bound == static_cast<int64_t>(kPages) ? 4 : 2)));
        }
    }
    // A table that inflates to far more than its rows is damaged, where the library would hold all of it.
    EXPECT_EQ(PDFFileMerger().ModifyDocument(Bytes(ManyObjectsPDF(5, false, size_t{64} << 20)), {}),
              Error::kFileNotOpen);
    EXPECT_FALSE(PDFFileMerger().ModifyDocument(Bytes(ManyObjectsPDF(5, false, 1000)), {}));
    // A document of many updates, whose tables are each looked for from where they begin.
    EXPECT_FALSE(PDFFileMerger().ModifyDocument(Bytes(UpdatedPDF(2000)), {}));
    // Object streams that inflate to more than 32 times the document, and 1 MiB, are damaged, where the library would
    // inflate them whole to read the pages; within that they are read, past 64 MiB too.
    for (const auto& [blanks, filler, code] : {std::tuple{size_t{1000}, size_t{0}, Error::kNone},
                                               {size_t{2} << 20, size_t{0}, Error::kFileNotOpen},
                                               {size_t{65} << 20, size_t{2500} * kKilobytes, Error::kNone},
                                               {size_t{65} << 20, size_t{2000} * kKilobytes, Error::kFileNotOpen}}) {
        EXPECT_EQ(PDFFileMerger().ModifyDocument(Bytes(PackedPagesPDF(blanks, 1, filler)), {}), code) << blanks;
    }
}

}  // namespace
}  // namespace Zelto
