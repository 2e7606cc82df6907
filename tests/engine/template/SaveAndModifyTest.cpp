/*
 * Saves catalogs of a file as XML, reads such documents into the same or another file, and
 * compares the members, tallies, error codes and text that result. Text passes through Load() to a
 * document and on to the director, while Save() and Render() lead the other way. The fixture's
 * director is shared by all steps of a test, so its processing mode, target list and options carry
 * over from one call to the next and must be set before the run they are meant for. What a run has
 * stored is often checked after Reopen(), and tests of failing runs look at what remains in the
 * file as well as at the error.
 */
#include "basekit/io/File.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/store/Keys.h"
#include "engine/template/TemplateFixture.h"
#include "support/basekit/FileSizeLimit.h"
#include "support/engine/SessionFixture.h"

#include <regex>

namespace Zelto::Test {
namespace {

// The defaulted comparison covers name and values, so vectors of summaries can be compared
// directly and also differ when only the order of the lists does.
struct ValueListSummary {
    unistring name;
    unistring values;
    bool operator==(const ValueListSummary&) const = default;
};

std::vector<ValueListSummary> ValueLists(const DBFileUser& file) {
    std::vector<ValueListSummary> lists;
    DBValueListCatalog& catalog = file.GetValueListCatalog();
    // Summaries follow the order in which the catalog gives its keys, so a comparison of two files
    // covers that order too.
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        DBValueList list(catalog, key);
        Text values;
        (void)list.GetCustomListData(values);
        lists.push_back({list.GetName(), values.GetString()});
    }
    return lists;
}

// The source file gets three value lists, one with names and values outside ASCII, and the
// destination gets none. Tests that expect three members, or three failures, rely on this number.
struct SaveAndModifyTest : TemplateFixture {
    static constexpr Director::DatabaseComponentFlags kLists = Component::kValueLists;

