/*
 * Runs imports against a table of customers and checks which records an action adds, overwrites,
 * matches, refuses or leaves alone. A test writes rows to Source(), lets TryImport or a
 * ScriptedImport of its own import them, and then compares four results: the stored table through
 * Values, the window's found set through Found, the counts of the summary, and the errors that
 * were shown. Records that must be found have to exist before the window is first opened, because
 * updates work on the found set. The later tests turn to what ends an import early: a stop by the
 * user, bad bytes, a full disk and limited privileges.
 */
#include "ImportFixture.h"
#include "basekit/text/Text.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/impexp/import/ImportError.h"
#include "engine/impexp/import/RecordImporter.h"
#include "engine/impexp/spec/TFXMLImportProfile.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "support/basekit/FileSizeLimit.h"

namespace Zelto::Test {
namespace {

using testing::ElementsAre;

// Values and Found answer different questions: the first reads every stored record in order of
// creation, the second the window's set alone, so a record can be stored and yet not be found.
class ImportActionsTest : public ImportFixture {
protected:
    /// Customers with these names and cities, which the window then finds.
    void AddCustomers(const std::vector<std::pair<std::string, std::string>>& customersToAdd) {
        for (const auto& [name, city] : customersToAdd) {
            // Records are made in the order of the list, which is the order in which Values gives
            // them back.
            AddRecord(File(), {{customers.name, name}, {customers.city, city}});
        }
        // The first call opens the window on the records just made. Where a window is open already
        // its found set stays as it was, and the updating tests build on that: a customer added
        // later is no candidate until all records are found again.
        Window();
    }

    Texts Found(const DBFieldSpec& field) { return GetColumn(Window().GetFoundSet(), field); }

