/*
 * Tests how table occurrences are copied from a source file to a destination as XML, and how an
 * existing one is replaced from such an element. Copy turns source occurrences into a document
 * string, and Paste reads one into the destination and records the resulting keys in the fixture's
 * `pasted` list. The tests then compare name, definition, look and UUIDs, or check the document
 * itself. Other cases cover the processing mode, the grammar version, id clashes, failed replaces
 * and a base table that lies in another file.
 */
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrences.h"

namespace Zelto::Test {
namespace {

using ViewState = DBTableAlias::ViewState;

struct TableOccurrenceTransferTest : CatalogTransferFixture {
    // Gives the customers occurrence a look unlike the default, so that a lost attribute shows up
    // in the tests. The second occurrence, "Buyers", stands on the same base table, which makes
    // two occurrences of one table available.
    TableOccurrenceTransferTest() {
        DBTableAlias occurrence(File(), customers.occurrence);
        Must(occurrence.Open());
        // The rectangle is given as left, top, width and height: 40 + 160 puts the right edge at
        // 200, and 30 + 90 puts the bottom at 120. The 120 that follows is a separate height
        // attribute, not the rectangle's bottom.
        Must(occurrence.SetViewAttributes({CoordRect(40, 30, 160, 90), 120, ViewState::kCollapsed, 0x3366CCCC}));
        Must(occurrence.Commit());
        second = AddOccurrence(File(), u"Buyers", DBTableAlias(File(), customers.occurrence).GetBaseTableKey());
    }
    DBTableAliasCatalog& Occurrences() const { return File().GetTableAliasCatalog(); }
    DBTableAliasCatalog& Pasted() const { return destination->GetTableAliasCatalog(); }
    std::string Copy(const std::vector<HBAbstractKey>& keys) {
        const auto transfer = MakeTransfer(kObjectTransferType_TableOccurrences, Occurrences());
        return WriteMembers(*transfer, Occurrences(), keys, u"TableOccurrenceCatalog");
    }
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document,
                                              const ObjectTransferXMLVersion& version = kCurrentXMLVersion,
                                              uint32_t mode = ObjectTransferProcessingMode::kCopyPaste) {
        // The mode and the key list have to be set before ReadMembers does the work. Keys are
        // appended to `pasted`, so several pastes in one test add up. The transfer is returned so
        // that a test can ask it for its clash count.
        auto transfer = MakeTransfer(kObjectTransferType_TableOccurrences, Pasted(), nullptr, version);
        SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        ReadMembers(*transfer, Pasted(), document);
        return transfer;
    }

