/*
 * Writes file authorizations from a source file as XML, reads that XML into a second file and
 * compares the two catalogs. A helper builds and commits an authorization in the source, and the
 * paste helper then runs a writer and a reader over one document and leaves the keys of what was
 * read in `pasted`. The checks on token and hash rest on the one token that the fixture generates
 * for each test. The last test does not go member by member: it serializes the catalog as a whole,
 * because the rule it looks at stands on the catalog's element.
 */
#include "basekit/crypto/SHA256.h"
#include "basekit/locale/Locale.h"
#include "basekit/time/DateTime.h"
#include "datacore/security/DBAuthFile.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/catalogs/SecurityTransferFixture.h"

namespace Zelto::Test {
namespace {

using AuthType = DBAuthFile::AuthType;
using AuthLevel = DBAuthFileCatalog::AuthLevel;

struct AuthFileTransferTest : SecurityTransferFixture {
    DBAuthFileCatalog& Authorizations() const { return File().GetAuthFileCatalog(); }
    DBAuthFileCatalog& Pasted() const { return destination->GetAuthFileCatalog(); }
    // A local authorization stores the token itself and the other type stores its digest, so both
    // kinds can be checked later against the same `token`.
    HBAbstractKey AddAuthorization(AuthType type, const unistring& names) {
        DBAuthFile authorization(Authorizations());
        Must(authorization.Create());
        Must(authorization.SetType(type));
        Must(authorization.SetFilenames(names));
        Must(authorization.SetAuthUser(u"Admin"));
        DateTime date;
        // Day, hour, minute and second are all non-zero, so a copy that lost one of them would no
        // longer equal the source's date.
        date.Set(u"01/31/2020 13:05:09", Locale(LocaleType::kDefault));
        Must(authorization.SetAuthDate(date));
        Must(authorization.SetAuthUUID(UUniqueID::Generate()));
        if (type == AuthType::kLocal) {
            Must(authorization.SetAuthToken(token));
        } else {
            Must(authorization.SetAuthHash(token.GetDigest()));
        }
        Must(authorization.Commit());
        return authorization.GetKey();
    }
    // The mode is set on the reader alone; the writer runs without one. `pasted` is not cleared
    // here, so a test that pastes twice has to allow for keys from the first call.
    std::unique_ptr<ObjectTransferBase> Paste(const std::vector<HBAbstractKey>& keys, uint32_t mode) {
        const auto writer = MakeTransfer(kObjectTransferType_AuthFile, Authorizations());
        const std::string document = WriteMembers(*writer, Authorizations(), keys, u"FileAccessCatalog");
        auto reader = MakeTransfer(kObjectTransferType_AuthFile, Pasted());
        SetMode(*reader, mode);
        reader->SetKeys(&pasted);
        ReadMembers(*reader, Pasted(), document);
        return reader;
    }
    DBAuthFileToken token = DBAuthFileToken::Generate();
};

TEST_F(AuthFileTransferTest, AuthorizationsKeepTheirProofGrantAndFiles) {
    const HBAbstractKey local = AddAuthorization(AuthType::kLocal, u"Invoices");
    const HBAbstractKey external = AddAuthorization(AuthType::kExternal, u"Reports\nArchive");
    Paste({local, external}, ObjectTransferProcessingMode::kCopyPaste);
    // WriteMembers walks the keys last first, yet the keys come back in the order they were given.
    EXPECT_EQ(pasted, (std::vector<HBAbstractKey>{local, external}));

    destination.Reopen();
    for (const HBAbstractKey& key : {local, external}) {
        const DBAuthFile source(Authorizations(), key);
        const DBAuthFile copy(Pasted(), key);
        EXPECT_EQ(copy.GetType(), source.GetType());
        EXPECT_EQ(copy.GetFilenames(), source.GetFilenames());
        EXPECT_EQ(copy.GetAuthUser(), u"Admin");
        EXPECT_EQ(copy.GetAuthDate(), source.GetAuthDate());
        // The copy's authorization UUID and its member UUID are both expected to equal the member
        // UUID of the source.
        EXPECT_EQ(copy.GetAuthUUID(), source.GetUUID(true));
        EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
    }
    // The local copy has the token and no hash, while the external one is checked by its digest.
    EXPECT_EQ(DBAuthFile(Pasted(), local).GetAuthToken(), token);
    EXPECT_FALSE(DBAuthFile(Pasted(), local).GetAuthHash());
    EXPECT_EQ(DBAuthFile(Pasted(), external).GetAuthHash(), token.GetDigest());
}

TEST_F(AuthFileTransferTest, TheFilesAuthorizationOfItselfIsReadOnlyForTools) {
    // Naming the file's own display name is what makes this authorization one of the file for
    // itself, which the writer marks with the self attribute.
    const HBAbstractKey self = AddAuthorization(AuthType::kLocal, File().GetDisplayName());
    const auto transfer = MakeTransfer(kObjectTransferType_AuthFile, Authorizations());
    EXPECT_NE(WriteMembers(*transfer, Authorizations(), {self}, u"FileAccessCatalog").find("self=\"True\""),
              std::string::npos);
    Paste({self}, ObjectTransferProcessingMode::kCopyPaste);
    // A plain paste leaves the entry out, so the list is still empty when the second paste, in the
    // mode for tools, adds the one key.
    EXPECT_TRUE(pasted.empty());
    Paste({self}, ObjectTransferProcessingMode::kSaveAsXMLForTools);
    EXPECT_EQ(pasted, (std::vector<HBAbstractKey>{self}));
}

TEST_F(AuthFileTransferTest, TheCatalogsRuleTravelsWithTheWholeCatalog) {
    // The document holds the level as two flags, so levels 1 and 2 are written alike: level 2
    // gives sameHost False and required True, and comes back as kRequired. Level 3 differs from
    // them by sameHost and survives the trip.
    const struct {
        uint8_t level;
        const char* attributes;
        AuthLevel read;
    } cases[] = {
        {0, "sameHost=\"False\" required=\"False\"", AuthLevel::kNotRequired},
        {1, "sameHost=\"False\" required=\"True\"", AuthLevel::kRequired},
        {2, "sameHost=\"False\" required=\"True\"", AuthLevel::kRequired},
        {3, "sameHost=\"True\" required=\"True\"", AuthLevel::kRequiredOnSameHost},
    };
    std::vector<HBAbstractKey> keys{AddAuthorization(AuthType::kExternal, u"Other")};
    for (const auto& c : cases) {
        Must(Authorizations().SetRequiresAuthorization(static_cast<AuthLevel>(c.level)));
        const auto writer = MakeTransfer(kObjectTransferType_AuthFile, Authorizations());
        // Here the writer gets its members from a key list, where WriteMembers would hand it one
        // key at a time.
        writer->SetKeys(&keys);
        auto tree = MakeRefCounted<TF_XML_Results>();
        TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
        ASSERT_TRUE(writer->SerializeToXML(*tree, root));
        const std::string document = Render(tree);
        EXPECT_NE(document.find(std::string("<FileAccessCatalog ") + c.attributes), std::string::npos) << document;

        const auto parsed = Parse(document);
        const auto reader = MakeTransfer(kObjectTransferType_AuthFile, Pasted());
        // The read fails while the destination catalog is not open and succeeds once it is, with
        // the same reader and the same tree. The commit has to follow before the level is
        // compared.
        EXPECT_FALSE(reader->DeserializeFromXML(*parsed, parsed->GetFirstChild(parsed->GetNextPeer(nullptr))));
        Must(Pasted().Open());
        EXPECT_TRUE(reader->DeserializeFromXML(*parsed, parsed->GetFirstChild(parsed->GetNextPeer(nullptr))));
        Must(Pasted().Commit());
        EXPECT_EQ(Pasted().GetRequiresAuthorization(), c.read) << int(c.level);
    }
    // The entry was read the first time; later its id is taken.
    EXPECT_TRUE(DBAuthFile(Pasted(), keys[0]).Exists());
}

}  // namespace
}  // namespace Zelto::Test
