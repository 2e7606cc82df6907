/*
 * Copies privilege sets between two solution files through their XML form and checks what the
 * receiving file holds afterwards. Copy writes sets of File() to a document; from there a test
 * pastes it into the destination, rewrites an existing set with ReplaceFrom, or takes the way over
 * the clipboard. AddDetailedSet gives a set with access per script, layout, value list, table and
 * field, which shows whether a reference is resolved, dropped or reset. New keys collect in the
 * fixture's pasted list, and Reopen decides which account the next step on the destination runs
 * under.
 */
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/catalogs/ObjectTransferPrivilegeSets.h"
#include "engine/xml/transfer/catalogs/SecurityTransferFixture.h"

namespace Zelto::Test {
namespace {

using Selector = DBAccess::Selector;
using RowLevel = DBAccess::RowLevel;

// Sets() and CustomersTable() look only in File(), the source. Their keys also serve on the
// destination as long as the paste kept the ids.
struct PrivilegeSetTransferTest : SecurityTransferFixture {
    DBPrivilegesCatalog& Sets() const { return File().GetPrivilegesCatalog(); }
    std::string Copy(const std::vector<HBAbstractKey>& keys) {
        const auto transfer = MakeTransfer(kObjectTransferType_PrivilegeSets, Sets());
        return WriteMembers(*transfer, Sets(), keys, u"PrivilegeSetsCatalog");
    }
    /// Rewrites the set of `target` from the first member of the document.
    Error ReplaceFrom(DBFileUser& file, const std::string& document, const HBAbstractKey& target, bool rename = true) {
        ObjectTransferPrivilegeSets replacer;
        replacer.SetCatalogs(&file.GetPrivilegesCatalog(), nullptr);
        // The second argument names the set to rewrite, whatever id the element carries. It is
        // passed by address, so target has to outlive the replacer.
        replacer.SetReplacementMode(nullptr, &target);
        auto parsed = FirstMember(document);
        // The set keeps a name of its own beside the one that the document was written from.
        if (rename)
            parsed.tree->SetAttribute(u"name", u"Replaced " + unistring::NumToString(target.GetSerialKeyValue()),
                                      parsed.element);
        return replacer.Replace(*parsed.tree, parsed.element);
    }
    /// A set with access of its own to the solution's script, layout, value list, table and field.
    HBAbstractKey AddDetailedSet() {
        // Kept in the fixture because the tests ask for the access to this list after the set is
        // built. The carriage return separates its two values.
        valueList = AddValueList(File(), u"Cities", u"Oslo\rBergen");
        return AddPrivilegeSet(File(), u"Sales", [&](DBPrivileges& set) {
            Must(set.SetFileOptions(Privilege::kExport | Privilege::kAllCommands | Privilege::kNoIdleDisconnect |
                                    Privilege::kCreateLayouts));
            // ReadWrite for this script against a default of ReadOnly tells the outcomes apart
            // after a copy: a resolved reference answers ReadWrite, a dropped one leaves ReadOnly.
            Must(TFScriptCatalog::SetPrivileges(set, script, DBAccessLevel::kReadWrite));
            Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly));
            // The layout itself is ReadOnly, the records seen through it ReadWrite. Because the
            // two differ, an exchange of them would be noticed.
            Must(TFLayoutCatalog::SetPrivileges(set, customers.layout, DBAccessLevel::kReadOnly,
                                                DBAccessLevel::kReadWrite));
            Must(DBValueListCatalog::SetPrivileges(set, valueList, DBAccessLevel::kReadOnly));
            // Read back below as create kAll, edit kLimited and delete kNone, with ReadWrite for
            // fields. The limited edit goes with the calculation set for Selector::kEdit.
            const DBAccess rows(RowLevel::kAll, RowLevel::kAll, RowLevel::kLimited, RowLevel::kNone,
                                DBAccessLevel::kReadWrite);
            // The tests compare the text of this calculation and do not evaluate it, so a bare
            // comment is enough.
            Must(set.SetCalculation(CustomersTable(), Selector::kEdit, customers.occurrence, Text(u"/* own records */"),
                                    Locale(LocaleType::kDefault)));
            // One field below the table's ReadWrite: after a copy the city must answer ReadOnly,
            // while the name, which has no entry of its own, answers ReadWrite.
            Must(set.SetFieldAccess(CustomersTable(), customers.city.GetFieldKey(), DBAccessLevel::kReadOnly));
            Must(set.SetTableAccess(CustomersTable(), rows));
            Must(set.SetDefaultTableAccess(DBAccess::ViewOnly()));
        });
    }
    /// The base table of the customers, whose field specifications name its occurrence.
    HBAbstractKey CustomersTable() const {
        // Searches by name, and gives KUnknown when the file has no table called Customers.
        for (const HBAbstractKey& key : File().GetTableCatalog().GetMemberKeys()) {
            if (File().GetTableCatalog().GetMemberName(key) == u"Customers") return key;
        }
        return KUnknown;
    }
    // Set by AddDetailedSet, which a test has to call before it uses this key.
    HBAbstractKey valueList;
};

