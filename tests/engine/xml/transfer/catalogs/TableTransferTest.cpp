/*
 * Writes tables of one file to an XML document, reads the document into a second file and compares
 * the two. Copy produces the document without fields; Paste opens the destination's table catalog,
 * reads, commits and hands back the transfer, whose counters the tests then query. Keys of the
 * tables that were made collect in `pasted` across pastes, so a test that pastes twice clears it
 * in between if it wants the later keys alone. The replace tests skip Paste: they parse a member
 * themselves and run Replace on the source file's own catalog.
 */
#include "basekit/crypto/UUniqueID.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTables.h"
#include "strings/logs.h"

namespace Zelto::Test {
namespace {

struct TableTransferTest : CatalogTransferFixture {
    TableTransferTest() {
        // The front key is the Customers table, so the description and the tag below belong to
        // Customers, while Invoices stays without either. Later tests rely on that difference.
        DBTable table(File().GetTableCatalog(), Tables().front());
        Must(table.Open());
        Must(table.SetDescription(u"People who buy"));
        table.AddTag(u"crm");
        Must(table.Commit());
    }
    /// Customers and Invoices; both files also have the table that every new file starts with.
    std::vector<HBAbstractKey> Tables() const {
        // The catalog holds three keys here: the starter table's, then Customers' and Invoices'.
        // Dropping the first leaves two, which is why front() means Customers and back() means
        // Invoices throughout. Erasing begin() needs a list that isn't empty, which the starter
        // table ensures.
        std::vector<HBAbstractKey> keys = File().GetTableCatalog().GetMemberKeys();
        keys.erase(keys.begin());
        return keys;
    }

    /// The source's tables as a document, without their fields.
    std::string Copy(const std::vector<HBAbstractKey>& keys) {
        // The downcast below is valid because the transfer is asked for by the tables type;
        // another type constant here would make the cast undefined behaviour.
        const auto transfer = MakeTransfer(kObjectTransferType_Tables, File().GetTableCatalog());
        // Has to come before WriteMembers. A transfer left as MakeTransfer gives it writes the
        // fields too, as FieldsTravelInsideTheirTable shows.
        static_cast<ObjectTransferTables&>(*transfer).SetIncludeFields(false);
        return WriteMembers(*transfer, File().GetTableCatalog(), keys, u"BaseTableCatalog");
    }
    /// Reads into the destination's open table catalog; `configure` sets the transfer up first.
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document,
                                              const std::function<void(ObjectTransferBase&)>& configure = {}) {
        DBTableCatalog& tables = destination->GetTableCatalog();
        // Open and Commit bracket the whole read, so the tables of one document go in as one
        // change to the catalog. The theme and value list fixtures read without this step.
        Must(tables.Open());
        auto transfer = MakeTransfer(kObjectTransferType_Tables, tables);
        static_cast<ObjectTransferTables&>(*transfer).SetIncludeFields(false);
        // The transfer gets the address of the fixture's vector and adds to it while reading. The
        // vector therefore has to outlive the transfer, which it does as a member of the fixture.
        transfer->SetKeys(&pasted);
        // Runs after the defaults above, so a test can override them: FieldsTravelInsideTheirTable
        // turns the fields back on here. Without a callback the std::function is empty, and
        // calling it would throw std::bad_function_call, hence the check.
        if (configure) configure(*transfer);
        ReadMembers(*transfer, tables, document);
        Must(tables.Commit());
        return transfer;
    }

