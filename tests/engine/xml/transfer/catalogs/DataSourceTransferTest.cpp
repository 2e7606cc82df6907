/*
 * Sends external data sources through XML from one file to another and checks what each kind
 * keeps: path lists for file sources, login and filter settings for ODBC sources, and nothing but
 * the member itself for studio sources. A source is built by a callback that sets it up between
 * its creation and its commit, then copied to a document string and pasted into the destination.
 * The grammar version and the processing mode can be chosen for each paste, since they decide how
 * a password is read and what happens to an id already in use. Successive pastes in a test add to
 * the same list of keys and the same log, so the expected counts depend on the order of the calls.
 */
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/catalogs/ObjectTransferExternalDataSources.h"

namespace Zelto::Test {
namespace {

using Auth = DBFileReference::OdbcAuthProperties;
using Filter = DBFileReference::OdbcFilterProperties;

struct DataSourceTransferTest : CatalogTransferFixture {
    /// A new source of the source file; `configure` gets it open.
    HBAbstractKey AddSource(const unistring& name, const std::function<void(DBFileReference&)>& configure) {
        // The reference starts with an unknown key and gets a real one on the way, which is why
        // the key is read at the end, after the commit.
        DBFileReference reference(File().GetFileRefCatalog(), KUnknown);
        Must(reference.Create());
        Must(reference.SetName(name));
        configure(reference);
        Must(reference.Commit());
        return reference.GetKey();
    }
    // ODBC sources share one data source name and one filter and differ in their login settings,
    // so a difference between two of them comes from `auth`.
    HBAbstractKey AddOdbc(const unistring& name, const Auth& auth) {
        return AddSource(name, [&](DBFileReference& reference) {
            Must(reference.SetDsn(u"Warehouse"));
            Must(reference.SetOdbcAuthProperties(auth));
            // In the document these become catalogName "main", schemaName "dbo" and tableName
            // "Parts%", then typeBasedFilter True, tables True, views False and systemTable True.
            // Having one False among the flags lets a mix-up with its neighbours show.
            Must(reference.SetOdbcFilterProperties({u"main", u"dbo", u"Parts%", true, true, false, true}));
        });
    }
    std::string Copy(const std::vector<HBAbstractKey>& keys) {
        const auto transfer = MakeTransfer(kObjectTransferType_ExternalDataSources, File().GetFileRefCatalog());
        return WriteMembers(*transfer, File().GetFileRefCatalog(), keys, u"ExternalDataSourceCatalog");
    }
    // The version and the mode apply to the reader alone; Copy writes in the current version.
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document,
                                              const ObjectTransferXMLVersion& version = kCurrentXMLVersion,
                                              uint32_t mode = ObjectTransferProcessingMode::kCopyPaste) {
        auto transfer = MakeTransfer(kObjectTransferType_ExternalDataSources, Sources(), nullptr, version);
        SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        ReadMembers(*transfer, Sources(), document);
        return transfer;
    }
    DBFileRefCatalog& Sources() const { return destination->GetFileRefCatalog(); }
    DBFileReference Pasted(const HBAbstractKey& key) const { return DBFileReference(destination.File(), key); }
};

TEST_F(DataSourceTransferTest, SourcesOfEveryKindTravelWithTheirSettings) {
    const HBAbstractKey file = AddSource(u"Stock", [](DBFileReference& reference) {
        // A carriage return separates the paths of a list, so this string holds two of them.
        Must(reference.SetUniversalPathListFromString(u"file:stock.tfp12\rfile:../old/stock.tfp12"));
    });
    // The three ODBC sources cover the ways to log in: the first flag asks for a prompt, the
    // second uses the service name given before the flags, and with neither the user name and
    // password are used.
    const HBAbstractKey prompt = AddOdbc(u"Prompted", {u"", u"", u"", true, false});
    const HBAbstractKey user = AddOdbc(u"Signed", {u"clerk", u"s3cr\u00e9t", u"", false, false});
    const HBAbstractKey sso = AddOdbc(u"Kerberos", {u"", u"", u"MSSQLSvc/db", false, true});
    const std::vector<HBAbstractKey> keys{file, prompt, user, sso};
    const std::string document = Copy(keys);
    // The search takes the plain ASCII start of the password, so it does not depend on how the
    // accented letter would be written in the document.
    EXPECT_EQ(document.find("s3cr"), std::string::npos);
    Paste(document);
    EXPECT_EQ(pasted, keys);

    destination.Reopen();
    EXPECT_EQ(Pasted(file).GetUniversalPathList().size(), 2u);
    EXPECT_EQ(Pasted(file).GetUniversalPathListAsString(), u"file:stock.tfp12\rfile:../old/stock.tfp12");
    for (const HBAbstractKey& key : {prompt, user, sso}) {
        const DBFileReference source(File(), key);
        const DBFileReference copy = Pasted(key);
        ASSERT_TRUE(copy.IsOdbcReference()) << copy.GetName();
        EXPECT_EQ(copy.GetName(), source.GetName());
        EXPECT_EQ(copy.GetDsn(), u"Warehouse");
        // Comparing the properties as a whole includes the password, which has to survive encoding
        // in the writer and decoding in the reader.
        EXPECT_EQ(copy.GetOdbcAuthProperties(), source.GetOdbcAuthProperties()) << copy.GetName();
        EXPECT_EQ(copy.GetOdbcFilterProperties(), source.GetOdbcFilterProperties());
        EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
    }
}

TEST_F(DataSourceTransferTest, ASourceIsWrittenAsItsElement) {
    // A user name and password are set along with the prompt flag. The flag decides: the element
    // says "Prompt" and carries neither of them.
    const HBAbstractKey prompt = AddOdbc(u"Prompted", {u"clerk", u"pw", u"", true, false});
    EXPECT_EQ(WithoutUUIDs(Copy({prompt})),
              "<TFObjectTransfer version=\"2.3.0.0\"><ExternalDataSourceCatalog>"
              "<ExternalDataSource name=\"Prompted\" type=\"ODBC\" id=\"" +
                  std::to_string(prompt.GetSerialKeyValue()) +
                  "\"><ODBC name=\"Warehouse\"><Authentication type=\"Prompt\"></Authentication>"
                  "<Filter catalogName=\"main\" schemaName=\"dbo\" tableName=\"Parts%\" typeBasedFilter=\"True\" "
                  "tables=\"True\" views=\"False\" systemTable=\"True\"></Filter></ODBC>"
                  "<UUID/><TagList></TagList></ExternalDataSource>"
                  "</ExternalDataSourceCatalog></TFObjectTransfer>");
}

TEST_F(DataSourceTransferTest, PasswordsAreScrambledFromGrammar2233On) {
    // The password has a letter outside ASCII, so the round trip also shows that encoding keeps
    // such characters.
    EXPECT_EQ(ObjectTransferExternalDataSources::DecodePassword(
                  ObjectTransferExternalDataSources::EncodePassword(u"p\u00e4ss")),
              u"p\u00e4ss");
    EXPECT_EQ(ObjectTransferExternalDataSources::EncodePassword(u""), u"");
    // Text that cannot be decoded gives an empty password and no error.
    EXPECT_EQ(ObjectTransferExternalDataSources::DecodePassword(u"not base64!"), u"");

    const HBAbstractKey user = AddOdbc(u"Signed", {u"clerk", u"secret", u"", false, false});
    const std::string document = Copy({user});
    // The expected text comes from a separate call, so encoding the same password twice has to
    // give the same result for this search to succeed.
    const std::string encoded = ObjectTransferExternalDataSources::EncodePassword(u"secret").ToUTF8();
    EXPECT_NE(document.find("Password=\"" + encoded + "\""), std::string::npos) << document;
    // An older grammar takes the attribute as the password itself.
    Paste(document, kBy2024XMLVersion);
    EXPECT_EQ(Pasted(user).GetOdbcAuthProperties().password, unistring::FromUTF8(encoded));
}

TEST_F(DataSourceTransferTest, AStudioSourceIsWrittenWithoutItsStaticTokenAndPastedWithoutSettings) {
    const HBAbstractKey studio = AddSource(u"Studio", [](DBFileReference& reference) {
        // The static token is stored twice, as a setting of its own and inside the token
        // information. The search below covers the whole document, so neither may reach it.
        Must(reference.SetOrvandelOrgID(u"org-42"));
        Must(reference.SetOrvandelStaticToken(u"tok-secret"));
        Must(reference.StoreTokenInformation(u"{\"Issuer\":\"studio\",\"StaticToken\":\"tok-secret\"}"));
    });
    const std::string document = Copy({studio});
    EXPECT_EQ(document.find("tok-secret"), std::string::npos);
    // What is left of the information is {"Issuer":"studio"}, with its quotes escaped as XML text.
    EXPECT_NE(document.find("<VantorStudio team=\"org-42\"><Authorization>{&quot;Issuer&quot;:&quot;studio&quot;}"
                            "</Authorization></VantorStudio>"),
              std::string::npos)
        << document;
    Paste(document);
    // The paste still adds a member under the source's key, but that member is no foreign
    // reference and has no organization id.
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_FALSE(Pasted(studio).IsForeignReference());
    EXPECT_EQ(Pasted(studio).GetOrvandelOrgID(), u"");

    // Each pair holds the information and what remains of it. A token standing alone leaves an
    // empty object. In the second case the space and comma before the token go with it, and so
    // does the "b" after it, which leaves {"a":1}. Text without a token stays as it was.
    for (const auto& [information, expected] : std::vector<std::pair<unistring, unistring>>{
             {u"{\"StaticToken\":\"x\"}", u"{}"},
             {u"{\"a\":1 , \"StaticToken\":\"x\",\"b\":2}", u"{\"a\":1}"},
             {u"{\"a\":1}", u"{\"a\":1}"},
         }) {
        EXPECT_EQ(ObjectTransferExternalDataSources::WithoutStaticToken(information), expected);
    }
    const HBAbstractKey bare =
        AddSource(u"Bare studio", [](DBFileReference& reference) { Must(reference.SetOrvandelOrgID(u"org-7")); });
    // With no token information stored, "None" is written as an attribute and takes the place of
    // the child element seen above.
    EXPECT_NE(Copy({bare}).find("<VantorStudio Authorization=\"None\" team=\"org-7\">"), std::string::npos);
}

TEST_F(DataSourceTransferTest, ASourceOfNoKnownKindHasNoSettingsChild) {
    // The type is written straight into the member's data, because the setters used elsewhere
    // would give the source a kind that the writer knows.
    const HBAbstractKey odd =
        AddSource(u"Odd", [](DBFileReference& reference) { Must(reference.SetMemberDataSwapped<uint8_t>(KType, 7)); });
    const std::string document = Copy({odd});
    EXPECT_NE(document.find("type=\"Unknown\""), std::string::npos);
    EXPECT_EQ(document.find("<File>"), std::string::npos);
    EXPECT_EQ(document.find("<ODBC"), std::string::npos);
}

TEST_F(DataSourceTransferTest, NamesAreMadeUniqueAndIdsAreNotTakenTwice) {
    const HBAbstractKey file = AddSource(u"Stock", [](DBFileReference& reference) {
        Must(reference.SetUniversalPathListFromString(u"file:stock.tfp12"));
    });
    const std::string document = Copy({file});
    Paste(document);
    // The id is taken by the first paste, so this one counts a clash, logs one message and adds no
    // key.
    const auto clash = Paste(document);
    EXPECT_EQ(clash->GetClashCount(), 1u);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries.front().message, (ResourceId{165, 13}));
    Paste(document, kCurrentXMLVersion, ObjectTransferProcessingMode::kAddonUpdate);
    // Three pastes have left two keys: the first paste's, none from the clash, and a new one from
    // the update mode, which takes a free id and a changed name but keeps the path list.
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(pasted[1], file);
    EXPECT_NE(Sources().GetMemberName(pasted[1]), u"Stock");
    EXPECT_EQ(Pasted(pasted[1]).GetUniversalPathListAsString(), u"file:stock.tfp12");
}

