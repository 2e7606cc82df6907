#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/catalogs/ObjectTransferAccounts.h"
#include "engine/xml/transfer/catalogs/SecurityTransferFixture.h"
#include "strings/logs.h"

namespace Zelto::Test {
namespace {

using UserType = DBUserAccount::UserType;

struct AccountTransferTest : SecurityTransferFixture {
    void SetUp() override {
        clerks = AddClerks(File());
        CopySets({clerks});
    }
    DBUserAccountCatalog& Accounts() const { return File().GetUserAccountCatalog(); }
    DBUserAccountCatalog& Pasted() const { return destination->GetUserAccountCatalog(); }
    std::string Copy(const std::vector<HBAbstractKey>& keys,
                     const ObjectTransferXMLVersion& version = kCurrentXMLVersion) {
        const auto transfer = MakeTransfer(kObjectTransferType_Accounts, Accounts(), nullptr, version);
        return WriteMembers(*transfer, Accounts(), keys, u"AccountsCatalog");
    }
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document,
                                              uint32_t mode = ObjectTransferProcessingMode::kCopyPaste) {
        auto transfer = MakeTransfer(kObjectTransferType_Accounts, Pasted());
        SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        ReadMembers(*transfer, Pasted(), document);
        return transfer;
    }
    /// An account of the source, with `edit` applied.
    HBAbstractKey AddSourceAccount(const unistring& name, const HBAbstractKey& set, const unistring& password,
                                   const std::function<void(DBUserAccount&)>& edit = {}) {
        AddAccount(File(), name, set, password);
        const HBAbstractKey key = DBUserAccount::Named(File(), name).GetKey();
        if (edit) Edit<DBUserAccount>(DBUserAccount(Accounts(), key), edit);
        return key;
    }
    HBAbstractKey clerks;
};

TEST_F(AccountTransferTest, AccountsTravelWithTheHashOfTheirPasswordAndSignInThere) {
    const HBAbstractKey ann = AddSourceAccount(
        u"Ann", clerks, u"secret", [](DBUserAccount& account) { Must(account.SetDescription(u"Front desk")); });
    const HBAbstractKey server = AddSourceAccount(u"Staff", clerks, u"", [](DBUserAccount& account) {
        Must(account.SetUserType(UserType::kExternalServer));
        Must(account.SetEnabled(false));
    });
    const HBAbstractKey team = AddSourceAccount(u"Team", clerks, u"", [](DBUserAccount& account) {
        Must(account.SetUserType(UserType::kTFIDGroup));
        Must(account.SetTFIDName(u"T1", u"Harbour", u"E9", u"Crew"));
    });
    const std::string document = Copy({ann, server, team});
    EXPECT_EQ(document.find("secret"), std::string::npos);
    EXPECT_NE(document.find("<PasswordEncrypted>"), std::string::npos);

    const auto reader = Paste(document);
    EXPECT_EQ(pasted, (std::vector<HBAbstractKey>{ann, server, team}));
    EXPECT_EQ(reader->GetCreatedCount(), 3u);

    destination.Reopen();
    const DBUserAccount pastedAnn(Pasted(), ann);
    EXPECT_EQ(pastedAnn.GetName(), u"Ann");
    EXPECT_EQ(pastedAnn.GetDescription(), u"Front desk");
    EXPECT_EQ(pastedAnn.GetPrivilegesKey(), DestinationSet(u"Clerks"));
    EXPECT_EQ(pastedAnn.GetUserType(), UserType::kLocal);
    EXPECT_TRUE(pastedAnn.IsEnabled());
    EXPECT_TRUE(pastedAnn.IsIntact());
    EXPECT_EQ(pastedAnn.GetUUID(false), DBUserAccount(Accounts(), ann).GetUUID(true));
    const DBUserAccount pastedServer(Pasted(), server);
    EXPECT_EQ(pastedServer.GetUserType(), UserType::kExternalServer);
    EXPECT_FALSE(pastedServer.IsEnabled());
    EXPECT_TRUE(pastedServer.IsIntact());
    const DBUserAccount pastedTeam(Pasted(), team);
    EXPECT_EQ(pastedTeam.ParseTFIDName(DBUserAccount::TFIDPart::kTeamID), u"T1");
    EXPECT_EQ(pastedTeam.ParseTFIDName(DBUserAccount::TFIDPart::kTeamName), u"Harbour");
    EXPECT_EQ(pastedTeam.ParseTFIDName(DBUserAccount::TFIDPart::kEntityID), u"E9");
    EXPECT_EQ(pastedTeam.ParseTFIDName(DBUserAccount::TFIDPart::kEntityName), u"Crew");
    EXPECT_TRUE(pastedTeam.IsIntact());

    EXPECT_EQ(destination.TryReopen({u"Ann", u"secret"}), Error::kNone);
    EXPECT_EQ(destination->GetUserAccountKey(), ann);
    EXPECT_EQ(destination.TryReopen({u"Ann", u"Secret"}), Error::kInvalidAccountOrPassword);
}

TEST_F(AccountTransferTest, TheKindTravelsUnderTheAttributesOfTheGrammarVersion) {
    const HBAbstractKey staff = AddSourceAccount(u"Staff", clerks, u"", [](DBUserAccount& account) {
        Must(account.SetUserType(UserType::kExternalServer));
        Must(account.SetForceExpire(true));
    });
    const std::string id = std::to_string(staff.GetSerialKeyValue());
    const std::string set = std::to_string(clerks.GetSerialKeyValue());
    const std::string tail =
        " enable=\"True\"><UUID/><TagList></TagList><Description></Description><Authentication><AccountName>Staff"
        "</AccountName><ChangePasswordOnNextLogin>True</ChangePasswordOnNextLogin></Authentication>"
        "<PrivilegeSetReference id=\"" +
        set + "\" name=\"Clerks\"></PrivilegeSetReference></Account>";
    EXPECT_EQ(WithoutUUIDs(Copy({staff})), "<TFObjectTransfer version=\"2.3.0.0\"><AccountsCatalog><Account id=\"" +
                                               id + "\" kind=\"1\" type=\"External\"" + tail +
                                               "</AccountsCatalog></TFObjectTransfer>");
    EXPECT_EQ(WithoutUUIDs(Copy({staff}, ObjectTransferXMLVersion(1, 0, 0, 0))),
              "<TFObjectTransfer version=\"2.3.0.0\"><AccountsCatalog><Account id=\"" + id +
                  "\" type=\"1\" kind=\"External\"" + tail + "</AccountsCatalog></TFObjectTransfer>");

    // Both forms read back as the same kind.
    Paste(
        "<R><C>"
        "<Account id=\"40\" type=\"1\" kind=\"External\" enable=\"True\"><Authentication><AccountName>Old"
        "</AccountName></Authentication></Account>"
        "<Account id=\"41\" kind=\"1\" type=\"external\" enable=\"True\"><Authentication><AccountName>New"
        "</AccountName></Authentication></Account>"
        "<Account id=\"42\" kind=\"26\" type=\"Google\" enable=\"true\"><Authentication><AccountName>G"
        "</AccountName><ChangePasswordOnNextLogin>False</ChangePasswordOnNextLogin></Authentication></Account>"
        "</C></R>");
    ASSERT_EQ(pasted.size(), 3u);
    EXPECT_EQ(DBUserAccount(Pasted(), pasted[0]).GetUserType(), UserType::kExternalServer);
    EXPECT_EQ(DBUserAccount(Pasted(), pasted[1]).GetUserType(), UserType::kExternalServer);
    const DBUserAccount google(Pasted(), pasted[2]);
    EXPECT_EQ(google.GetUserType(), UserType::kGoogle);
    EXPECT_TRUE(google.IsEnabled());
    EXPECT_TRUE(google.IsForceExpire());
    // No privilege set is named: the account has none.
    EXPECT_EQ(google.GetPrivilegesKey(), KNull);
}

TEST_F(AccountTransferTest, TheGuestElementRewritesTheGuestAndNothingElse) {
    const size_t before = Pasted().GetMemberCount();
    for (const char* name : {"<AccountName>[guest]</AccountName>", "<AccountName></AccountName>", ""}) {
        pasted.clear();
        Paste(
            "<R><C><Account id=\"1\" kind=\"0\" type=\"Tessaform\" enable=\"True\"><Description>Visitors"
            "</Description><Authentication>" +
            std::string(name) +
            "</Authentication><PrivilegeSetReference id=\"3\" name=\"[Read-Only Access]\"/></Account></C></R>");
        EXPECT_EQ(pasted, (std::vector<HBAbstractKey>{DBUserAccount::kGuestKey})) << name;
        EXPECT_EQ(Pasted().GetMemberCount(), before);
        const DBUserAccount guest(Pasted(), DBUserAccount::kGuestKey);
        EXPECT_EQ(guest.GetName(), DBUserAccount::sGuestAccountName);
        EXPECT_EQ(guest.GetDescription(), u"Visitors");
        EXPECT_EQ(guest.GetPrivilegesKey(), DBPrivileges::kReadOnlyAccess);
        EXPECT_TRUE(guest.IsEnabled());
        EXPECT_TRUE(guest.IsIntact());
    }
}

TEST_F(AccountTransferTest, AnAccountUnderTheGuestsIdIsAnAccountOfItsOwn) {
    const DBUserAccount guest(Pasted(), DBUserAccount::kGuestKey);
    const bool enabled = guest.IsEnabled();
    const HBAbstractKey set = guest.GetPrivilegesKey();
    Paste(
        "<R><C><Account id=\"1\" kind=\"0\" type=\"Tessaform\" enable=\"True\"><Description>Visitors</Description>"
        "<Authentication><AccountName>Intruder</AccountName></Authentication>"
        "<PrivilegeSetReference id=\"1\" name=\"[Full Access]\"/></Account></C></R>");
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_NE(pasted[0], DBUserAccount::kGuestKey);
    const DBUserAccount intruder(Pasted(), pasted[0]);
    EXPECT_EQ(intruder.GetName(), u"Intruder");
    EXPECT_EQ(intruder.GetPrivilegesKey(), DBPrivileges::kFullAccess);
    EXPECT_EQ(guest.IsEnabled(), enabled);
    EXPECT_EQ(guest.GetPrivilegesKey(), set);
    EXPECT_EQ(guest.GetDescription(), u"");
}

TEST_F(AccountTransferTest, AnAccountGetsNoSetThatItsDocumentDidNotName) {
    // A set of its own name under a built-in set's id is found by its name; a built-in set's id under a name that is
    // nowhere is that built-in set; any other set that is nowhere leaves the account without one, named.
    const HBAbstractKey sellers = AddPrivilegeSet(destination.File(), u"Sellers", [](DBPrivileges&) {});
    Paste(
        "<R><C><Account id=\"40\" kind=\"0\" type=\"Tessaform\" enable=\"True\"><Authentication><AccountName>Bob"
        "</AccountName></Authentication><PrivilegeSetReference id=\"1\" name=\"sellers\"/></Account>"
        "<Account id=\"41\" kind=\"0\" type=\"Tessaform\" enable=\"True\"><Authentication><AccountName>Eve"
        "</AccountName></Authentication><PrivilegeSetReference id=\"12\" name=\"Nowhere\"/></Account>"
        "<Account id=\"42\" kind=\"0\" type=\"Tessaform\" enable=\"True\"><Authentication><AccountName>Cy"
        "</AccountName></Authentication><PrivilegeSetReference id=\"2\" name=\"[Nur Dateneingabe]\"/></Account>"
        "</C></R>");
    ASSERT_EQ(pasted.size(), 3u);
    EXPECT_EQ(DBUserAccount(Pasted(), pasted[0]).GetPrivilegesKey(), sellers);
    EXPECT_EQ(DBUserAccount(Pasted(), pasted[1]).GetPrivilegesKey(), KUnknown);
    EXPECT_EQ(DBUserAccount(Pasted(), pasted[2]).GetPrivilegesKey(), DBPrivileges::kDataEntryOnly);
    ASSERT_FALSE(logger->entries.empty());
    EXPECT_EQ(logger->entries.back().message, StringId::kTransferAccountSetMissing);
}

TEST_F(AccountTransferTest, APasswordThatTheWriterMayNotReadStaysUnusable) {
    const HBAbstractKey ann = AddSourceAccount(u"Ann", clerks, u"secret");
    const auto manager = AddAccount(File(), u"Manager", AddPrivilegeSet(File(), u"Managers", [](DBPrivileges& set) {
                                        Must(set.SetFileOptions(Privilege::kManageAccounts));
                                    }));

    Reopen(manager);
    const std::string document = Copy({ann});
    Paste(document);
    ASSERT_EQ(pasted, (std::vector<HBAbstractKey>{ann}));
    // Neither the password nor the empty one signs in.
    EXPECT_EQ(destination.TryReopen({u"Ann", u""}), Error::kInvalidAccountOrPassword);
    EXPECT_EQ(destination.TryReopen({u"Ann", u"secret"}), Error::kInvalidAccountOrPassword);
}

TEST_F(AccountTransferTest, ARestrictedAccountPastesNoAccountsBeyondItsRights) {
    const HBAbstractKey ann = AddSourceAccount(u"Ann", clerks, u"secret");
    const HBAbstractKey boss = AddSourceAccount(u"Boss", DBPrivileges::kFullAccess, u"boss");
    const std::string document = Copy({ann, boss});
    const auto manager =
        AddAccount(destination.File(), u"Manager", AddPrivilegeSet(destination.File(), u"Managers", [](auto& set) {
                       Must(set.SetFileOptions(Privilege::kManageAccounts));
                   }));
    const auto clerk = AddAccount(destination.File(), u"Clerk", DBPrivileges::kDataEntryOnly);

    // New keys, so that no id of the document is taken.
    destination.Reopen(clerk);
    Paste(document, ObjectTransferProcessingMode::kAddonUpdate);
    EXPECT_TRUE(pasted.empty());
    // Managing accounts allows accounts without full access only.
    destination.Reopen(manager);
    Paste(document, ObjectTransferProcessingMode::kAddonUpdate);
    ASSERT_EQ(pasted.size(), 1u);

    destination.Reopen();
    EXPECT_EQ(DBUserAccount(Pasted(), pasted[0]).GetName(), u"Ann");
    EXPECT_FALSE(DBUserAccount::Named(destination.File(), u"Boss").Exists());
}

TEST_F(AccountTransferTest, TheWholeCatalogBringsItsSignInOptionsAndMayTakeThePlaceOfTheAccounts) {
    std::vector<HBAbstractKey> keys{AddSourceAccount(u"Ann", clerks, u"secret")};
    Must(Accounts().SetLoginOptions(DBUserAccountCatalog::kShowSignInFields));
    ObjectTransferAccounts writer;
    writer.SetCatalogs(&Accounts(), nullptr);
    writer.SetKeys(&keys);
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
    ASSERT_TRUE(writer.SerializeToXML(*tree, root));
    const std::string document = Render(tree);
    EXPECT_NE(document.find("<Options>4</Options><ObjectList membercount=\"" +
                            std::to_string(Accounts().GetMemberCount()) + "\"><Account "),
              std::string::npos);

    AddAccount(destination.File(), u"Old", DBPrivileges::kDataEntryOnly);
    const auto parsed = Parse(document);
    TF_XML_Result* catalog = parsed->GetFirstChild(parsed->GetNextPeer(nullptr));
    ObjectTransferAccounts reader;
    reader.SetCatalogs(&Pasted(), nullptr);
    reader.SetDeleteExisting(true);
    reader.SetKeys(&pasted);
    EXPECT_FALSE(reader.DeserializeFromXML(*parsed, catalog));
    Must(Pasted().Open());
    EXPECT_TRUE(reader.DeserializeFromXML(*parsed, catalog));
    Must(Pasted().Commit());
    EXPECT_EQ(pasted, keys);
    EXPECT_EQ(Pasted().GetLoginOptions(), DBUserAccountCatalog::kShowSignInFields);
    EXPECT_FALSE(DBUserAccount::Named(destination.File(), u"Old").Exists());
    EXPECT_TRUE(DBUserAccount(Pasted(), DBUserAccount::kGuestKey).Exists());
}

TEST_F(AccountTransferTest, ReplaceReportsACommitThatTheAccountsRefuse) {
    const HBAbstractKey admin = File().GetUserAccountKey();
    ObjectTransferAccounts replacer;
    replacer.SetCatalogs(&Accounts(), nullptr);
    replacer.SetReplacementMode(nullptr, &admin);
    // The only enabled account with full access cannot be disabled.
    auto parsed = FirstMember(
        "<R><C><Account id=\"90\" kind=\"0\" type=\"Tessaform\" enable=\"False\"><Authentication><AccountName>Admin"
        "</AccountName></Authentication><PrivilegeSetReference id=\"1\" name=\"x\"/></Account></C></R>");
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    EXPECT_TRUE(DBUserAccount(Accounts(), admin).IsEnabled());

    // An external account keeps its password state when it is replaced.
    const HBAbstractKey staff = AddSourceAccount(
        u"Staff", clerks, u"pw", [](DBUserAccount& account) { Must(account.SetUserType(UserType::kExternalServer)); });
    const DBPassword stored = DBUserAccount(Accounts(), staff).GetDBPassword();
    auto other = FirstMember(Copy({AddSourceAccount(u"Other", clerks, u"other")}));
    other.tree->SetAttribute(u"type", u"External", other.element);
    other.tree->GetNextChildByName(u"AccountName", other.tree->GetNextChildByName(u"Authentication", other.element))
        ->value = u"Renamed";
    replacer.SetReplacementMode(nullptr, &staff);
    EXPECT_TRUE(replacer.Replace(*other.tree, other.element).IsOK());
    EXPECT_EQ(DBUserAccount(Accounts(), staff).GetDBPassword(), stored);
    EXPECT_EQ(DBUserAccount(Accounts(), staff).GetName(), u"Renamed");
}

}  // namespace
}  // namespace Zelto::Test