    // Filled by Paste and not emptied by it. A refused table adds no key, so an empty vector after
    // clear() and Paste means that nothing was made.
    std::vector<HBAbstractKey> pasted;
};

// The destination has just its starter table, so the ids 'Customers' and 'Invoices' bring are free
// and both tables keep their keys.
TEST_F(TableTransferTest, TablesKeepTheirIdsNamesAndIdentityInAnotherFile) {
    const std::vector<HBAbstractKey> keys = Tables();
    ASSERT_EQ(keys.size(), 2u);
    const auto transfer = Paste(Copy(keys));
    EXPECT_EQ(pasted, keys);
    EXPECT_EQ(transfer->GetCreatedCount(), 2u);

    // The comparison comes after Reopen, so that it looks at what the file kept and not merely at
    // what the paste left in memory.
    destination.Reopen();
    for (const HBAbstractKey& key : keys) {
        const DBTable source(File().GetTableCatalog(), key);
        const DBTable copy(destination->GetTableCatalog(), key);
        ASSERT_TRUE(copy.Exists());
        EXPECT_EQ(copy.GetName(), source.GetName());
        EXPECT_EQ(copy.GetDescription(), source.GetDescription());
        EXPECT_EQ(copy.GetTagListString(), source.GetTagListString());
        // A table answers with two identities. With `false` the copy gives the UUID that came with
        // the document, which is the source's; with `true` it gives one of its own, which differs
        // from the source's.
        EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
        EXPECT_NE(copy.GetUUID(true), source.GetUUID(true));
    }
}

TEST_F(TableTransferTest, ATableIsWrittenAsItsElement) {
    const HBAbstractKey customers = Tables().front();
    // The whole text is compared, so the order of attributes and children counts as well: id,
    // comment, name, then UUID and TagList. The description travels as `comment`. UUID values are
    // stripped first because they can't be written down in an expected string, and the id is taken
    // from the key for the same reason.
    EXPECT_EQ(WithoutUUIDs(Copy({customers})),
              "<TFObjectTransfer version=\"2.3.0.0\"><BaseTableCatalog>"
              "<BaseTable id=\"" +
                  std::to_string(customers.GetSerialKeyValue()) +
                  "\" comment=\"People who buy\" name=\"Customers\">"
                  "<UUID/><TagList>crm</TagList></BaseTable>"
                  "</BaseTableCatalog></TFObjectTransfer>");

    // Any other catalog element, in any letter case but this one's, gets nothing.
    const auto transfer = MakeTransfer(kObjectTransferType_Tables, File().GetTableCatalog());
    static_cast<ObjectTransferTables&>(*transfer).SetIncludeFields(false);
    // The blank at the end of "<BaseTable " matters: without it the search would also hit the
    // opening tag of a BaseTableCatalog element. Here a match is wanted, since the lower-case
    // catalog name is accepted; for FieldCatalog below none may be found.
    EXPECT_NE(WriteMembers(*transfer, File().GetTableCatalog(), {customers}, u"basetablecatalog").find("<BaseTable "),
              std::string::npos);
    EXPECT_EQ(WriteMembers(*transfer, File().GetTableCatalog(), {customers}, u"FieldCatalog").find("<BaseTable "),
              std::string::npos);
}

TEST_F(TableTransferTest, ATakenIdIsRefusedAndLoggedWithBothNamesAndUUIDs) {
    // The first paste takes both ids in the destination, so the second one clashes on both. The
    // catalog then stays at three members: the starter table and the two from the first paste.
    const std::string document = Copy(Tables());
    Paste(document);
    pasted.clear();
    const auto transfer = Paste(document);
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(transfer->GetClashCount(), 2u);
    EXPECT_EQ(destination->GetTableCatalog().GetMemberCount(), 3u);
    ASSERT_EQ(logger->entries.size(), 2u);
    // A reference into the logger's vector, good as long as no entry is added; nothing is pasted
    // after this point.
    const RecordingLogger::Entry& entry = logger->entries.front();
    EXPECT_EQ(entry.message, (ResourceId{165, 9}));
    EXPECT_EQ(entry.code, 10016);
    const DBTable source(File().GetTableCatalog(), Tables().front());
    const DBTable existing(destination->GetTableCatalog(), Tables().front());
    ASSERT_EQ(entry.parameters.size(), 2u);
    // Both tables are called Customers, so the UUIDs tell them apart. The first parameter
    // describes the document's table, the second the one that already holds the id.
    EXPECT_EQ(entry.parameters[0], u"\"Customers\" (UUID " + source.GetUUID(true).ConvertToHex() + u')');
    EXPECT_EQ(entry.parameters[1], u"\"Customers\" (UUID " + existing.GetUUID(true).ConvertToHex() + u')');
}

TEST_F(TableTransferTest, WithoutLoggerOrProcessingInformationAClashIsStillCounted) {
    const std::string document = Copy(Tables());
    Paste(document);
    // The callback runs after MakeTransfer has set the transfer up and before the read, so both
    // pointers are null by the time the clash occurs. The count is kept by the transfer itself and
    // doesn't depend on either.
    const auto transfer = Paste(document, [](ObjectTransferBase& transfer) {
        transfer.SetXMLDeserializeLogger(nullptr);
        transfer.SetProcessingInfo(nullptr);
    });
    EXPECT_EQ(transfer->GetClashCount(), 2u);
    EXPECT_TRUE(logger->entries.empty());
}

TEST_F(TableTransferTest, AddOnInstallsMakeNewKeysAndUniqueNames) {
    const std::string document = Copy({Tables().front()});
    // Puts Customers into the destination under its own key, so that in both modes below the key
    // and the name are already taken.
    Paste(document);
    for (const uint32_t mode :
         {ObjectTransferProcessingMode::kAddonInstall, ObjectTransferProcessingMode::kAddonUpdate}) {
        // Emptied in each round so that front() is the key made in this mode, not the one of the
        // round before.
        pasted.clear();
        Paste(document, [&](ObjectTransferBase& transfer) { SetMode(transfer, mode); });
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_NE(pasted.front(), Tables().front());
        EXPECT_NE(destination->GetTableCatalog().GetMemberName(pasted.front()), u"Customers");
    }
    // The starter table, the plain paste and one table per mode: 1 + 1 + 2 = 4.
    EXPECT_EQ(destination->GetTableCatalog().GetMemberCount(), 4u);
    // Each new name is logged with the name that the document gives, and nothing else.
    ASSERT_EQ(logger->entries.size(), 2u);
    // The plain paste found its name free and logged nothing, so the two entries belong to the two
    // modes. Code 0 sets a renaming apart from a refused id, which is logged with 10016.
    for (const RecordingLogger::Entry& entry : logger->entries) {
        EXPECT_EQ(entry.message, StringId::kTransferTableRenamed);
        EXPECT_EQ(entry.code, 0);
        ASSERT_EQ(entry.parameters.size(), 3u);
        EXPECT_EQ(entry.parameters[0], u"Customers");
        EXPECT_NE(entry.parameters[1], u"Customers");
    }
}

TEST_F(TableTransferTest, TheOwnerIdTravelsAndAnAddOnStampsItsOwn) {
    const HBAbstractKey customers = Tables().front();
    const HBAbstractKey invoices = Tables().back();
    // Three different ids, so that a check can't pass because the wrong one was stored.
    const unistring owner = UUniqueID::GenerateAsHex();
    const unistring pasting = UUniqueID::GenerateAsHex();
    const unistring addOn = UUniqueID::GenerateAsHex();
    {
        // The owner id has to be committed before Copy runs, as the document is written from the
        // file's state at that moment. Invoices deliberately gets none.
        DBTable table(File().GetTableCatalog(), customers);
        Must(table.Open());
        table.SetOwnerID(owner);
        Must(table.Commit());
    }
    const std::string document = Copy({customers, invoices});
    EXPECT_NE(document.find("<OwnerID>" + owner.ToUTF8() + "</OwnerID>"), std::string::npos) << document;

    // A paste keeps the document's owner id; a member that has none, or none that is a UUID, gets the transfer's.
    Paste(document, [&](ObjectTransferBase& transfer) { transfer.SetOwnerID(pasting); });
    ASSERT_EQ(pasted.size(), 2u);
    // Customers came with an owner id and keeps it although the transfer has another; Invoices
    // came without and takes the transfer's.
    EXPECT_EQ(DBTable(destination->GetTableCatalog(), customers).GetOwnerID(), owner);
    EXPECT_EQ(DBTable(destination->GetTableCatalog(), invoices).GetOwnerID(), pasting);

    // An add-on's installation stamps its own owner id on everything it brings.
    pasted.clear();
    Paste(document, [&](ObjectTransferBase& transfer) {
        SetMode(transfer, ObjectTransferProcessingMode::kAddonInstall);
        transfer.SetOwnerID(addOn);
    });
    // The ids are taken by the first paste, so the add-on's tables have new keys. They are looked
    // up through `pasted`, because `customers` and `invoices` still mean the earlier tables.
    ASSERT_EQ(pasted.size(), 2u);
    for (const HBAbstractKey& key : pasted) EXPECT_EQ(DBTable(destination->GetTableCatalog(), key).GetOwnerID(), addOn);
}

TEST_F(TableTransferTest, ReplaceRewritesTheTableOfKeyB) {
    const HBAbstractKey customers = Tables().front();
    const HBAbstractKey invoices = Tables().back();
    std::string document = Copy({customers});
    // The document's table goes over the invoices.
    ObjectTransferTables transfer;
    transfer.SetCatalogs(&File().GetTableCatalog(), nullptr);
    ParsedMember member = FirstMember(document);
    // Replace writes over the table named by key B, the second argument of SetReplacementMode.
    // Until that is set there is no target and the result is -1.
    EXPECT_EQ(transfer.Replace(*member.tree, member.element).GetNumber(), -1);  // without key B

    // Open gives back an error value, so false means success. Replace works inside this Open and
    // the Commit below.
    ASSERT_FALSE(File().GetTableCatalog().Open());
    transfer.SetReplacementMode(nullptr, &invoices);
    // Customers itself is still in this catalog, so the document's table is given a name that no
    // other table here has.
    member.tree->SetAttribute(u"name", u"Clients", member.element);
    EXPECT_TRUE(transfer.Replace(*member.tree, member.element).IsOK());
    Must(File().GetTableCatalog().Commit());
    const DBTable replaced(File().GetTableCatalog(), invoices);
    EXPECT_EQ(replaced.GetName(), u"Clients");
    EXPECT_EQ(replaced.GetDescription(), u"People who buy");
}

TEST_F(TableTransferTest, AReplaceWhoseNameIsRefusedFailsAndKeepsTheTable) {
    const HBAbstractKey invoices = Tables().back();
    ObjectTransferTables transfer;
    transfer.SetCatalogs(&File().GetTableCatalog(), nullptr);
    transfer.SetReplacementMode(nullptr, &invoices);
    ParsedMember member = FirstMember(Copy({Tables().front()}));
    // An empty name is refused, which makes Replace fail.
    member.tree->SetAttribute(u"name", u"", member.element);
    ASSERT_FALSE(File().GetTableCatalog().Open());
    EXPECT_EQ(transfer.Replace(*member.tree, member.element).GetNumber(), -1);
    // Committing after the failure is part of the check: anything Replace had already changed
    // would be stored now. The document carries the description "People who buy", so the empty one
    // found below shows that none of it reached Invoices.
    Must(File().GetTableCatalog().Commit());
    const DBTable kept(File().GetTableCatalog(), invoices);
    EXPECT_EQ(kept.GetName(), u"Invoices");
    EXPECT_EQ(kept.GetDescription(), u"");
}

TEST_F(TableTransferTest, OlderDocumentsLeaveShadowTablesOutAndReadTheRest) {
    const std::string document =
        "<TFObjectTransfer version=\"1.0.0.0\"><BaseTableCatalog>"
        "<BaseTable id=\"300\" shadow=\"true\" name=\"Remote\"/>"
        "<BaseTable id=\"301\" name=\"Local\"/>"
        "<Field id=\"302\" name=\"NotATable\"/>"
        "</BaseTableCatalog></TFObjectTransfer>";
    // Of the three members just 301 is made: 300 is marked as a shadow table and 302 isn't a
    // BaseTable element. With the starter table that gives the two members counted below.
    Paste(document);
    EXPECT_EQ(pasted, std::vector<HBAbstractKey>{HBAbstractKey(301)});
    destination.Reopen();
    EXPECT_EQ(destination->GetTableCatalog().GetMemberName(HBAbstractKey(301)), u"Local");
    EXPECT_EQ(destination->GetTableCatalog().GetMemberCount(), 2u);
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

TEST_F(TableTransferTest, FieldsTravelInsideTheirTable) {
    const HBAbstractKey customers = Tables().front();
    // Copy isn't used because it turns the fields off; this transfer keeps the setting it was made
    // with.
    const auto writer = MakeTransfer(kObjectTransferType_Tables, File().GetTableCatalog());
    const std::string document = WriteMembers(*writer, File().GetTableCatalog(), {customers}, u"BaseTableCatalog");
    EXPECT_NE(document.find("<FieldCatalog><ObjectList membercount=\"3\"><Field id=\"1\" name=\"ID\""),
              std::string::npos)
        << document;
    Paste(document,
          [](ObjectTransferBase& transfer) { static_cast<ObjectTransferTables&>(transfer).SetIncludeFields(true); });
    destination.Reopen();
    const DBFieldCatalog& fields = destination->GetFieldCatalog(customers);
    ASSERT_EQ(fields.GetMemberCount(), 3u);
    for (const HBAbstractKey& key : File().GetFieldCatalog(customers).GetMemberKeys()) {
        EXPECT_EQ(fields.GetMemberName(key), File().GetFieldCatalog(customers).GetMemberName(key));
    }

    // Every field that stands in the list is read, whatever its count says.
    for (const auto& [count, expected] : std::vector<std::pair<std::string, size_t>>{{"2", 3}, {"0", 3}, {"", 3}}) {
        // The tables are named T2, T0 and T, and an empty count leaves the attribute out
        // altogether. The three Field elements are the same in each round, so 3 is expected
        // whether the count is too low, zero or absent.
        const std::string table = "<R><BaseTableCatalog><BaseTable id=\"140\" name=\"T" + count +
                                  "\"><FieldCatalog><ObjectList" +
                                  (count.empty() ? std::string() : " membercount=\"" + count + "\"") +
                                  "><Field id=\"1\" name=\"A\"/><Field id=\"2\" name=\"B\"/><Field id=\"3\" "
                                  "name=\"C\"/></ObjectList></FieldCatalog></BaseTable></BaseTableCatalog></R>";
        pasted.clear();
        Paste(table, [](ObjectTransferBase& transfer) {
            static_cast<ObjectTransferTables&>(transfer).SetIncludeFields(true);
        });
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_EQ(destination->GetFieldCatalog(pasted.front()).GetMemberCount(), expected) << count;
        // Frees id 140 for the next round. If the table stayed, the next document would clash with
        // it and `pasted` would be empty.
        DBTable table140(destination->GetTableCatalog(), pasted.front());
        Must(table140.Delete());
    }
}

}  // namespace
}  // namespace Zelto::Test
