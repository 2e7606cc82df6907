/*
 * Binary data is embedded in an XML tree, read back with `ExtractLibraryKeyOrBinaryData`, and
 * compared with what went in. The extraction answers in one of two ways: with the key of a picture
 * that the file's library holds, or with KNull while the streams go into the `DBBinaryData` handed
 * to it. The tests work on the fixture's `tree` and `root`, and a test that replaces the tree must
 * take its parent element from the new one.
 */
#include "basekit/core/ByteBuffer.h"
#include "basekit/core/QuadChar.h"
#include "datacore/library/DBBinaryData.h"
#include "engine/xml/transfer/TransferFixture.h"

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;

struct BinaryDataTransferTest : TransferFixture {
    // Two streams come back: `size` bytes of `fill` as the picture, and a file name whose length
    // doesn't depend on `size`.
    static DBBinaryData Picture(size_t size, char fill = 'p') {
        DBBinaryData data;
        const std::string bytes(size, fill);
        Must(data.InsertStream(QuadChar::kType_PNG, BlobProxy(bytes.data(), bytes.size())));
        const std::string name = "file:photo.png";
        Must(data.InsertStream(QuadChar::kType_FNAM, BlobProxy(name.data(), name.size())));
        return data;
    }
    static std::string Bytes(const DBBinaryData& data, QuadChar type) {
        return std::string(data.GetData(type).AsStringView());
    }
    // Fits only data that travels as streams, since it expects KNull for the key. A failed read
    // gives KNull too, so failure shows only in `error` and in the empty result.
    DBBinaryData ReadBack(TF_XML_Results& xml, TF_XML_Result* parent, Error* error = nullptr) {
        DBBinaryData read;
        EXPECT_EQ(OTU::ExtractLibraryKeyOrBinaryData(transfer.get(), xml, parent, File(), &read, error), KNull);
        return read;
    }
};

TEST_F(BinaryDataTransferTest, StreamsTravelAsHexUpTo128BytesAndAsBase64Beyond) {
    // 128 is the last size written as Hex and 129 the first as Base64; 5000 lies well beyond the
    // limit.
    for (const size_t size : {size_t{128}, size_t{129}, size_t{5000}}) {
        // Each size gets its own tree, so that the document written below holds one picture only.
        tree = MakeRefCounted<TF_XML_Results>();
        root = tree->AddPeer(u"Root", {});
        const DBBinaryData data = Picture(size);
        TF_XML_Result* binary = OTU::EmbedLibraryBinaryDataForContainerAndFileIcon(transfer.get(), *tree, root, File(),
                                                                                   KUnknown, KUnknown, &data);
        ASSERT_TRUE(binary);
        TF_XML_Result* streams = tree->GetFirstChild(binary);
        // The marker of the master type is written last, so it comes first.
        const TF_XML_Result* marker = tree->GetFirstChild(streams);
        EXPECT_EQ(tree->GetAttribute(u"type", marker), u"id");
        EXPECT_EQ(tree->GetAttribute(u"name", marker), u"PNGf");
        // The marker bears the name PNGf as well, so the search has to start after it to reach the
        // stream with the bytes.
        const TF_XML_Result* picture = tree->GetNextPeerByAttributeValue(u"name", u"PNGf", streams, marker);
        ASSERT_TRUE(picture);
        EXPECT_EQ(tree->GetAttribute(u"type", picture), size <= 128 ? u"Hex" : u"Base64") << size;
        // The size counts the raw bytes, not the encoded text: 128 bytes make 256 hex digits but
        // are stated as 128.
        EXPECT_EQ(tree->GetAttribute(u"size", picture), unistring::NumToString(size));

        // Going through the written text tests the encoding as well; the other tests read the tree
        // directly.
        const auto pasted = Parse(Document());
        const DBBinaryData read = ReadBack(*pasted, pasted->GetNextPeer(nullptr));
        EXPECT_EQ(Bytes(read, QuadChar::kType_PNG), Bytes(data, QuadChar::kType_PNG)) << size;
        EXPECT_EQ(Bytes(read, QuadChar::kType_FNAM), "file:photo.png");
        EXPECT_EQ(read.GetMasterType(), QuadChar::kType_PNG);
    }
}

TEST_F(BinaryDataTransferTest, AStatedSizeThatIsNotTheDataSizeIsAnError) {
    const DBBinaryData data = Picture(4);
    TF_XML_Result* binary = OTU::EmbedLibraryBinaryDataForContainerAndFileIcon(transfer.get(), *tree, root, File(),
                                                                               KUnknown, KUnknown, &data);
    // The marker, the name, then the picture.
    TF_XML_Result* picture = tree->GetFirstChild(tree->GetFirstChild(binary))->next->next;
    // The two hops above depend on the order of the streams, so stop if they end on the file name
    // instead.
    ASSERT_EQ(tree->GetAttribute(u"name", picture), u"PNGf");
    // Only "4" matches the four bytes, and an empty size counts as none stated. 3 and 5 miss by
    // one on either side; the rest are far too large, not a number, or negative.
    for (const char16_t* size : {u"4", u"", u"2000000000", u"3", u"5", u"four", u"-4"}) {
        tree->SetAttribute(u"size", size, picture);
        Error error;
        const DBBinaryData read = ReadBack(*tree, root, &error);
        const bool agrees = unistring(size) == u"4" || unistring(size).empty();
        EXPECT_EQ(error, agrees ? Error() : Error(Error::kXMLParseFailed)) << unistring(size);
        // One wrong size discards everything, even the file name, which precedes the picture and
        // whose own size is right.
        EXPECT_EQ(read.IsEmpty(), !agrees) << unistring(size);
    }
}