    HBAbstractKey second;
};

TEST_F(TableOccurrenceTransferTest, OccurrencesReachTheirPastedTablesWithTheirLook) {
    const std::vector<HBAbstractKey> keys{customers.occurrence, invoices.occurrence, second};
    // The tables go first because the occurrences refer to them by their base table.
    CopyTables();
    Paste(Copy(keys));
    // In copy and paste mode the occurrences keep their source keys, in document order. The
    // comparison also needs `pasted` to hold no table keys when Paste starts.
    EXPECT_EQ(pasted, keys);

    destination.Reopen();
    for (const HBAbstractKey& key : keys) {
        const DBTableAlias source(File(), key);
        const DBTableAlias copy(destination.File(), key);
        ASSERT_TRUE(copy.Exists());
        EXPECT_EQ(copy.GetName(), source.GetName());
        EXPECT_EQ(copy.GetDefinition(), source.GetDefinition());
        EXPECT_EQ(copy.GetViewAttributes(), source.GetViewAttributes());
        // The copy remembers the source's own UUID (true) as its source UUID (false).
        EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
    }
    // The loop would also pass if source and copy had both lost the state, so it is checked once
    // against the fixed value.
    EXPECT_EQ(DBTableAlias(destination.File(), customers.occurrence).GetViewAttributes().state, ViewState::kCollapsed);
}

TEST_F(TableOccurrenceTransferTest, IgnoringPositionsLeavesTheRectangleEmptyAndKeepsTheRestOfTheLook) {
    CopyTables();
    // Paste is not used here because the option must be set on the transfer between its creation
    // and the reading.
    auto transfer = MakeTransfer(kObjectTransferType_TableOccurrences, Pasted());
    auto& occurrences = dynamic_cast<ObjectTransferTableOccurrences&>(*transfer);
    EXPECT_FALSE(occurrences.GetIgnorePositions());
    occurrences.SetIgnorePositions(true);
    SetMode(*transfer, ObjectTransferProcessingMode::kCopyPaste);
    transfer->SetKeys(&pasted);
    ReadMembers(*transfer, Pasted(), Copy({customers.occurrence}));
    ASSERT_EQ(pasted.size(), 1u);
    const DBTableAlias::ViewAttributes view = DBTableAlias(destination.File(), pasted.front()).GetViewAttributes();
    // Only the rectangle is dropped. The height of 120 is an attribute of its own and survives,
    // along with the state and the color.
    EXPECT_EQ(view.bounds, CoordRect());
    EXPECT_EQ(view.height, 120);
    EXPECT_EQ(view.state, ViewState::kCollapsed);
    EXPECT_EQ(view.color, 0x3366CCCCu);
}

TEST_F(TableOccurrenceTransferTest, AnOccurrenceIsWrittenAsItsElement) {
    // The table's id is looked up at run time, since it need not equal the id of the occurrence.
    const std::string table =
        std::to_string(DBTableAlias(File(), customers.occurrence).GetBaseTableKey().GetSerialKeyValue());
    // The rectangle 40, 30, 160, 90 is written as edges: top 30, left 40, bottom 120, right 200.
    // The color 0x3366CCCC splits into bytes from red to alpha: 0x33 = 51, 0x66 = 102, 0xCC = 204,
    // and the last 0xCC as a fraction, 204 / 255 = 0.80. UUIDs are blanked before the comparison
    // because they differ from run to run.
    EXPECT_EQ(WithoutUUIDs(Copy({customers.occurrence})),
              "<TFObjectTransfer version=\"2.3.0.0\"><TableOccurrenceCatalog>"
              "<TableOccurrence View=\"Collapse\" height=\"120\" id=\"" +
                  std::to_string(customers.occurrence.GetSerialKeyValue()) +
                  "\" name=\"Customers\" type=\"Local\"><UUID/>"
                  "<BaseTableSourceReference type=\"BaseTableReference\"><BaseTableReference id=\"" +
                  table +
                  "\" name=\"Customers\" UUID=\"\"></BaseTableReference></BaseTableSourceReference>"
                  "<CoordRect top=\"30\" left=\"40\" bottom=\"120\" right=\"200\"></CoordRect>"
                  "<Color red=\"51\" green=\"102\" blue=\"204\" alpha=\"0.80\"></Color><TagList></TagList>"
                  "</TableOccurrence></TableOccurrenceCatalog></TFObjectTransfer>");
}

TEST_F(TableOccurrenceTransferTest, ViewStatesReadAndWriteByTheirNames) {
    // Both directions fall back to the full state: the value 5 is written as "Full", and the
    // unknown name "Hidden" is read as kFull. Names are matched without regard to case.
    EXPECT_EQ(ObjectTransferTableOccurrences::GetViewStateValue(static_cast<ViewState>(5)), u"Full");
    EXPECT_EQ(ObjectTransferTableOccurrences::GetViewStateValue(ViewState::kRelated), u"Related");
    EXPECT_EQ(ObjectTransferTableOccurrences::GetViewStateType(u"collapse"), ViewState::kCollapsed);
    EXPECT_EQ(ObjectTransferTableOccurrences::GetViewStateType(u"RELATED"), ViewState::kRelated);
    EXPECT_EQ(ObjectTransferTableOccurrences::GetViewStateType(u"Hidden"), ViewState::kFull);
}

TEST_F(TableOccurrenceTransferTest, ABareElementGetsTheDefaultLook) {
    // The id lies ten past that of `second`, and the element names no base table, yet an
    // occurrence is still made from it.
    Paste("<R><TableOccurrenceCatalog><TableOccurrence id=\"" + std::to_string(second.GetSerialKeyValue() + 10) +
          "\" name=\"Bare\"/></TableOccurrenceCatalog></R>");
    ASSERT_EQ(pasted.size(), 1u);
    const DBTableAlias::ViewAttributes view = DBTableAlias(destination.File(), pasted.front()).GetViewAttributes();
    // In red, green, blue, alpha order this is opaque black: three zero bytes and an alpha of 255.
    EXPECT_EQ(view.color, 0x000000FFu);
    EXPECT_EQ(view.bounds, CoordRect());
    EXPECT_EQ(view.state, ViewState::kFull);
}

TEST_F(TableOccurrenceTransferTest, OlderGrammarsReadNoOccurrence) {
    const std::string document = Copy({second});
    // The document was written in the current grammar, so the older version set on the reader is
    // what makes it skip the element.
    const auto transfer = Paste(document, kTamrinXMLVersion);
    EXPECT_TRUE(pasted.empty());
    EXPECT_FALSE(DBTableAlias(destination.File(), second).Exists());
    const auto parsed = FirstMember(document);
    ObjectTransferTableOccurrences replacer;
    replacer.SetCatalogs(&Pasted(), nullptr);
    replacer.SetXMLVersion(kTamrinXMLVersion);
    // The destination must already have an occurrence of its own here, because front() on an empty
    // list is undefined.
    const HBAbstractKey existing = Pasted().GetMemberKeys().front();
    replacer.SetReplacementMode(nullptr, &existing);
    // The key is valid, and the same setup succeeds under the current version in the replace test
    // below, so this failure comes from the version.
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);
}

