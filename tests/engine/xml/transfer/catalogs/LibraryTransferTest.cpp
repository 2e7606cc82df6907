/*
 * Checks that library members, each a set of typed byte streams, come through XML with their
 * content unchanged. MakeData and Store put streams into a file, Copy and Paste carry them across
 * as a document, and Load reads them back for comparison. A member is known both by its id and by
 * a digest of its content, so several tests set the two against each other: same content, or same
 * id with other content. The processing mode decides whether such a member is passed over, added
 * under a new key or refused.
 */
#include <string>
#include <vector>

#include "basekit/core/QuadChar.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/library/DBLibraryMember.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"

namespace Zelto::Test {
namespace {

// Streams are inserted in the order of the list, and that order matters: the first one, FILE for
// the picture, gives the master type that the document names in its MAIN entry.
DBBinaryData MakeData(std::initializer_list<std::pair<QuadChar, std::string>> streams) {
    DBBinaryData data;
    for (const auto& [type, bytes] : streams) Must(data.InsertStream(type, BlobProxy(bytes.data(), bytes.size())));
    return data;
}

// Saves a copy, because the library key is read from the object after it was saved and the
// argument is const.
HBAbstractKey Store(DBFileUser& file, const DBBinaryData& data) {
    DBBinaryData stored = data;
    Must(stored.Save(file));
    return stored.GetLibraryKey();
}

// The result of Reset is dropped. A test that must know that something was loaded has to look at
// the data itself.
DBBinaryData Load(const DBFileUser& file, const HBAbstractKey& key) {
    DBBinaryData data;
    static_cast<void>(data.Reset(file, KUnknown, key));
    return data;
}

struct LibraryTransferTest : CatalogTransferFixture {
    LibraryTransferTest() {
        // The longest stream that is written in hexadecimal, and the shortest one in Base64.
        picture =
            Store(File(),
                  MakeData({{QuadChar("FILE"), std::string(129, 'p')}, {QuadChar::kType_FNAM, std::string(128, 'n')}}));
        // The glyph is stored after the picture, so its id is the higher one, and Bare counts on
        // from it.
        glyph = Store(File(), MakeData({{QuadChar::kType_GLYPH, "<svg/>"}}));
    }
    DBLibrary& Library() const { return File().GetLibraryCatalog(); }
    DBLibrary& Pasted() const { return destination->GetLibraryCatalog(); }
    std::string Copy(const std::vector<HBAbstractKey>& keys) {
        const auto transfer = MakeTransfer(kObjectTransferType_Library, Library());
        return WriteMembers(*transfer, Library(), keys, u"LibraryCatalog");
    }
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document,
                                              uint32_t mode = ObjectTransferProcessingMode::kCopyPaste) {
        auto transfer = MakeTransfer(kObjectTransferType_Library, Pasted());
        SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        ReadMembers(*transfer, Pasted(), document);
        return transfer;
    }
    // Wraps stream elements in one member whose digest is left empty, under an id five above the
    // glyph's, so that it is not taken in an empty destination.
    std::string Bare(const std::string& streams) {
        return "<R><LibraryCatalog><BinaryData><LibraryReference id=\"" +
               std::to_string(glyph.GetSerialKeyValue() + 5) + "\" key=\"\"/><StreamList>" + streams +
               "</StreamList></BinaryData></LibraryCatalog></R>";
    }