TEST_F(DataSourceTransferTest, ReplaceFailsOnARefusedNameAndKeepsTheSource) {
    const HBAbstractKey file = AddSource(u"Stock", [](DBFileReference& reference) {
        Must(reference.SetUniversalPathListFromString(u"file:stock.tfp12"));
    });
    const HBAbstractKey other = AddSource(u"Other", [](DBFileReference& reference) {
        Must(reference.SetUniversalPathListFromString(u"file:other.tfp12"));
    });
    ObjectTransferExternalDataSources replacer;
    replacer.SetCatalogs(&File().GetFileRefCatalog(), nullptr);
    replacer.SetReplacementMode(nullptr, &other);
    // The document describes "Stock" while the key to replace is that of "Other", so afterwards
    // "Other" has the new name and the path of "Stock".
    auto parsed = FirstMember(Copy({file}));
    parsed.tree->SetAttribute(u"name", u"Renamed", parsed.element);
    EXPECT_TRUE(replacer.Replace(*parsed.tree, parsed.element).IsOK());
    EXPECT_EQ(DBFileReference(File(), other).GetName(), u"Renamed");
    EXPECT_EQ(DBFileReference(File(), other).GetUniversalPathListAsString(), u"file:stock.tfp12");

    // Naming it as the other source is no clash for a replace, but an empty name is refused.
    parsed.tree->SetAttribute(u"name", u" ", parsed.element);
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    EXPECT_EQ(DBFileReference(File(), other).GetName(), u"Renamed");
}

TEST_F(DataSourceTransferTest, AnAccountThatMayNotManageTheDatabasePastesNoSource) {
    const HBAbstractKey file = AddSource(u"Stock", [](DBFileReference& reference) {
        Must(reference.SetUniversalPathListFromString(u"file:stock.tfp12"));
    });
    const std::string document = Copy({file});
    const HBAbstractKey clerks = AddPrivilegeSet(destination.File(), u"Clerks");
    const DBAuthenticationInfo clerk = AddAccount(destination.File(), u"Clerk", clerks);
    // From here on the destination is used through the clerk's account, and the count to compare
    // with is taken under that same account.
    destination.Reopen(clerk);
    const size_t before = Sources().GetMemberCount();
    Paste(document);
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(Sources().GetMemberCount(), before);
    EXPECT_FALSE(Pasted(file).Exists());
}

}  // namespace
}  // namespace Zelto::Test