// Compares the whole text, so the order of elements and attributes counts as much as their values.
// The id is spliced in because the catalog gives it out, and the UUIDs are blanked because they
// differ from run to run.
TEST_F(PrivilegeSetTransferTest, ASetIsWrittenWithItsOptionsAndPasswordRules) {
    const HBAbstractKey clerks = AddClerks(File());
    const std::string id = std::to_string(clerks.GetSerialKeyValue());
    const std::string none = "Create=\"False\" Edit=\"False\" Delete=\"False\"";
    // The attributes agree with what the next test reads through the API: Print is True for
    // kPrint, prohibitModification is False for kChangePassword, and interval 30 and minimum 6 are
    // the password's expiration and least length.
    EXPECT_EQ(
        WithoutUUIDs(Copy({clerks})),
        "<TFObjectTransfer version=\"2.3.0.0\"><PrivilegeSetsCatalog>"
        "<PrivilegeSet id=\"" +
            id +
            "\" name=\"Clerks\"><UUID/><Description>Front desk</Description>"
            "<access><Records " +
            none + "></Records><Layouts " + none + "></Layouts><ValueLists " + none + "></ValueLists><Scripts " + none +
            "></Scripts>"
            "<Other value=\"260\" Print=\"True\" Export=\"False\" manageDatabase=\"False\" "
            "manageCustomMenus=\"False\" manageAccounts=\"False\" manageExtPrivs=\"False\" allowOverride=\"False\" "
            "allowOpenQuickly=\"False\" disconnectIdle=\"True\" commands=\"Minimal\">"
            "<Password prohibitModification=\"False\" interval=\"30\" Minimum=\"6\"></Password></Other>"
            "</access></PrivilegeSet></PrivilegeSetsCatalog></TFObjectTransfer>");
}

