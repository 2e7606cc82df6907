/*
 * Checks how passwords, account names, digests, tokens and secure texts are written below an
 * account element and read back. A password travels as a salt and a hash in Base64, held by the
 * children Context and Data, and the reader proves it by verifying the original text. Full round
 * trips go through Document() and Parse(), while the tables build odd or older elements by hand.
 * An element can be found while its value is refused, so the tests check the returned element and
 * the value separately.
 */
#include "basekit/crypto/ConversionUtils.h"
#include "basekit/crypto/SHA256.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/security/DBAuthFile.h"
#include "datacore/security/DBPassword.h"
#include "engine/xml/transfer/TransferFixture.h"

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;

/// Keeps every line and message entry it is given.
struct WatchingLogger : DBLogger {
    void LogString(const unistring& text, int) override { lines.push_back(text); }
    // The parameters of an entry join the plain lines, so one empty list shows that no text
    // arrived by either way.
    void LogMessageEntry(ResourceId, int, const std::vector<unistring>& parameters) override {
        lines.insert(lines.end(), parameters.begin(), parameters.end());
    }
    std::vector<unistring> lines;
};

struct SecurityTransferTest : TransferFixture {
    // This initializer runs right after the base constructor, so tree and root must be ready by
    // then; anything made in a SetUp method would come too late.
    TF_XML_Result* account = tree->AddChild(u"Account", {}, root);
};

TEST_F(SecurityTransferTest, AnAccountPasswordTravelsAsItsHashAndVerifiesInTheReader) {
    const auto logger = std::make_shared<WatchingLogger>();
    // Installed before the first write, so that both the writing and the reading are watched.
    transfer->SetXMLDeserializeLogger(logger);
    const DBPassword password(u"open sesame");
    ASSERT_TRUE(OTU::EmbedAccountPassword(transfer.get(), *tree, account, password));
    DBPassword::Salt salt;
    DBPassword::PasswordHash hash;
    password.Get(salt, hash);
    // Context carries the 10 bytes of the salt and Data the 20 bytes of the hash, which makes 16
    // and 28 Base64 characters with padding.
    EXPECT_EQ(Document(), "<Root><Account><PasswordEncrypted><Context>" +
                              ConversionUtils::ConvertToBase64({reinterpret_cast<const char*>(salt.data()), 10}) +
                              "</Context><Data>" +
                              ConversionUtils::ConvertToBase64({reinterpret_cast<const char*>(hash.data()), 20}) +
                              "</Data></PasswordEncrypted></Account></Root>");
    EXPECT_EQ(Document().find("open sesame"), std::string::npos);

    const auto pasted = Parse(Document());
    TF_XML_Result* element = pasted->GetFirstChild(pasted->GetNextPeer(nullptr));
    DBPassword read;
    EXPECT_TRUE(OTU::ExtractAccountPassword(transfer.get(), *pasted, element, read));
    EXPECT_EQ(read, password);
    EXPECT_TRUE(read.Verify(u"open sesame"));
    // A trailing blank counts as part of a password and is not trimmed before the comparison.
    EXPECT_FALSE(read.Verify(u"open sesame "));
    // Neither the password nor its hash reaches the log.
    EXPECT_TRUE(logger->lines.empty());
}

TEST_F(SecurityTransferTest, APasswordOfTheWrongSizesIsLeftAsItWas) {
    const std::string ten(10, 'c'), twenty(20, 'd');
    // Context must decode to 10 bytes and Data to 20. Each refused row changes one of the two, to
    // 9 or 11 and to 32 or 19, so neither a short nor a long value is padded or cut to fit.
    const struct {
        std::string context;
        std::string data;
        bool taken;
    } cases[] = {
        {ten, twenty, true},
        {std::string(9, 'c'), twenty, false},
        {std::string(11, 'c'), twenty, false},
        {ten, std::string(32, 'd'), false},
        {ten, std::string(19, 'd'), false},
    };
    for (const auto& c : cases) {
        TF_XML_Result* named = tree->AddChild(u"INSECURE_PASSWORD", {}, account);
        tree->AddChild(u"Data", unistring::FromUTF8(ConversionUtils::ConvertToBase64(c.data)), named);
        tree->AddChild(u"Context", unistring::FromUTF8(ConversionUtils::ConvertToBase64(c.context)), named);
        const DBPassword before(u"before");
        DBPassword password = before;
        // The element is returned in every row, even where the sizes are refused, so the result
        // alone does not tell whether the password changed. The comparison with before does.
        EXPECT_EQ(OTU::ExtractAccountPassword(transfer.get(), *tree, account, password), named);
        EXPECT_EQ(password != before, c.taken) << c.context.size() << ' ' << c.data.size();
        // Removed so that the next row reads its own data, and so that the account has no password
        // element for the check after the loop.
        tree->DeleteChild(account, named);
    }
    DBPassword password(u"before");
    EXPECT_FALSE(OTU::ExtractAccountPassword(transfer.get(), *tree, account, password));
    // A missing element does not leave the password alone as wrong sizes do: it becomes one that
    // the empty text verifies.
    EXPECT_TRUE(password.Verify(u""));
}