    SaveAndModifyTest() {
        AddValueList(File(), u"Colors", u"Red\rGreen\rBlue");
        AddValueList(File(), u"Sizes", u"S\rM\rL");
        AddValueList(File(), u"Städte", u"Zürich\rКиев\r東京");
    }
    /// The document of the value lists of the source, as text.
    std::string SavedLists() { return Render(Save(kLists)); }
    // The processing mode is not set here; the caller has to choose it first. The outcome of
    // Load() is not checked either, so a damaged document still reaches the director and its error
    // is what comes back.
    Error Apply(const std::string& text, Director::DatabaseComponentFlags mask = kLists) {
        Document document = Load(text);
        return director.DeserializeFileFromXML(destination.File(), document, mask, false);
    }
};

TEST_F(SaveAndModifyTest, AFileSavedAndReadIntoAnotherGivesTheSameDocument) {
    const std::string saved = SavedLists();
    EXPECT_TRUE(IsWellFormed(saved)) << saved;
    // Only the text before the first closing bracket is searched, so a timestamp further inside
    // the document would not matter.
    EXPECT_EQ(saved.substr(0, saved.find('>')).find("timestamp="), std::string::npos);
    // The counts go by level: one action in the structure, one catalog in the action, three lists
    // in the catalog.
    EXPECT_NE(saved.find(R"(<Structure membercount="1"><AddAction membercount="1"><ValueListCatalog membercount="3">)"),
              std::string::npos)
        << saved;

    director.SetProcessingMode(13);
    ASSERT_FALSE(Apply(saved));
    EXPECT_EQ(director.GetFailedTally(), 0);
    EXPECT_EQ(director.GetSucceededTally(), 3);

    TFFileUser& reopened = destination.Reopen();
    EXPECT_EQ(ValueLists(reopened), ValueLists(File()));
    // The catalog's own custom list is compared separately, since the summaries hold only what
    // belongs to each list.
    EXPECT_EQ(reopened.GetValueListCatalog().GetCustomList(), File().GetValueListCatalog().GetCustomList());

    Document again = MakeRefCounted<TF_XML_Results>();
    // The read ran in mode 13, so the mode is put back to 12 before the second save.
    director.SetProcessingMode(12);
    ASSERT_FALSE(director.SerializeFileIntoXML(reopened, again, kLists, false, false));
    EXPECT_EQ(WithoutMemberIdentity(Render(again)), WithoutMemberIdentity(saved));
}

TEST_F(SaveAndModifyTest, TheSplitFormWritesOneWellFormedDocumentPerCatalog) {
    const std::vector<unistring> catalogs{u"ValueListCatalog", u"RelationshipCatalog"};
    for (const unistring& catalog : catalogs) {
        // The mask selects both catalogs in each pass while the target list names one. The other
        // catalog can therefore be missing only because of the list.
        director.SetTargetCatalogList({catalog});
        director.SetSplitCatalogs(true);
        const std::string text = Render(Save(kLists | Component::kRelationships));
        EXPECT_TRUE(IsWellFormed(text, catalog.ToUTF8() + ".xml")) << text;
        EXPECT_NE(text.find("split_catalogs=\"True\""), std::string::npos);
        EXPECT_NE(text.find("<" + catalog.ToUTF8()), std::string::npos) << text;
        for (const unistring& other : catalogs) {
            if (other != catalog) {
                EXPECT_EQ(text.find("<" + other.ToUTF8()), std::string::npos) << text;
            }
        }
    }
}

TEST_F(SaveAndModifyTest, WritesOnlyWhatTheMaskAndTheListSelect) {
    // An empty mask must leave out the Structure element altogether, not write an empty one.
    EXPECT_EQ(Render(Save(0)).find("<Structure"), std::string::npos);
    EXPECT_EQ(Render(Save(Component::kRecords)).find("<Data"), std::string::npos);

    // Mask and list must both select a catalog. The mask allows value lists here, but the list
    // does not name them, so only the relationships are written.
    director.SetTargetCatalogList({u"RelationshipCatalog"});
    const std::string text = Render(Save(kLists | Component::kRelationships));
    EXPECT_EQ(text.find("ValueListCatalog"), std::string::npos) << text;
    EXPECT_NE(text.find("<RelationshipCatalog membercount=\"1\"><UUID"), std::string::npos) << text;

    // This director has been given neither XML support nor a mode. It must refuse the save and
    // leave the document without a single node.
    Director bare;
    Document document = MakeRefCounted<TF_XML_Results>();
    EXPECT_EQ(bare.SerializeFileIntoXML(File(), document, kLists, false, false), Error::kCommandInvalid);
    EXPECT_EQ(document->GetNextPeer(nullptr), nullptr);
    // The value list mask selects no records, which the record form answers with an error of its
    // own.
    EXPECT_EQ(director.SerializeFileIntoXMLRecords(File(), document, kLists, false), Error::kNoRecordsMatch);
}

TEST_F(SaveAndModifyTest, LeavesOutMembersThatOnlyPackagesUse) {
    // The file now has four lists, one with a marked name. Mode 12 leaves that one out and counts
    // three; mode 6 writes it and counts four, so the member count follows what is written.
    AddValueList(File(), u"Helper_^XML\u23ED_list", u"x");
    EXPECT_NE(Render(Save(kLists, 12)).find(R"(<ValueListCatalog membercount="3">)"), std::string::npos);
    EXPECT_NE(Render(Save(kLists, 6)).find(R"(<ValueListCatalog membercount="4">)"), std::string::npos);
}

TEST_F(SaveAndModifyTest, SavingWithoutLocalisationWritesEnglishAndRestoresTheThreadsWish) {
    // This is a reference to the calling thread's live flag, not a copy, so the check after the
    // save sees a value that the save failed to put back.
    bool& english = Thread::GetThreadStorage<DBResource::ForceEnglish>().enabled;
    english = false;
    (void)Save(kLists);
    EXPECT_FALSE(english);
    EXPECT_EQ(director.GetDotStringsManager(), nullptr);
}

TEST_F(SaveAndModifyTest, ADocumentDamagedNearItsEndChangesNothing) {
    const std::string saved = SavedLists();
    const std::vector<ValueListSummary> before = ValueLists(destination.File());
    // The cuts range from a single character to a tenth of the text. Even the smallest must give
    // the same error, before any list is made in the destination.
    for (const size_t cut : {size_t{1}, size_t{12}, saved.size() / 10}) {
        const std::string damaged = saved.substr(0, saved.size() - cut);
        director.SetProcessingMode(13);
        EXPECT_EQ(Apply(damaged), Error::kDataMissing) << cut;
        EXPECT_FALSE(loaded);
    }
    EXPECT_EQ(ValueLists(destination.Reopen()), before);
}

TEST_F(SaveAndModifyTest, AFailedMemberStopsOnlyItsOwnRun) {
    const std::string saved = SavedLists();
    director.SetProcessingMode(13);
    ASSERT_FALSE(Apply(saved));
    // The same ids again: every member clashes, and the run counts its failures and answers the first.
    const Error clash = Apply(saved);
    EXPECT_EQ(clash, Error::kIDExists);
    // Asserted first because the next line dereferences the extended error.
    ASSERT_TRUE(clash.GetExtendedError());
    EXPECT_TRUE(clash.GetExtendedError()->GetText().starts_with(u"Value list ")) << clash.GetExtendedError()->GetText();
    // The first run counted three successes. Zero successes and three failures here show that the
    // tallies start anew with each run instead of adding up.
    EXPECT_EQ(director.GetFailedTally(), 3);
    EXPECT_EQ(director.GetSucceededTally(), 0);

    // A later run on another file starts from zero, and takes its catalogs.
    EngineDatabase third;
    Document document = Load(saved);
    ASSERT_FALSE(director.DeserializeFileFromXML(third.File(), document, kLists, false));
    EXPECT_EQ(director.GetFailedTally(), 0);
    EXPECT_EQ(ValueLists(third.File()).size(), 3u);
}

TEST_F(SaveAndModifyTest, ASaveWhoseTaskIsStoppedBeginsNoFurtherCatalog) {
    TaskHandler handler;
    // The task is cancelled before the save starts, so not even the first of the two selected
    // catalogs may appear.
    handler.SetCancelled(true);
    Task task(0, Task::kCancellable, 0, 0, &handler);
    director.SetTask(&task);
    const std::string saved = Render(Save(Component::kPrivilegeSets | kLists));
    // The task and its handler are locals, while the director belongs to the fixture and outlives
    // them. The pointer must be cleared before they go out of scope.
    director.SetTask(nullptr);
    EXPECT_EQ(saved.find("ValueListCatalog"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("PrivilegeSetsCatalog"), std::string::npos) << saved;
}

TEST_F(SaveAndModifyTest, ReadingANewFileLeavesTheDirectorsOptionsAsTheyWere) {
    const std::string saved = Render(Save(kLists, 4));
    // The two options get opposite values, so a run that reset both to the same value would fail
    // one of the checks at the end.
    director.DeleteAllDefaultCustomMenus(false);
    director.SetDeletedDefaultTable(true);
    director.SetProcessingMode(4);
    ASSERT_FALSE(Apply(saved));
    EXPECT_FALSE(director.IsDeletingAllDefaultCustomMenus());
    EXPECT_TRUE(director.IsDeletedDefaultTable());
}

TEST_F(SaveAndModifyTest, AnAddOnRunKeepsNoLogOfAnEarlierRun) {
    const std::string saved = SavedLists();
    director.SetProcessingMode(13);
    ASSERT_FALSE(Apply(saved));
    // The mode 13 run must leave a logger behind; otherwise the null expected after the add-on run
    // would prove nothing.
    ASSERT_NE(director.GetXMLDeserializeLogger(), nullptr);

    EngineDatabase third;
    director.SetProcessingMode(11);
    // The document's root must be that of add-on work.
    std::string addon = std::regex_replace(saved, std::regex("TFSaveAsXML"), "TFAdd_on");
    Document document = Load(addon);
    ASSERT_FALSE(director.DeserializeFileFromXML(third.File(), document, kLists, false));
    EXPECT_EQ(director.GetXMLDeserializeLogger(), nullptr);
    EXPECT_EQ(ValueLists(third.File()).size(), 3u);
}

TEST_F(SaveAndModifyTest, AnAddOnRunRefusesAFileWhoseCatalogIsLocked) {
    const std::string saved = std::regex_replace(SavedLists(), std::regex("TFSaveAsXML"), "TFAdd_on");
    // The catalog is opened through a second session, so the lock belongs to someone other than
    // the session that the director works in.
    DBValueListCatalog& held = destination.OpenInNewSession().GetValueListCatalog();
    ASSERT_FALSE(held.Open(false));
    director.SetProcessingMode(9);
    Document document = Load(saved);
    EXPECT_EQ(director.DeserializeFileFromXML(destination.File(), document, kLists, false), Error::kFileLocked);
    // Another kind of catalog is not in the way.
    EXPECT_FALSE(director.FullSchemaModificationWillFail(destination.File(), document, kLists));
    held.Abort();
    EXPECT_FALSE(director.FullSchemaModificationWillFail(destination.File(), document, ~kLists));
}

/// Stages a table in the run's schema, and leaves it to the run's last commit.
struct StagingDirector : DynamicTemplateXML_Director {
    // The table is committed to the schema that the run passes in, and the document is ignored.
    // Whether the table reaches the file then depends on the commit that the run makes afterwards.
    uint32_t ProcessTablesXML(DBFileUser*, DBSchema& schema, Document&, TF_XML_Result*) override {
        DBTable table(schema.GetTableCatalog());
        Must(table.Create());
        Must(table.SetName(u"Staged"));
        Must(table.Commit());
        return 0;
    }
};

TEST_F(SaveAndModifyTest, AFailedFinalCommitIsReported) {
    StagingDirector staging;
    // This director is separate from the fixture's, so it needs its own XML support and mode.
    staging.SetXMLSupport(&xml);
    staging.SetProcessingMode(13);
    // The table catalog in the document is empty, so a table named Staged can come only from the
    // override.
    const std::string text =
        R"(<TFSaveAsXML version="2.3.0.0"><Structure><AddAction><BaseTableCatalog/></AddAction></Structure>)"
        R"(</TFSaveAsXML>)";
    Document document = Load(text);
    Error result;
    {
        // The limit lasts only for this block. It must be gone before the file is reopened and
        // before the second run, which has to be able to write.
        const FileSizeLimit full(0);
        result = staging.DeserializeFileFromXML(destination.File(), document, Component::kTablesAndFields, false);
    }
    EXPECT_TRUE(result);
    DBTableCatalog& tables = destination.Reopen().GetTableCatalog();
    // The failed run must not leave the staged table in the reopened file.
    for (const HBAbstractKey& key : tables.GetMemberKeys()) EXPECT_NE(tables.GetMemberName(key), u"Staged");

    // The same director and the same text succeed once there is room, so the failure came from the
    // limit and left nothing behind that blocks a later run.
    Document again = Load(text);
    EXPECT_FALSE(staging.DeserializeFileFromXML(destination.File(), again, Component::kTablesAndFields, false));
}

TEST_F(SaveAndModifyTest, AValueListCatalogBringsItsOrdersAndCountsEachMember) {
    std::string saved = SavedLists();
    // The destination has a list under the first id already: that member clashes and the others are made.
    AddValueList(destination.File(), u"Existing", u"x");
    // The order is changed from 1 to 2 so that the stored value can be traced to this document.
    saved = std::regex_replace(saved, std::regex("<SortOrder>1</SortOrder>"), "<SortOrder>2</SortOrder>");
    director.SetProcessingMode(13);
    ASSERT_EQ(Apply(saved), Error::kIDExists);
    // Of three lists in the document one clashes and two are made. With the list that was there
    // before, the catalog ends with three members.
    EXPECT_EQ(director.GetSucceededTally(), 2);
    EXPECT_EQ(director.GetFailedTally(), 1);
    DBValueListCatalog& lists = destination.Reopen().GetValueListCatalog();
    EXPECT_EQ(lists.GetMemberDataSwapped<uint8_t>(KLastViewOrdering), 2);
    EXPECT_EQ(lists.GetMemberCount(), 3u);

    // The log is expected in the same folder as the destination file, so its path is made by
    // changing only the name.
    UniversalPath log = destination.Path();
    log.SetName(u"Transfer.log");
    std::string lines;
    ASSERT_FALSE(File::ReadAll(log, lines));
    EXPECT_NE(lines.find("Reading "), std::string::npos) << lines;
    // There is one clash, so the running total stays at 1 once it is reached, and the phrase must
    // occur three times. Each search starts one character after the last hit, which keeps the loop
    // moving forward.
    size_t errorLines = 0;
    for (size_t at = lines.find("Errors so far: 1."); at != std::string::npos;
         at = lines.find("Errors so far: 1.", at + 1)) {
        ++errorLines;
    }
    EXPECT_EQ(errorLines, 3u) << lines;
    // The closing line must agree with the tallies checked above.
    EXPECT_NE(lines.find("2 items read, 1 failed."), std::string::npos) << lines;
}

TEST_F(SaveAndModifyTest, AValueListCatalogWithoutASortOrderStoresTheFirst) {
    const std::string saved = std::regex_replace(SavedLists(), std::regex("<SortOrder>1</SortOrder>"), "");
    // A stored order of 4 is put in place first, so the 1 at the end must have been written by the
    // run and cannot be a value left from before. The change is made between opening and
    // committing the catalog.
    Must(destination->GetValueListCatalog().Open(false));
    Must(destination->GetValueListCatalog().SetMemberDataSwapped<uint8_t>(KLastViewOrdering, 4));
    Must(destination->GetValueListCatalog().Commit(false));
    director.SetProcessingMode(13);
    ASSERT_FALSE(Apply(saved));
    EXPECT_EQ(destination.Reopen().GetValueListCatalog().GetMemberDataSwapped<uint8_t>(KLastViewOrdering), 1);
}

// The reference names id 77, which the destination does not have. The run must pass over it
// without an error, make no list for it, and leave the catalog closed.
TEST_F(SaveAndModifyTest, ValueListOptionsForAListTheFileLacksChangeNothing) {
    const std::string text = R"(<TFSaveAsXML version="2.2.2.0"><Structure><AddAction><OptionsForValueLists>)"
                             R"(<ValueListOptions><ValueListReference id="77" name="Missing"/></ValueListOptions>)"
                             R"(</OptionsForValueLists></AddAction></Structure></TFSaveAsXML>)";
    director.SetProcessingMode(13);
    ASSERT_FALSE(Apply(text));
    EXPECT_TRUE(ValueLists(destination.Reopen()).empty());
    EXPECT_FALSE(destination->GetValueListCatalog().IsOpen());
}

TEST_F(SaveAndModifyTest, ThirdPartyInformationHangsFromTheRoot) {
    director.IncludeInfoForThirdPartyTools(true);
    director.DoStandaloneBinaryDataOutput(true);
    const Document document = Save(kLists);
    // The name must lead to the document's first top-level node, the root itself, and not to a
    // node further down.
    EXPECT_EQ(document->GetQuickMappedNode(u"DDR_INFO"), document->GetNextPeer(nullptr));
    EXPECT_TRUE(document->GetStandaloneBinary());
    const std::string text = Render(document);
    EXPECT_NE(text.find(R"(Has_DDR_INFO="True")"), std::string::npos);
    EXPECT_NE(text.find(R"(binary_under_lo="True")"), std::string::npos);
}

/// Lets a test hand the director the tables that a run created.
struct RecordingDirector : DynamicTemplateXML_Director {
    using DynamicTemplateXML_Director::mCreatedTables;
};

TEST_F(SaveAndModifyTest, EachCreatedTableCanGetOneRecord) {
    const HBAbstractKey first = AddTable(destination.File(), u"First");
    const HBAbstractKey second = AddTable(destination.File(), u"Second");
    // The derived type makes the inherited table list accessible, so the test can fill it without
    // running a document.
    RecordingDirector recording;
    DBSchema schema(destination.File());
    // With the option off, the step after a run makes no records but still empties the list, so
    // tables of one run are not carried into the next.
    recording.mCreatedTables = {first, second};
    recording.PostProcess(schema);
    EXPECT_TRUE(recording.mCreatedTables.empty());
    EXPECT_EQ(DBRecordSet::Create(destination.File(), first)->GetRowCount(), 0);

    recording.CreateRecordForEachTable(true);
    // The list has to be filled again because the call above cleared it.
    recording.mCreatedTables = {first, second};
    recording.PostProcess(schema);
    EXPECT_TRUE(recording.mCreatedTables.empty());
    destination.Reopen();
    for (const HBAbstractKey& table : {first, second}) {
        EXPECT_EQ(DBRecordSet::Create(destination.File(), table)->GetRowCount(), 1);
    }
}

// The document asks for table 200, which is free, and then for table 129, which is taken. The
// second must fail without the director counting the table made just before it again.
TEST_F(SaveAndModifyTest, ATableWhoseIdIsTakenGivesTheTableBeforeItNoSecondRecord) {
    const std::string text = R"(<TFDynamicTemplate version="2.3.0.0"><Structure><AddAction><BaseTableCatalog>)"
                             R"(<BaseTable id="200" name="Fresh"/><BaseTable id="129" name="Clash"/>)"
                             R"(</BaseTableCatalog></AddAction></Structure></TFDynamicTemplate>)";
    // The clash depends on this id being in use already, so it is checked before the run.
    ASSERT_TRUE(destination.File().GetTableCatalog().MemberExists(HBAbstractKey::FromSerial(129)));
    Document document = Load(text);
    director.CreateRecordForEachTable(true);
    director.SetProcessingMode(4);
    EXPECT_EQ(director.ModifyFileWithXML(destination.File(), document, Component::kTablesAndFields, false),
              Error::kIDExists);
    const HBAbstractKey fresh = HBAbstractKey::FromSerial(200);
    // The run answers with an error, yet the table made before the clash stays in the file.
    ASSERT_EQ(destination.Reopen().GetTableCatalog().GetMemberName(fresh), u"Fresh");
    // One record is right; two would mean that the failed table had been booked under the previous
    // table's key.
    EXPECT_EQ(DBRecordSet::Create(destination.File(), fresh)->GetRowCount(), 1);
}

TEST_F(SaveAndModifyTest, AWindowlessModificationIsRefused) {
    Document document = Load(SavedLists());
    // Without a window there is no file to change, and the call must answer with an error of its
    // own instead of using the null pointer.
    EXPECT_EQ(director.ModifyDatabaseWithDynamicTemplateXML(nullptr, document), Error::kWindowMissing);
}

TEST(TemplateFoldersTest, AreMadeWhereTheStandardFoldersSay) {
    // The folder is emptied before the lookups, so a folder left by an earlier run cannot make the
    // existence checks pass.
    const Directory base = Directory::GetTemporaryDirectory().GetChild(u"template-folders");
    (void)base.DeleteAll();
    const Directory localization = base.GetChild(u"app").GetChild(u"Resources");
    const Directory user = base.GetChild(u"user");
    // These settings are static and shared with other tests in the process. They are set just for
    // the two lookups and reset before the expectations.
    Directory::SetDirectory(DirectoryType::kLocalization, localization);
    Directory::SetDirectory(DirectoryType::kUserData, user);
    const Directory shipped = DynamicTemplateXML_Director::GetDynamicTemplatesDirectory(u"DynamicTemplates");
    const Directory own = DynamicTemplateXML_Director::GetUserDynamicTemplatesDirectory(u"DynamicTemplates");
    Directory::SetDirectory(DirectoryType::kLocalization, {});
    Directory::SetDirectory(DirectoryType::kUserData, {});
    // The shipped templates lie beside the localization folder, not in it: app/Resources leads to
    // app/DynamicTemplates.
    EXPECT_EQ(shipped.GetPosixPath(), base.GetChild(u"app").GetChild(u"DynamicTemplates").GetPosixPath());
    EXPECT_TRUE(shipped.Exists());
    EXPECT_EQ(own.GetPosixPath(),
              user.GetChild(u"Tessaform").GetChild(u"Extensions").GetChild(u"DynamicTemplates").GetPosixPath());
    EXPECT_TRUE(own.Exists());
    (void)base.DeleteAll();
}

TEST_F(SaveAndModifyTest, ARelationshipComesBackThroughTheRunsSchema) {
    const Director::DatabaseComponentFlags mask = Component::kRelationships;
    const std::string saved = Render(Save(mask));
    // The blank after the tag name matters: without it the search would also be satisfied by the
    // enclosing RelationshipCatalog.
    ASSERT_NE(saved.find("<Relationship "), std::string::npos) << saved;
    // The relationship is read back into the file it came from, so it must be deleted first or its
    // id would still be taken. The count of zero confirms that the one found later was made by the
    // run.
    Must(DBRelation(File(), relationship).Delete());
    ASSERT_EQ(File().GetRelationCatalog().GetMemberCount(), 0u);

    director.SetProcessingMode(13);
    Document document = Load(saved);
    ASSERT_FALSE(director.DeserializeFileFromXML(File(), document, mask, false));
    EXPECT_EQ(director.GetSucceededTally(), 1);
    EXPECT_EQ(director.GetFailedTally(), 0);

    TFFileUser& reopened = Reopen();
    EXPECT_EQ(reopened.GetRelationCatalog().GetMemberCount(), 1u);
    Document again = MakeRefCounted<TF_XML_Results>();
    director.SetProcessingMode(12);
    ASSERT_FALSE(director.SerializeFileIntoXML(reopened, again, mask, false, false));
    // Both texts go through the same filter, so a relationship made anew is compared by what the
    // filter keeps.
    EXPECT_EQ(WithoutMemberIdentity(Render(again)), WithoutMemberIdentity(saved));
}

// This fixture brings its own director and XML support, because its session and window come from
// SessionFixture and not from the template fixture used above.
struct WindowModifyTest : testing::Test, SessionFixture {
    TF_XML xml;
    DynamicTemplateXML_Director director;
};

TEST_F(WindowModifyTest, IsRefusedWhileACatalogItChangesIsLocked) {
    director.SetXMLSupport(&xml);
    DynamicTemplateXML_Director::Document document;
    ASSERT_TRUE(director.GetXMLFromString(
        u"<TFDynamicTemplate><Structure><ModifyAction><ValueListCatalog/></ModifyAction></Structure>"
        u"</TFDynamicTemplate>",
        document, &xml));
    // A second session holds the value list catalog, which is the one the document's ModifyAction
    // names.
    DBValueListCatalog& held = OpenInNewSession().GetValueListCatalog();
    ASSERT_FALSE(held.Open(false));
    // The windowed call reports kCannotModifyFile, not the kFileLocked that an add-on run gives
    // for a held catalog.
    EXPECT_EQ(director.ModifyDatabaseWithDynamicTemplateXML(&Window(), document), Error::kCannotModifyFile);
    // The hold is given up before the fixture is torn down.
    held.Abort();
}

}  // namespace
}  // namespace Zelto::Test