TEST_F(PrivilegeSetTransferTest, PastedSetsKeepTheirAccessToWhatTheDestinationHas) {
    const HBAbstractKey clerks = AddClerks(File());
    const HBAbstractKey sales = AddDetailedSet();
    // The destination has the tables, but none of the scripts, layouts or value lists.
    CopyMembers(kObjectTransferType_Tables, File().GetTableCatalog(), destination->GetTableCatalog(),
                {CustomersTable()}, u"BaseTableCatalog");
    // CopyMembers reports into this one list, so the table's key would otherwise stand in front of
    // the two sets in the comparison below.
    pasted.clear();
    const auto reader = CopyMembers(kObjectTransferType_PrivilegeSets, Sets(), destination->GetPrivilegesCatalog(),
                                    {clerks, sales}, u"PrivilegeSetsCatalog");
    // Neither id was taken in the destination, so the new sets have the keys of their sources.
    // That is why clerks and sales can be used on the destination below.
    EXPECT_EQ(pasted, (std::vector<HBAbstractKey>{clerks, sales}));
    EXPECT_EQ(reader->GetCreatedCount(), 2u);

    destination.Reopen();
    const DBPrivileges pastedClerks(destination->GetPrivilegesCatalog(), clerks);
    EXPECT_EQ(pastedClerks.GetName(), u"Clerks");
    EXPECT_EQ(pastedClerks.GetDescription(), u"Front desk");
    EXPECT_EQ(pastedClerks.GetFileOptions(), Privilege::kPrint | Privilege::kChangePassword);
    EXPECT_EQ(pastedClerks.GetMinPasswordLength(), 6);
    EXPECT_EQ(pastedClerks.GetPasswordExpiration(), 30);
    EXPECT_EQ(pastedClerks.GetUUID(false), DBPrivileges(Sets(), clerks).GetUUID(true));

    const DBPrivileges pastedSales(destination->GetPrivilegesCatalog(), sales);
    EXPECT_EQ(pastedSales.GetFileOptions(),
              Privilege::kExport | Privilege::kAllCommands | Privilege::kNoIdleDisconnect | Privilege::kCreateLayouts);
    EXPECT_EQ(TFScriptCatalog::GetDefaultPrivileges(pastedSales), DBAccessLevel::kReadOnly);
    // The entry for the single script is gone, as the destination has no such script; only the
    // default came across.
    EXPECT_TRUE(TFScriptCatalog::AllPrivilegesDefaulted(pastedSales));
    // The key is looked up in the source and used on the destination. This holds because the table
    // was pasted before the sets and kept its id.
    const HBAbstractKey table = CustomersTable();
    const DBAccess rows = pastedSales.GetTableAccess(table);
    EXPECT_EQ(rows.GetRowAccessLevel(Selector::kCreate), RowLevel::kAll);
    EXPECT_EQ(rows.GetRowAccessLevel(Selector::kEdit), RowLevel::kLimited);
    EXPECT_EQ(rows.GetRowAccessLevel(Selector::kDelete), RowLevel::kNone);
    EXPECT_EQ(rows.GetFieldAccessLevel(), DBAccessLevel::kReadWrite);
    EXPECT_EQ(pastedSales.GetDefaultTableAccess(), DBAccess::ViewOnly());
    HBAbstractKey context;
    Text condition;
    // A result that tests false is success here. ASSERT stops the test before a text that was
    // never filled in is compared.
    ASSERT_FALSE(
        pastedSales.GetCalculationText(table, Selector::kEdit, context, condition, Locale(LocaleType::kDefault)));
    unistring text;
    condition.Get(text);
    EXPECT_EQ(text, u"/* own records */");
}

// Source and target set are in the same file, so the references in the document can be found
// again. Script, layout, value list and field therefore keep levels of their own, unlike in the
// paste above.
TEST_F(PrivilegeSetTransferTest, ReplaceResolvesScriptsLayoutsAndValueListsOfTheFile) {
    const HBAbstractKey sales = AddDetailedSet();
    const HBAbstractKey target = AddPrivilegeSet(File(), u"Target");
    EXPECT_TRUE(ReplaceFrom(File(), Copy({sales}), target).IsOK());
    const DBPrivileges replaced(Sets(), target);
    // The new name is needed because Sales still exists in this file, and Replace refuses a name
    // that is taken.
    EXPECT_EQ(replaced.GetName(), u"Replaced " + unistring::NumToString(target.GetSerialKeyValue()));
    EXPECT_EQ(TFScriptCatalog::GetPrivileges(replaced, script), DBAccessLevel::kReadWrite);
    EXPECT_EQ(TFScriptCatalog::GetDefaultPrivileges(replaced), DBAccessLevel::kReadOnly);
    // The start values match neither expected level, so a call that fills in nothing fails the
    // checks.
    DBAccessLevel layout = DBAccessLevel::kUnknown, records = DBAccessLevel::kUnknown;
    TFLayoutCatalog::GetPrivileges(replaced, customers.layout, layout, records);
    EXPECT_EQ(layout, DBAccessLevel::kReadOnly);
    EXPECT_EQ(records, DBAccessLevel::kReadWrite);
    EXPECT_EQ(DBValueListCatalog::GetPrivileges(replaced, valueList), DBAccessLevel::kReadOnly);
    EXPECT_EQ(replaced.GetFieldAccess(CustomersTable(), customers.city.GetFieldKey()), DBAccessLevel::kReadOnly);
    EXPECT_EQ(replaced.GetFieldAccess(CustomersTable(), customers.name.GetFieldKey()), DBAccessLevel::kReadWrite);
}