    // The returned function copies both arguments, as it runs after this call has ended. It
    // replaces the flags but leaves the mapping, so the fields given to TryImport still hold.
    static ConfigureImport Acting(TImportAction action, std::vector<TImportFlags> flags = {}) {
        return [action, flags](ScriptedImport& manager) {
            manager.action = action;
            manager.flags = flags;
        };
    }
};

TEST_F(ImportActionsTest, AddingLeavesTheNewRecordsFound) {
    AddCustomers({{"Ada", "London"}});
    // An empty column is still a column: "Cy," makes a record without a city and ",Rome" one
    // without a name, so three rows make three records.
    WriteFile(Source(), "Bob,Oslo\r\nCy,\r\n,Rome\r\n");
    EXPECT_EQ(TryImport(FTCommaSep, {customers.name, customers.city}), Error::kNone);
    EXPECT_EQ(Values(customers.name), (Texts{"Ada", "Bob", "Cy", ""}));
    // London is absent, as the added records take the place of the old found set instead of
    // joining it.
    EXPECT_EQ(Found(customers.city), (Texts{"Oslo", "", "Rome"}));
    EXPECT_TRUE(lastSummary.shown);
    EXPECT_EQ(lastSummary.imported, 3);
    EXPECT_EQ(lastSummary.failed + lastSummary.fieldErrors, 0);
}

TEST_F(ImportActionsTest, RepetitionsPastAFieldsOwnAreLeftAndTheNextColumnsStillFound) {
    // Two repetitions, so the first row's x and y fit and its z does not. In the source below,
    // "\x1D" ends its literal each time because a hex escape runs on over hex digits: the B of
    // "Bo" would become part of it.
    const DBFieldSpec tags = AddCustomerField(u"Tags", DBDataType::kText, 2);
    // Each value is followed by one repetition more than its field holds, the second row's by none.
    WriteFile(Source(),
              "Bob\x1D"
              "Bo,x\x1D"
              "y\x1D"
              "z,Oslo\r\nCy,w,Rome\r\n");
    EXPECT_EQ(TryImport(FTCommaSep, {customers.name, tags, customers.city}), Error::kNone);
    EXPECT_EQ(Values(customers.name), (Texts{"Bob", "Cy"}));
    EXPECT_EQ(Values(tags), (Texts{"x", "w"}));
    // The second row gave w alone, so its second repetition stays empty.
    EXPECT_EQ(Values(tags.WithRepetition(2)), (Texts{"y", ""}));
    EXPECT_EQ(Values(customers.city), (Texts{"Oslo", "Rome"}));
    EXPECT_EQ(lastSummary.imported, 2);
    // The repetitions left out, "Bo" and "z", count neither as failed records nor as field errors.
    EXPECT_EQ(lastSummary.failed + lastSummary.fieldErrors, 0);
}

// Here a row finds its record by position: the first row goes to the first found record, and so
// on. Three imports in turn meet more rows than records, the same with the rest added, and fewer
// rows than records.
TEST_F(ImportActionsTest, ReplacingOverwritesTheFoundRecordsInOrder) {
    const std::string seven = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n";
    const std::vector<std::pair<std::string, std::string>> five{
        {"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}};
    AddCustomers(five);
    WriteFile(Source(), seven);
    // Rows 1 to 5 use up the five found records; rows 6 and 7 have no record left and are dropped.
    EXPECT_EQ(TryImport(FTCommaSep, {customers.name}, Acting(TImportAction::kUpdate)), Error::kNone);
    EXPECT_EQ(Values(customers.name), (Texts{"1", "2", "3", "4", "5"}));
    // The city is not mapped in this import, so overwriting a record leaves it alone.
    EXPECT_EQ(Values(customers.city), (Texts{"A", "B", "C", "D", "E"}));
    // The surplus is told as an alert while the import itself returns kNone.
    EXPECT_THAT(Alerts().errors, ElementsAre(ImportError::kMoreSourceRecords));

    // Alerts gather over several imports, and the checks below compare the whole list.
    Alerts().errors.clear();
    EXPECT_EQ(
        TryImport(FTCommaSep, {customers.city}, Acting(TImportAction::kUpdate, {TImportFlags::kAddRemainingRecords})),
        Error::kNone);
    EXPECT_EQ(Values(customers.city), (Texts{"1", "2", "3", "4", "5", "6", "7"}));
    // The two added records join the five overwritten ones in the found set, which gives the next
    // import seven targets.
    EXPECT_EQ(Found(customers.city).size(), 7u);
    EXPECT_TRUE(Alerts().errors.empty());

    WriteFile(Source(), "x\r\ny\r\n");
    EXPECT_EQ(TryImport(FTCommaSep, {customers.name}, Acting(TImportAction::kUpdate)), Error::kNone);
    // Two rows change two records; 3, 4 and 5 keep their names. The last two were made by the
    // import of cities and never had a name.
    EXPECT_EQ(Values(customers.name), (Texts{"x", "y", "3", "4", "5", "", ""}));
    EXPECT_THAT(Alerts().errors, ElementsAre(ImportError::kMoreTargetRecords));
}

TEST_F(ImportActionsTest, UpdatingMatchesEveryFoundRecordWithTheSameValues) {
    // Two records share a name, and one has none, to show that an empty match value does not pair
    // up with an empty field.
    AddCustomers({{"Ada", "London"}, {"Grace", "London"}, {"Ada", "Paris"}, {"", "Nowhere"}});
    WriteFile(Source(), "Ada,Rome\r\nZed,Oslo\r\n,Lima\r\nGrace,\r\n");
    // The kMatch column is compared and selects the records; the kImport column is what gets
    // written to them.
    const Mapping matchByName{{customers.name, MappingOption::kMatch}, {customers.city, MappingOption::kImport}};
    const auto matching = [&](std::vector<TImportFlags> flags) {
        return [&, flags](ScriptedImport& manager) {
            Acting(TImportAction::kUpdateOnMatch, flags)(manager);
            // This runs after TryImport has filled the mapping from its fields, so it replaces
            // that mapping, and the calls can pass an empty list.
            manager.mapping = matchByName;
        };
    };

    // A row without any match value matches nothing, and is refused.
    EXPECT_EQ(TryImport(FTCommaSep, {}, matching({})), ImportError::kIncomplete);
    // Only ",Lima" counts as failed. Zed's row has a match value that no record shares, and it is
    // passed over without being counted.
    EXPECT_EQ(lastSummary.failed, 1);
    // Ada's row reaches both Adas. Grace's row carries an empty city, which overwrites London with
    // nothing rather than keeping it.
    EXPECT_EQ(Values(customers.city), (Texts{"Rome", "", "Rome", "Nowhere"}));
    // The update narrows the found set to the records that it matched, so the nameless one drops
    // out.
    EXPECT_EQ(Found(customers.name), (Texts{"Ada", "Grace", "Ada"}));

    // Only the records that were found are candidates, and a row without any match value is not added either.
    AddCustomers({{"Ada", "Kept"}});
    EXPECT_EQ(TryImport(FTCommaSep, {}, matching({TImportFlags::kAddRemainingRecords})), ImportError::kIncomplete);
    EXPECT_EQ(lastSummary.failed, 1);
    // Zed now becomes a record, after the Ada that was added by hand and lies outside the found
    // set.
    EXPECT_EQ(Values(customers.name), (Texts{"Ada", "Grace", "Ada", "", "Ada", "Zed"}));
    EXPECT_EQ(Values(customers.city), (Texts{"Rome", "", "Rome", "Nowhere", "Kept", "Oslo"}));

    // With every column mapped as kImport there is nothing to match by, and the import is refused.
    EXPECT_EQ(TryImport(FTCommaSep, {customers.city}, Acting(TImportAction::kUpdateOnMatch)),
              Error::kImportMatchFieldsMissing);
}

TEST_F(ImportActionsTest, UpdatingCountsEachStoredRecordOnceWhereverTheBatchesEnd) {
    struct FullBatch {
        // The size is a static setting that outlives the import, so the destructor sets it back to
        // 0 even when an assertion leaves a round early.
        explicit FullBatch(int64_t records) { RecordImporter::SetFullBatch(records); }
        ~FullBatch() { RecordImporter::SetFullBatch(0); }
    };
    // Ada and Grace are there before; Zed is added by the second row and is no candidate for the fourth, which adds
    // another; the sixth row matches nothing, and is refused. Four records are stored, whichever rows share a batch.
    // Each round has names of its own.
    for (const int64_t batch : {1, 2, 3, 4, 5, 7, 1000}) {
        SCOPED_TRACE(batch);
        // Records of earlier rounds stay in the file and are found again, so a shared name would
        // match them too.
        const std::string ada = "Ada" + std::to_string(batch), grace = "Grace" + std::to_string(batch),
                          zed = "Zed" + std::to_string(batch);
        AddCustomers({{ada, "London"}, {grace, "London"}});
        // From the second round on the window is already open and still shows what the last import
        // left, without the two new customers.
        ASSERT_FALSE(Window().GetDataEntryModel().FindAllRecords());
        WriteFile(Source(), ada + ",r1\r\n" + zed + ",r2\r\n" + ada + ",r3\r\n" + zed + ",r4\r\n" + grace +
                                ",r5\r\n,r6\r\n" + ada + ",r7\r\n" + grace + ",r8\r\n");
        const FullBatch limit(batch);
        EXPECT_EQ(TryImport(FTCommaSep, {},
                            [&](ScriptedImport& manager) {
                                Acting(TImportAction::kUpdateOnMatch, {TImportFlags::kAddRemainingRecords})(manager);
                                manager.mapping = {{customers.name, MappingOption::kMatch},
                                                   {customers.city, MappingOption::kImport}};
                            }),
                  ImportError::kIncomplete);
        const Texts names = Values(customers.name), cities = Values(customers.city);
        // Guards the iterators below, which step back four places from the end.
        ASSERT_GE(names.size(), 4u);
        EXPECT_EQ(Texts(names.end() - 4, names.end()), (Texts{ada, grace, zed, zed}));
        // The last row for a record wins: Ada gets r1, r3 and then r7, Grace r5 and then r8. Both
        // Zeds keep the row that made them.
        EXPECT_EQ(Texts(cities.end() - 4, cities.end()), (Texts{"r7", "r8", "r2", "r4"}));
        EXPECT_EQ(Found(customers.name).size(), 4u);
        // Seven rows are accepted but four records stored: three rows went to Ada, two to Grace,
        // and one to each Zed.
        EXPECT_EQ(lastSummary.imported, 4);
        EXPECT_EQ(lastSummary.failed, 1);
        EXPECT_EQ(lastSummary.fieldErrors, 0);
    }
}

TEST_F(ImportActionsTest, AContainerColumnLeavesTheOtherColumnsOfAMatchedRecord) {
    // The container column lies between the match column and the city, so a fault in handling it
    // would show in the column after it.
    const DBFieldSpec photo = AddCustomerField(u"Photo", DBDataType::kContainer);
    AddCustomers({{"Ada", "London"}});
    WriteFile(Source(), R"(<?xml version="1.0" encoding="UTF-8"?>
<TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><METADATA>
<FIELD NAME="Name" TYPE="TEXT"/><FIELD NAME="Photo" TYPE="CONTAINER"/><FIELD NAME="City" TYPE="TEXT"/>
</METADATA><RESULTSET FOUND="1"><ROW><COL><DATA>Ada</DATA></COL><COL><DATA>x.png</DATA></COL>
<COL><DATA>Rome</DATA></COL></ROW></RESULTSET></TFPXMLRESULT>)");
    EXPECT_EQ(TryImport(FTXML, {},
                        [&](ScriptedImport& manager) {
                            Acting(TImportAction::kUpdateOnMatch)(manager);
                            manager.mapping = {{customers.name, MappingOption::kMatch},
                                               {photo, MappingOption::kImport},
                                               {customers.city, MappingOption::kImport}};
                            manager.profile = [](TFTranslationProfile& profile) {
                                // The cast to a reference throws if the profile is of another
                                // kind, so the setting cannot be skipped unnoticed.
                                dynamic_cast<TFXMLImportProfile&>(profile).SetXMLIndex(XMLSourceKind::kFile);
                            };
                        }),
              Error::kNone);
    EXPECT_EQ(Values(customers.city), (Texts{"Rome"}));
}

TEST_F(ImportActionsTest, ProgressRunsThroughTheFileAndAStopKeepsOnlyCommittedBatches) {
    Window();
    std::string rows;
    for (int row = 0; row < 2500; ++row) rows += "name " + std::to_string(row) + ",city\r\n";
    WriteFile(Source(), rows);

    // Both imports here are built by hand, since TryImport keeps nothing but the summary and the
    // test also needs the progress values and the stop.
    ScriptedImport complete(Window());
    complete.source = Source();
    complete.type = FTCommaSep;
    complete.mapping = {{customers.name, MappingOption::kImport}};
    EXPECT_EQ(complete.PerformImport(), Error::kNone);
    ASSERT_FALSE(complete.progress.empty());
    EXPECT_TRUE(std::ranges::is_sorted(complete.progress));
    // Within the last row, which is read only as far as the columns that are imported.
    EXPECT_LE(complete.progress.back(), std::ssize(rows));
    // The last row, "name 2499,city" with its line end, is 16 bytes long, so this places the final
    // value past that row's start.
    EXPECT_GT(complete.progress.back(), std::ssize(rows) - 16);
    EXPECT_EQ(Values(customers.name).size(), 2500u);

    ScriptedImport stopped(Window());
    stopped.source = Source();
    stopped.type = FTCommaSep;
    stopped.mapping = {{customers.name, MappingOption::kImport}};
    // The rows take 38890 bytes, and three fifths of that is byte 23334, which lies in row 1527
    // counted from 0.
    stopped.stopAt = std::ssize(rows) * 3 / 5;
    // A batch is committed when full, or earlier when it has grown old, which a slow machine decides.
    int64_t committed = -1, open = -1;
    stopped.onStop = [&] {
        // At the stop the table shows the records of the open transaction too. With 1500 new
        // records of which 500 are open, 1000 are committed.
        open = Window().GetTransaction().GetRecordCount();
        committed = std::ssize(Values(customers.name)) - 2500 - open;
    };
    // A stop by the user is no error of the import; it is told through the alert.
    EXPECT_EQ(stopped.PerformImport(), Error::kNone);
    EXPECT_THAT(Alerts().errors, ElementsAre(Error::kUserCanceled));
    const int64_t kept = std::ssize(Values(customers.name)) - 2500;
    EXPECT_EQ(stopped.summary.imported, kept);
    EXPECT_GE(kept, 1000);
    // Without records in an open batch at the stop, the test could not show that they are dropped.
    EXPECT_GT(open, 0);
    EXPECT_EQ(kept, committed);
    // The kept records are the first rows without a gap: if 1000 are kept, index 3499 holds "name
    // 999".
    EXPECT_EQ(Values(customers.name)[2500 + kept - 1], "name " + std::to_string(kept - 1));
}

TEST_F(ImportActionsTest, AFailureBeyondTheSampledRowsEndsTheImport) {
    Window();
    // Far enough into the file that the header has passed it.
    std::string rows;
    for (int row = 0; row < 3000; ++row) rows += "row " + std::to_string(row) + "\r\n";
    // In UTF-8 the byte C3 opens a sequence of two bytes, and 28 cannot be its second.
    WriteFile(Source(), rows + "bad \xC3\x28 bytes\r\nlast\r\n");
    EXPECT_EQ(TryImport(FTCommaSep, {customers.name}), Error::kNone);
    EXPECT_THAT(Alerts().errors, ElementsAre(Error::kInvalidEncoding));
    EXPECT_TRUE(lastSummary.shown);
    EXPECT_EQ(lastSummary.imported, std::ssize(Values(customers.name)));
    // Although 3000 good rows come before the bad one, not all of them are kept.
    EXPECT_LT(lastSummary.imported, 3000);
}

TEST_F(ImportActionsTest, AFullDiskEndsTheImportAndCountsTheBatchItRefusedAsFailed) {
    Window();
    std::string rows;
    // The digits make each row distinct; the 200 letters bring the source to 616890 bytes, enough
    // to run into the limit.
    for (int row = 0; row < 3000; ++row) rows += std::string(200, 'x') + std::to_string(row) + "\r\n";
    WriteFile(Source(), rows);
    const auto size = [](const std::filesystem::path& path) {
        // Asking for the size of a file that does not exist would throw, so such a file counts as
        // 0.
        return std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
    };
    const std::filesystem::path database = Path().GetPosixPath();
    Error error;
    {
        // The limit lives in a block of its own and covers the import alone, not the checks that
        // read the file afterwards.
        const FileSizeLimit limit(std::max(size(database), size(Source())) + 100'000);
        error = TryImport(FTCommaSep, {customers.name});
    }

    // The file may grow by a batch or so. The commit after that fails past the limit, and the import ends there,
    // telling why: what follows in the source is not read.
    EXPECT_EQ(error, ImportError::kIncomplete);
    EXPECT_THAT(Alerts().errors, ElementsAre(Error::kFileTooLarge));
    EXPECT_GT(lastSummary.failed, 0);
    EXPECT_LT(lastSummary.imported + lastSummary.failed, 3000);
    EXPECT_EQ(lastSummary.imported, std::ssize(Values(customers.name)));
    // A batch committed before the failure stays in the file.
    EXPECT_GT(lastSummary.imported, 0);
}

// A clerk may create only the customers that it owns, and each customer enters its creator as its owner. A record
// is judged as it is committed, with the values that it entered and those that the import gave it: the rows that
// enter the clerk are made, one that names another owner is refused and counted so.
TEST_F(ImportActionsTest, ACreateLimitedByACalculationJudgesEachRowAsItIsCommitted) {
    // Entering the creator's account name at creation is what lets the clerk's rows pass without
    // an owner in the source.
    const DBFieldSpec owner = AddField(File(), customers.occurrence, u"Owner", DBDataType::kText, [&](DBField& field) {
        field.SetOptions(DBField::kEnterVariable);
        field.SetEntryVariable(DBField::EntryVariable::kCreationAccountName);
    });
    const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks", [&](DBPrivileges& set) {
        const HBAbstractKey table = File().GetTableAliasCatalog().GetBaseTableKey(customers.occurrence);
        Must(
            set.SetTableAccess(table, {DBAccess::RowLevel::kLimited, DBAccess::RowLevel::kAll, DBAccess::RowLevel::kAll,
                                       DBAccess::RowLevel::kNone, DBAccessLevel::kReadWrite}));
        // The calculation is true for a record whose owner is the account in use, and it decides
        // over creation alone.
        Must(set.SetCalculation(table, DBAccess::Selector::kCreate, customers.occurrence,
                                Text(u"Owner = Get(AccountName)"), File().GetLocale()));
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadWrite));
    });
    Reopen(AddAccount(File(), u"Clerk", clerks));
    WriteFile(Source(), "Bob\r\nCy\r\n");
    // With kAutoEnter the field gets "Clerk" for both rows, so the calculation holds for each.
    EXPECT_EQ(TryImport(FTCommaSep, {customers.name}, Acting(TImportAction::kAdd, {TImportFlags::kAutoEnter})),
              Error::kNone);
    EXPECT_EQ(lastSummary.imported, 2);
    WriteFile(Source(), "Dan,Admin\r\nEd,Clerk\r\n");
    // No flags are set this time, so the owner comes from the file: "Admin" fails the calculation
    // and "Clerk" satisfies it.
    EXPECT_NE(TryImport(FTCommaSep, {customers.name, owner}), Error::kNone);
    EXPECT_EQ(lastSummary.imported, 1);
    EXPECT_EQ(lastSummary.failed, 1);
    // The file is opened again without the clerk's account, to read what was really stored.
    Reopen();
    EXPECT_EQ(Values(customers.name), (Texts{"Bob", "Cy", "Ed"}));
    EXPECT_EQ(Values(owner), (Texts{"Clerk", "Clerk", "Clerk"}));
}

}  // namespace
}  // namespace Zelto::Test