TEST_F(BinaryDataTransferTest, AMarkerAloneBecomesFourBytesAndAGlyphDropsTheMainStream) {
    TF_XML_Result* streams = tree->AddChild(u"StreamList", {}, tree->AddChild(u"BinaryData", {}, root));
    TF_XML_Result* glyph = tree->AppendChild(u"Stream", u"0A0B", streams);
    tree->SetAttribute(u"type", u"Hex", glyph);
    tree->SetAttribute(u"name", u"GLPH", glyph);
    // No stream brings JPEG bytes, so the marker's type itself becomes the content, the four
    // letters "JPEG".
    TF_XML_Result* marker = tree->AppendChild(u"Stream", u"JPEG", streams);
    tree->SetAttribute(u"type", u"id", marker);
    tree->SetAttribute(u"name", u"JPEG", marker);
    tree->AppendChild(u"Other", {}, streams);
    // This stream has neither type nor name. The count of 2 below shows that neither it nor
    // `Other` leaves an entry.
    tree->AppendChild(u"Stream", u"0C", streams);

    const DBBinaryData read = ReadBack(*tree, root);
    EXPECT_EQ(read.GetCount(), 2);
    EXPECT_EQ(Bytes(read, QuadChar("JPEG")), "JPEG");
    EXPECT_EQ(Bytes(read, QuadChar("GLPH")), "\x0A\x0B");
}

TEST_F(BinaryDataTransferTest, APictureOfTheLibraryIsFoundByItsDigestUnderAnyKey) {
    DBBinaryData data = Picture(300, 'q');
    // Saving puts the picture in the file's library, which gives it the key that the reference is
    // resolved to.
    Must(data.Save(File()));
    const HBAbstractKey key = data.GetLibraryKey();
    TF_XML_Result* binary = OTU::EmbedLibraryBinaryData(transfer.get(), *tree, root, File(), key, KUnknown, nullptr);
    ASSERT_TRUE(binary);
    TF_XML_Result* reference = tree->GetFirstChild(binary);
    EXPECT_EQ(reference->name, u"LibraryReference");
    EXPECT_EQ(tree->GetAttribute(u"key", reference), data.GetMasterMD5());
    EXPECT_EQ(OTU::ExtractLibraryKeyOrBinaryData(transfer.get(), *tree, root, File(), nullptr), key);
    // A wrong id does no harm while the digest matches; once the digest is changed too, nothing is
    // found and the result is KNull.
    tree->SetAttribute(u"id", u"999", reference);
    EXPECT_EQ(OTU::ExtractLibraryKeyOrBinaryData(transfer.get(), *tree, root, File(), nullptr), key);
    tree->SetAttribute(u"key", u"0123", reference);
    EXPECT_EQ(OTU::ExtractLibraryKeyOrBinaryData(transfer.get(), *tree, root, File(), nullptr), KNull);

    // A document that stands alone carries the streams of the library's pictures.
    tree->SetStandaloneBinary(true);
    TF_XML_Result* whole = OTU::EmbedLibraryBinaryData(transfer.get(), *tree, root, File(), key, KUnknown, nullptr);
    ASSERT_TRUE(whole);
    EXPECT_EQ(tree->GetFirstChild(whole)->name, u"StreamList");
    // Without a key no element is made, even though `data` is supplied.
    EXPECT_FALSE(OTU::EmbedLibraryBinaryData(transfer.get(), *tree, root, File(), KNull, KUnknown, &data));
}

TEST_F(BinaryDataTransferTest, AReferenceInAWholeFileDocumentTakesTheStreamsOfItsLibrarySection) {
    tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* header = OTU::MakeXML2Header(*tree, 12, u"2.3.0.0", u"test", nullptr, false, false, false);
    TF_XML_Result* library = tree->AddChild(u"LibraryCatalog", {},
                                            tree->AddChild(u"Catalogs", {}, tree->AddChild(u"Structure", {}, header)));
    // This picture isn't saved to the file's library, so its bytes can come only from the
    // document.
    const DBBinaryData data = Picture(10, 'r');
    TF_XML_Result* entry = OTU::EmbedLibraryBinaryDataForContainerAndFileIcon(transfer.get(), *tree, library, File(),
                                                                              KUnknown, KUnknown, &data);
    // The id 42 beside the streams is what ties this library entry to the pointer made below.
    TF_XML_Result* reference = tree->AddChild(u"LibraryReference", {}, entry);
    tree->SetAttribute(u"id", u"42", reference);

    TF_XML_Result* object = tree->AddChild(u"Object", {}, header);
    TF_XML_Result* pointer = tree->AddChild(u"LibraryReference", {}, tree->AddChild(u"BinaryData", {}, object));
    tree->SetAttribute(u"id", u"42", pointer);
    // The digest differs from the entry's, which leaves the shared id 42 as the link to the
    // streams.
    tree->SetAttribute(u"key", u"digest of another file", pointer);
    DBBinaryData read;
    EXPECT_EQ(OTU::ExtractLibraryKeyOrBinaryData(transfer.get(), *tree, object, File(), &read), KNull);
    EXPECT_EQ(Bytes(read, QuadChar::kType_PNG), std::string(10, 'r'));
}

}  // namespace
}  // namespace Zelto::Test