// Replace overwrites and does not merge. The target has to be the detailed set, since a plain one
// would pass without anything being taken back.
TEST_F(PrivilegeSetTransferTest, AUniformDocumentTakesBackPerMemberAccessOnReplace) {
    const HBAbstractKey uniform = AddPrivilegeSet(File(), u"Nothing");
    const HBAbstractKey target = AddDetailedSet();
    EXPECT_TRUE(ReplaceFrom(File(), Copy({uniform}), target).IsOK());
    const DBPrivileges replaced(Sets(), target);
    // Uniform no access: neither the script nor the value list keeps the levels that the set had.
    EXPECT_EQ(TFScriptCatalog::GetPrivileges(replaced, script), DBAccessLevel::kNone);
    EXPECT_EQ(DBValueListCatalog::GetPrivileges(replaced, valueList), DBAccessLevel::kNone);
    // Entries left behind with kNone would also give the levels above; these checks rule them out.
    EXPECT_TRUE(TFScriptCatalog::AllPrivilegesDefaulted(replaced));
    EXPECT_TRUE(DBValueListCatalog::AllPrivilegesDefaulted(replaced));
    EXPECT_TRUE(TFLayoutCatalog::AllPrivilegesDefaulted(replaced));
    EXPECT_TRUE(replaced.AllTableAccessDefaulted());
}

TEST_F(PrivilegeSetTransferTest, UniformFormsReadAsTheirLevels) {
    // View counts by its presence, as the value "anything" shows, and gives ReadOnly to layouts
    // but ReadWrite to their records. Edit="true" gives ReadWrite to both, and the three False
    // attributes give no access to both.
    const struct {
        const char* attributes;
        DBAccessLevel level;
        DBAccessLevel records;
    } cases[] = {
        {"View=\"anything\"", DBAccessLevel::kReadOnly, DBAccessLevel::kReadWrite},
        {"Edit=\"true\"", DBAccessLevel::kReadWrite, DBAccessLevel::kReadWrite},
        {"Create=\"False\" Edit=\"False\" Delete=\"False\"", DBAccessLevel::kNone, DBAccessLevel::kNone},
    };
    for (const auto& c : cases) {
        // The three levels differ, so the targets get three different names.
        const HBAbstractKey target = AddPrivilegeSet(File(), u"Target " + unistring::NumToString(int(c.level)));
        const std::string element = std::string("<R><C><PrivilegeSet id=\"50\" name=\"Uniform\"><access><Layouts ") +
                                    c.attributes + "/><Scripts " + c.attributes + "/></access></PrivilegeSet></C></R>";
        EXPECT_TRUE(ReplaceFrom(File(), element, target).IsOK()) << c.attributes;
        const DBPrivileges replaced(Sets(), target);
        DBAccessLevel layout = DBAccessLevel::kUnknown, records = DBAccessLevel::kUnknown;
        TFLayoutCatalog::GetDefaultPrivileges(replaced, layout, records);
        EXPECT_EQ(layout, c.level) << c.attributes;
        EXPECT_EQ(records, c.records) << c.attributes;
        EXPECT_EQ(TFScriptCatalog::GetDefaultPrivileges(replaced), c.level) << c.attributes;
    }
}

// Three things must leave the catalog as it was: predefined sets in a pasted document, an id that
// is already taken, and elements that Replace refuses.
TEST_F(PrivilegeSetTransferTest, PredefinedSetsAndBadElementsChangeNothing) {
    const HBAbstractKey clerks = AddClerks(File());
    const std::string document = Copy({clerks, DBPrivileges::kFullAccess, DBPrivileges::kReadOnlyAccess});
    EXPECT_NE(document.find("<access default=\"True\">"), std::string::npos);
    // The final count of before + 1 stands for Clerks alone: neither the two predefined sets nor
    // the second reading adds a member.
    const size_t before = destination->GetPrivilegesCatalog().GetMemberCount();
    const auto reader = MakeTransfer(kObjectTransferType_PrivilegeSets, destination->GetPrivilegesCatalog());
    reader->SetKeys(&pasted);
    ReadMembers(*reader, destination->GetPrivilegesCatalog(), document);
    EXPECT_EQ(pasted, (std::vector<HBAbstractKey>{clerks}));
    // Under its own id the set is refused the second time.
    ReadMembers(*reader, destination->GetPrivilegesCatalog(), document);
    // One clash and not three: the predefined sets are passed over without being counted or
    // logged.
    EXPECT_EQ(reader->GetClashCount(), 1u);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries[0].message, (ResourceId{165, 18}));
    EXPECT_EQ(destination->GetPrivilegesCatalog().GetMemberCount(), before + 1);

    // Replace refuses an element of a predefined set, one without id, and a name that is taken.
    for (const char* element :
         {"<R><C><PrivilegeSet id=\"1\" name=\"Mine\"/></C></R>", "<R><C><PrivilegeSet name=\"Mine\"/></C></R>",
          "<R><C><PrivilegeSet id=\"77\" name=\"[Full Access]\"/></C></R>"}) {
        // Renaming is off so that the names under test reach Replace. The last element, for
        // example, has an ordinary id, 77, and fails by its name.
        EXPECT_EQ(ReplaceFrom(destination.File(), element, clerks, false).GetNumber(), -1) << element;
    }
    EXPECT_EQ(DBPrivileges(destination->GetPrivilegesCatalog(), clerks).GetName(), u"Clerks");
}