TEST_F(SecurityTransferTest, AccountNamesAreReadInEachOfTheirForms) {
    unistring name = u"kept";
    EXPECT_FALSE(OTU::ExtractAccountName(transfer.get(), *tree, account, name));
    // For a name, unlike a password, a missing element leaves the old value in place.
    EXPECT_EQ(name, u"kept");
    OTU::EmbedAccountName(transfer.get(), *tree, account, u"Ada & Co");
    const auto pasted = Parse(Document());
    EXPECT_TRUE(
        OTU::ExtractAccountName(transfer.get(), *pasted, pasted->GetFirstChild(pasted->GetNextPeer(nullptr)), name));
    EXPECT_EQ(name, u"Ada & Co");

    // AccountName uses its own text first and turns to the INSECURE_TEXT child when that text is
    // empty. UserName takes the child even though it has text of its own.
    const struct {
        const char* name;
        const char16_t* element;
        const char16_t* text;
        const char16_t* insecure;
        const char16_t* expected;
    } cases[] = {
        {"plain", u"AccountName", u"Ada", nullptr, u"Ada"},
        {"empty with the older child", u"AccountName", u"", u"Grace", u"Grace"},
        {"text wins over the child", u"AccountName", u"Ada", u"Grace", u"Ada"},
        {"user name", u"UserName", u"ignored", u"Linus", u"Linus"},
    };
    for (const auto& c : cases) {
        TF_XML_Result* parent = tree->AddChild(u"Account", {}, root);
        TF_XML_Result* named = tree->AddChild(c.element, c.text, parent);
        if (c.insecure) tree->AddChild(u"INSECURE_TEXT", c.insecure, named);
        // A failed read would leave the name of the row before, which could then pass for a
        // result.
        name.clear();
        EXPECT_EQ(OTU::ExtractAccountName(transfer.get(), *tree, parent, name), named) << c.name;
        EXPECT_EQ(name, c.expected) << c.name;
    }
}

TEST_F(SecurityTransferTest, DigestsTokensAndSecureTextsComeBackEqual) {
    SHA256Context context;
    context.Update(unistring(u"content"));
    const SHA256 digest = context.Finalize();
    const DBAuthFileToken token = DBAuthFileToken::Generate();
    OTU::EmbedSHA256(transfer.get(), *tree, account, digest, u"Digest");
    OTU::EmbedDBAuthFileToken(transfer.get(), *tree, account, token, u"Token");
    OTU::EmbedSecureText(transfer.get(), *tree, account, u"a < b", u"Note");
    // The text goes into a child element and is escaped as ordinary character data, not wrapped in
    // CDATA as the paths of a path list are.
    EXPECT_NE(Document().find("<Note><INSECURE_TEXT>a &lt; b</INSECURE_TEXT></Note>"), std::string::npos);

    const auto pasted = Parse(Document());
    TF_XML_Result* element = pasted->GetFirstChild(pasted->GetNextPeer(nullptr));
    SHA256 readDigest;
    DBAuthFileToken readToken;
    unistring note;
    EXPECT_TRUE(OTU::ExtractSHA256(transfer.get(), *pasted, element, readDigest, u"Digest"));
    EXPECT_TRUE(OTU::ExtractDBAuthFileToken(transfer.get(), *pasted, element, readToken, u"Token"));
    EXPECT_TRUE(OTU::ExtractSecureText(transfer.get(), *pasted, element, note, u"Note"));
    EXPECT_EQ(readDigest, digest);
    EXPECT_EQ(readToken, token);
    EXPECT_EQ(note, u"a < b");

    tree->AddChild(u"Bad", u"not hex", account);
    // readDigest still holds the good digest from above, and the last check shows that a value
    // that is not hex fails without disturbing it.
    EXPECT_FALSE(OTU::ExtractSHA256(transfer.get(), *tree, account, readDigest, u"Bad"));
    EXPECT_FALSE(OTU::ExtractDBAuthFileToken(transfer.get(), *tree, account, readToken, u"Missing"));
    EXPECT_EQ(readDigest, digest);
}

}  // namespace
}  // namespace Zelto::Test