TEST_F(TableOccurrenceTransferTest, AddOnInstallsMakeNewKeysAndUniqueNames) {
    const std::string document = Copy({second});
    // An add-on install does not take over the id in the document. The first one finds the name
    // "Buyers" free and keeps it, while the second gets another key and has to take a different
    // name.
    Paste(document, kCurrentXMLVersion, ObjectTransferProcessingMode::kAddonInstall);
    Paste(document, kCurrentXMLVersion, ObjectTransferProcessingMode::kAddonInstall);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(pasted[0], second);
    EXPECT_NE(pasted[0], pasted[1]);
    EXPECT_EQ(Pasted().GetMemberName(pasted[0]), u"Buyers");
    EXPECT_NE(Pasted().GetMemberName(pasted[1]), u"Buyers");

    // Under its own id the second paste is refused.
    Paste(document);
    // Each Paste makes its own transfer, so the clash count of 1 belongs to this last paste alone.
    const auto transfer = Paste(document);
    EXPECT_EQ(transfer->GetClashCount(), 1u);
    ASSERT_FALSE(logger->entries.empty());
    EXPECT_EQ(logger->entries.back().message, (ResourceId{165, 10}));
}

TEST_F(TableOccurrenceTransferTest, ReplaceRewritesTheOccurrenceOfKeyB) {
    const HBAbstractKey existing = Pasted().GetMemberKeys().front();
    auto parsed = FirstMember(Copy({customers.occurrence}));
    ObjectTransferTableOccurrences replacer;
    replacer.SetCatalogs(&Pasted(), nullptr);
    replacer.SetXMLVersion(kCurrentXMLVersion);
    replacer.SetReplacementMode(nullptr, &existing);
    // The occurrence keeps its key in the destination and takes its name and look from the
    // element, although that was written for another key.
    EXPECT_TRUE(replacer.Replace(*parsed.tree, parsed.element).IsOK());
    EXPECT_EQ(Pasted().GetMemberName(existing), u"Customers");
    EXPECT_EQ(DBTableAlias(destination.File(), existing).GetViewAttributes().state, ViewState::kCollapsed);

    // A name that cannot be given fails the replace and leaves the occurrence as it was.
    parsed.tree->SetAttribute(u"name", u"", parsed.element);
    // The view state is changed together with the empty name to show that nothing is applied in
    // part: had the look been stored before the name failed, the state would now be kRelated.
    parsed.tree->SetAttribute(u"View", u"Related", parsed.element);
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    EXPECT_EQ(Pasted().GetMemberName(existing), u"Customers");
    EXPECT_EQ(DBTableAlias(destination.File(), existing).GetViewAttributes().state, ViewState::kCollapsed);
}

TEST_F(TableOccurrenceTransferTest, AnOccurrenceOfAnotherFileIsWrittenAsExternal) {
    const UniversalPath path = UniversalPath::FromUserEntryFormat(Path().GetUserEntryFormat() + u".Stock");
    std::shared_ptr<DBFileUser> stock;
    Must(Session().CreateFileUser(path, Locale(), stock));
    AddTable(*stock, u"Parts");
    // The reference starts without a key and gets one from Create. It is committed before the
    // occurrence is added, which needs that key to say which file its table is in.
    DBFileReference reference(File().GetFileRefCatalog(), KUnknown);
    Must(reference.Create());
    Must(reference.SetName(u"Stock"));
    Must(reference.SetUniversalPathListFromString(path.GetUserEntryFormat()));
    Must(reference.Commit());
    // The table key comes from the other file's catalog, where back() is the table just added, and
    // has meaning only together with the reference's key.
    const HBAbstractKey parts =
        AddOccurrence(File(), u"Parts", stock->GetTableCatalog().GetMemberKeys().back(), reference.GetKey());
    const std::string document = Copy({parts});
    // Only the parts that mark the occurrence as external are looked for. A table of the same file
    // gives "Local" and "BaseTableReference" in these two places.
    EXPECT_NE(document.find("name=\"Parts\" type=\"External\""), std::string::npos) << document;
    EXPECT_NE(document.find("<BaseTableSourceReference type=\"ExternalDataSourceReference\">"), std::string::npos);
}

}  // namespace
}  // namespace Zelto::Test