TEST_F(PrivilegeSetTransferTest, TheClipboardCarriesTheWholeCatalogToWhoMayChangeIt) {
    // Has to live for the whole test, as the copier writes to its clipboard and the later
    // transfers read from it.
    TransferServices services;
    std::vector<HBAbstractKey> keys{AddClerks(File())};
    const auto copier = MakeTransfer(kObjectTransferType_PrivilegeSets, Sets());
    // Clerks is the only key passed, yet the text below counts the whole catalog: here the keys do
    // not narrow what is written.
    EXPECT_TRUE(copier->TransferFromSource(&keys));
    const std::string text = services.ClipboardText();
    const std::string count = std::to_string(Sets().GetMemberCount());
    EXPECT_NE(text.find("<PrivilegeSetsCatalog membercount=\"" + count + "\"><SortOrder"), std::string::npos) << text;
    EXPECT_NE(text.find("</CustomOrderList><UUID"), std::string::npos) << text;
    EXPECT_NE(text.find("<TagList></TagList><ObjectList membercount=\"" + count + "\"><PrivilegeSet "),
              std::string::npos)
        << text;

    const auto clerk = AddAccount(destination.File(), u"Clerk", DBPrivileges::kDataEntryOnly);
    destination.Reopen(clerk);
    std::vector<HBAbstractKey> read;
    // Without the right to change sets the call still returns true; the refusal shows only in the
    // empty key list.
    EXPECT_TRUE(MakeTransfer(kObjectTransferType_PrivilegeSets, destination->GetPrivilegesCatalog())
                    ->TransferToDestination(&read));
    EXPECT_TRUE(read.empty());
    destination.Reopen();
    EXPECT_EQ(DestinationSet(u"Clerks"), KUnknown);
    // The list is still empty from the refused attempt, so it ends up with the keys of this call
    // alone. The predefined sets on the clipboard are not among them.
    EXPECT_TRUE(MakeTransfer(kObjectTransferType_PrivilegeSets, destination->GetPrivilegesCatalog())
                    ->TransferToDestination(&read));
    EXPECT_EQ(read, keys);
    destination.Reopen();
    EXPECT_EQ(DBPrivileges(destination->GetPrivilegesCatalog(), DestinationSet(u"Clerks")).GetMinPasswordLength(), 6);
}

TEST_F(PrivilegeSetTransferTest, ARestrictedAccountCannotPasteSets) {
    const HBAbstractKey clerks = AddClerks(File());
    const std::string document = Copy({clerks});
    // The set is made first, as an argument, and then given to the new account. Managing accounts
    // and extended privileges turns out not to be enough for adding sets.
    const auto manager = AddAccount(
        destination.File(), u"Manager", AddPrivilegeSet(destination.File(), u"Managers", [](DBPrivileges& set) {
            Must(set.SetFileOptions(Privilege::kManageAccounts | Privilege::kManageExtendedPrivileges));
        }));
    destination.Reopen(manager);
    const auto reader = MakeTransfer(kObjectTransferType_PrivilegeSets, destination->GetPrivilegesCatalog());
    reader->SetKeys(&pasted);
    ReadMembers(*reader, destination->GetPrivilegesCatalog(), document);
    EXPECT_TRUE(pasted.empty());
    // Back to the default account, so that Clerks would be found if the paste had stored it
    // without reporting it.
    destination.Reopen();
    EXPECT_EQ(DestinationSet(u"Clerks"), KUnknown);
}

}  // namespace
}  // namespace Zelto::Test