    HBAbstractKey picture, glyph;
};

TEST_F(LibraryTransferTest, MembersComeBackWithEveryStream) {
    const std::vector<HBAbstractKey> keys{picture, glyph};
    Paste(Copy(keys));
    EXPECT_EQ(pasted, keys);

    destination.Reopen();
    for (const HBAbstractKey& key : keys) {
        const DBBinaryData copy = Load(destination.File(), key);
        // Two empty members would also compare as equal, so the copy is first shown to hold
        // something.
        EXPECT_FALSE(copy.IsEmpty());
        EXPECT_TRUE(copy == Load(File(), key));
        EXPECT_EQ(copy.GetMasterMD5(), Load(File(), key).GetMasterMD5());
    }
    // The document lists FNAM before FILE, yet after reading FILE is the first stream again:
    // writing turns the order round and reading turns it back.
    EXPECT_EQ(Load(destination.File(), picture).GetType(0), QuadChar("FILE"));
    EXPECT_TRUE(DBLibraryMember(Pasted(), glyph).IsGlyph());
    EXPECT_FALSE(DBLibraryMember(Pasted(), picture).IsGlyph());
}

TEST_F(LibraryTransferTest, AMemberIsWrittenAsItsElement) {
    const std::string document = Copy({picture});
    const std::string digest = Load(File(), picture).GetMasterMD5().ToUTF8();
    std::string hex;
    // The letter n is the byte 6E, so 128 of them make 256 hexadecimal digits.
    for (int i = 0; i < 128; ++i) hex += "6E";
    std::string base64;
    // Three bytes "ppp" make the four characters "cHBw". 129 bytes are 43 such groups, so no
    // padding follows.
    for (int i = 0; i < 43; ++i) base64 += "cHBw";
    // The last stream stands first, after the marker of the master type.
    EXPECT_EQ(document, "<TFObjectTransfer version=\"2.3.0.0\"><LibraryCatalog><BinaryData><LibraryReference id=\"" +
                            std::to_string(picture.GetSerialKeyValue()) + "\" key=\"" + digest +
                            "\"></LibraryReference><StreamList><Stream name=\"MAIN\" type=\"id\">FILE</Stream>"
                            "<Stream name=\"FNAM\" type=\"Hex\" size=\"128\">" +
                            hex + "</Stream><Stream name=\"FILE\" type=\"Base64\" size=\"129\">" + base64 +
                            "</Stream></StreamList></BinaryData></LibraryCatalog></TFObjectTransfer>");

    // A parent of another name gets an empty element.
    const auto transfer = MakeTransfer(kObjectTransferType_Library, Library());
    EXPECT_EQ(WriteMembers(*transfer, Library(), {picture}, u"Elsewhere"),
              "<TFObjectTransfer version=\"2.3.0.0\"><Elsewhere><BinaryData></BinaryData></Elsewhere>"
              "</TFObjectTransfer>");
}

TEST_F(LibraryTransferTest, ContentThatIsThereAlreadyIsNotAddedAgain) {
    const HBAbstractKey existing = Store(destination.File(), Load(File(), picture));
    const auto transfer = Paste(Copy({picture}), ObjectTransferProcessingMode::kAddonInstall);
    // Finding the content already there is no clash: nothing is listed as pasted, nothing is
    // logged, and the existing member remains the only one.
    EXPECT_TRUE(pasted.empty());
    EXPECT_TRUE(logger->entries.empty());
    EXPECT_EQ(Pasted().GetMemberKeys(), (std::vector<HBAbstractKey>{existing}));
}

TEST_F(LibraryTransferTest, AnAddOnAddsContentThatDiffersFromTheMemberUnderItsId) {
    // The destination's member under the document's id has other content; it must not pass for the pasted one.
    const HBAbstractKey other = Store(destination.File(), MakeData({{QuadChar("FILE"), "other"}}));
    // Both are the first member of their file and so share an id. If they did not, no id would be
    // taken and the rest of the test would prove nothing.
    ASSERT_EQ(other, picture);
    Paste(Copy({picture}), ObjectTransferProcessingMode::kAddonInstall);
    ASSERT_EQ(pasted.size(), 1u);
    // The add-on mode compares the content, finds it different and adds the picture under a new
    // key.
    EXPECT_NE(pasted[0], picture);
    EXPECT_TRUE(Load(destination.File(), pasted[0]) == Load(File(), picture));

    // Outside add-ons the id is taken: the entry names the document's digest and the existing member's.
    pasted.clear();
    // By now the destination does hold this content, under the key just pasted. A copy and paste
    // is still refused, because the document's id belongs to the other member.
    const auto transfer = Paste(Copy({picture}));
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(transfer->GetClashCount(), 1u);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries[0].message, (ResourceId{165, 21}));
    EXPECT_EQ(logger->entries[0].parameters, (std::vector<unistring>{Load(File(), picture).GetMasterMD5(),
                                                                     Load(destination.File(), other).GetMasterMD5()}));
}

// The size attribute is not believed in either direction: 1 is given for three bytes and
// 99999999999999 for one, and the text decides.
TEST_F(LibraryTransferTest, StreamsAreSizedByTheirTextAndMarkersAreSkipped) {
    Paste(
        Bare("<Stream name=\"MAIN\" type=\"id\">JPEG</Stream>"
             "<Stream name=\"TEXT\" type=\"id\">ABCD</Stream>"
             "<Stream name=\"FILE\" type=\"Hex\" size=\"1\">0102AB</Stream>"
             "<Stream name=\"SIGN\" type=\"Hex\" size=\"99999999999999\">FF</Stream>"
             "<Other/><Stream name=\"GLPH\" type=\"id\">ABC</Stream>"));
    ASSERT_EQ(pasted.size(), 1u);
    const DBBinaryData data = Load(destination.File(), pasted[0]);
    // The four are TEXT, FILE, SIGN and GLPH. MAIN is only the marker of the master type, and the
    // element of another name is passed over.
    ASSERT_EQ(data.GetCount(), 4);
    EXPECT_TRUE(data.HasStream(QuadChar::kType_GLYPH));
    // A stream of type id needs four characters, as "ABCD" has. "ABC" is too short and leaves an
    // empty stream, which is still enough to make the member a glyph.
    EXPECT_TRUE(data.GetData(QuadChar::kType_GLYPH).AsStringView().empty());
    EXPECT_EQ(data.GetData(QuadChar("TEXT")).AsStringView(), "ABCD");
    EXPECT_EQ(data.GetData(QuadChar("FILE")).AsStringView(), "\x01\x02\xAB");
    EXPECT_EQ(data.GetData(QuadChar("SIGN")).AsStringView(), "\xFF");
    EXPECT_TRUE(DBLibraryMember(Pasted(), pasted[0]).IsGlyph());
}

}  // namespace
}  // namespace Zelto::Test
