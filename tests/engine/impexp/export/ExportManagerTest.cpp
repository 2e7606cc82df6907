/*
 * Checks the course of an export and not its formats: which error comes back, what is left at the
 * target, how progress and cancelling work and what is remembered for the next time. Several tests
 * loop over the same list of file types, so that the writers are held to one rule. Simple cases go
 * through TryExport. Where a test has to step into the run, it derives from ScriptedExport, sets
 * target, type and entries by hand and calls PerformExport itself.
 */
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "engine/impexp/TransferFlags.h"
#include "engine/impexp/export/TFExportXML.h"
#include "support/basekit/FileSizeLimit.h"
#include "support/engine/ExportFixture.h"

namespace Zelto::Test {
namespace {

// A type added here is taken up by the tests that loop over the list.
constexpr QuadChar kFileTypes[] = {FTTabSep, FTMerge, FTDBase, FTHTML, FTXMLExport, FTTFPro, FTExcel2007Export};

class ExportManagerTest : public ExportFixture {
protected:
    // The target must not exist beforehand, because a failed export leaves an earlier file in
    // place and the second check would then fail for the wrong reason.
    void ExpectNoFileAfter(Error::Code code, const Fields& fields, const Configure& configure = {}) {
        for (const QuadChar type : kFileTypes) {
            EXPECT_EQ(TryExport(type, fields, configure), code) << type;
            EXPECT_FALSE(exists(Target())) << type;
        }
    }
};

TEST_F(ExportManagerTest, WithoutRecordsOrFieldsOrConsentNoFileIsLeft) {
    // This has to come before the sample records are added, while the table is still empty.
    ExpectNoFileAfter(Error::kNoRecordsMatch, {customers.name});
    AddSampleRecords();
    // No field has the key 99, so the export order names a field that does not exist.
    ExpectNoFileAfter(Error::kExportOrderInvalid, {{customers.occurrence, HBAbstractKey(99)}});
    ExpectNoFileAfter(Error::kUserCanceled, {customers.name}, [](auto& manager) { manager.acceptsOptions = false; });
    EXPECT_EQ(TryExport(FTTabSep, {AddCustomerField(u"Photo", DBDataType::kContainer)}), Error::kExportOrderInvalid);
    // Refused exports are not counted; a successful one raises this count to 1, as the last test
    // shows.
    EXPECT_EQ(File().AnalyticsManager().GetTagCount(u"GFC_XPT_FORMATS", u"TABS"), 0u);
    EXPECT_TRUE(Session().GetPart<TransferFlags>().importGuard);
}

TEST_F(ExportManagerTest, CancellingAmongTheRecordsLeavesNoFile) {
    // The manager is also the handler of the task it creates, so the export asks this object
    // whether to go on. The task keeps a plain pointer to it, and the manager must therefore
    // outlive the run.
    struct StopsAtSecondRecord : ScriptedExport, TaskHandler {
        // An end of 3 marks the task that runs over the three sample records; other tasks pass
        // freely. The answer turns to no when the count reaches 2, when the export is already
        // under way.
        bool Continue(Task& task) override { return task.GetEnd() != 3 || task.GetCurrent() < 2; }
        std::unique_ptr<Task> CreateTask(int, int, int64_t, int64_t) override {
            return std::make_unique<Task>(0, 0, 0, 0, this);
        }
    };
    AddSampleRecords();
    for (const QuadChar type : kFileTypes) {
        StopsAtSecondRecord manager;
        manager.target = Target();
        manager.type = type;
        manager.choices.entries = {{customers.name, {}}};
        EXPECT_EQ(manager.PerformExport(Window()), Error::kUserCanceled) << type;
        EXPECT_FALSE(exists(Target())) << type;
    }
}

TEST_F(ExportManagerTest, ProgressCountsTheRecords) {
    struct Counting : ScriptedExport, TaskHandler {
        std::vector<int64_t> values;
        bool Continue(Task& task) override {
            // The handler may be asked more than once at the same position, so a value is noted
            // only when it differs from the last one.
            if (task.GetEnd() == 3 && (values.empty() || values.back() != task.GetCurrent())) {
                values.push_back(task.GetCurrent());
            }
            return true;
        }
        std::unique_ptr<Task> CreateTask(int, int, int64_t, int64_t) override {
            return std::make_unique<Task>(0, 0, 0, 0, this);
        }
    };
    AddSampleRecords();
    for (const QuadChar type : {FTTabSep, FTDBase, FTXMLExport}) {
        // A new manager for each type starts with an empty list, which the exact comparison below
        // relies on.
        Counting manager;
        manager.target = Target();
        manager.type = type;
        manager.choices.entries = {{customers.name, {}}};
        EXPECT_EQ(manager.PerformExport(Window()), Error::kNone) << type;
        EXPECT_THAT(manager.values, testing::ElementsAre(1, 2, 3)) << type;
    }
}

TEST_F(ExportManagerTest, AFailedWriteIsAFailedExport) {
    AddRecord(File(), {{customers.name, std::string(300, 'x')}});
    // The second export writes the active field and not the records, so it needs a long text of
    // its own, also well past the limit of 100 bytes.
    Type(Window(), customers.city, unistring(300, u'y'));
    ScriptedExport contents;
    contents.target = Target();
    Error recordsError, contentsError;
    {
        // The limit ends with this block, before the checks run and may have to write output
        // themselves. The errors are declared outside for that reason.
        const FileSizeLimit limit(100);
        recordsError = TryExport(FTTabSep, {customers.name});
        contentsError = contents.PerformExportFieldContents(Window());
    }
    // Which error it is stays open. What counts is that there is one and that both ways of
    // exporting report the same.
    EXPECT_TRUE(recordsError);
    EXPECT_EQ(contentsError, recordsError);
    EXPECT_FALSE(contents.opened);
    EXPECT_FALSE(exists(Target()));
    EXPECT_EQ(Alerts().errors, std::vector(2, recordsError.GetNumber()));
}

TEST_F(ExportManagerTest, AnExportIsNoMoreReadableThanItsFile) {
    AddSampleRecords();
    std::filesystem::permissions(File().GetPath().GetPosixPath(), std::filesystem::perms(0600));
    for (const QuadChar type : kFileTypes) {
        // The old file goes first, so that the permissions seen belong to a file that this export
        // created.
        std::filesystem::remove(Target());
        ASSERT_EQ(TryExport(type, {customers.name}), Error::kNone) << type;
        EXPECT_EQ(std::filesystem::status(Target()).permissions(), std::filesystem::perms(0600)) << type;
    }
}

TEST_F(ExportManagerTest, NeitherAnOpenDatabaseNorAFolderIsReplaced) {
    AddSampleRecords();
    for (const QuadChar type : kFileTypes) {
        EXPECT_EQ(TryExport(type, {customers.name}, [&](auto& manager) { manager.target = Path().GetPosixPath(); }),
                  Error::kCannotCreateFile);
    }
    // Writing a file below the target turns the target into a folder.
    WriteFile(Target() / "kept", "text");
    Type(Window(), customers.name, u"Ada");
    ScriptedExport manager;
    manager.target = Target();
    EXPECT_EQ(manager.PerformExportFieldContents(Window()), Error::kCannotCreateFile);
    EXPECT_EQ(ReadFile(Target() / "kept"), "text");
    // Reopening the database shows that the attempts to export over it left its three records
    // intact.
    EXPECT_EQ(GetColumn(Reopen(), customers.name).size(), 3u);
}

TEST_F(ExportManagerTest, DecliningTheXMLOptionsLeavesAnEarlierFile) {
    struct DeclinedXML : TFExportXML {
        using TFExportXML::TFExportXML;
        bool SpecifyXMLOptions(TFTranslationProfile*, const DBFileUser&) override { return false; }
    };
    struct DecliningExport : ScriptedExport {
        // The requested type is ignored, so this manager gets the declining translator whatever it
        // is asked to write.
        std::unique_ptr<TFExportTranslator> CreateExportTranslator(QuadChar, TFWindowModel& window) override {
            return std::make_unique<DeclinedXML>(window.GetSession(), mPath);
        }
    };
    AddSampleRecords();
    WriteFile(Target(), "an earlier file");
    DecliningExport manager;
    manager.target = Target();
    manager.type = FTXMLExport;
    manager.choices.entries = {{customers.name, {}}};
    EXPECT_EQ(manager.PerformExport(Window()), Error::kUserCanceled);
    EXPECT_EQ(ReadFile(Target()), "an earlier file");
    std::filesystem::remove(Target());
    // A manager that was given no target, type or fields ends as cancelled too. The earlier file
    // was removed first, so that the check below can show that none was created.
    EXPECT_EQ(DecliningExport().PerformExport(Window()), Error::kUserCanceled);
    EXPECT_FALSE(exists(Target()));
}

TEST_F(ExportManagerTest, FieldContentsAreTheActiveFieldsText) {
    AddSampleRecords();
    // Nothing has been typed yet, so there is no active field to take text from.
    ScriptedExport withoutField;
    EXPECT_EQ(withoutField.PerformExportFieldContents(Window()), Error::kFieldMissing);

    Type(Window(), customers.name, u"é\r");
    ScriptedExport manager;
    manager.target = Target();
    EXPECT_EQ(manager.PerformExportFieldContents(Window()), Error::kNone);
    // The text is UTF-16 with a byte order mark, and the return stays a return, unlike in the
    // tab-separated format. The length is given because the string contains zero bytes.
    EXPECT_EQ(ReadFile(Target()), std::string("\xFF\xFE\xE9\0\r\0", 6));
}

TEST_F(ExportManagerTest, TheTableRemembersItsLastExport) {
    AddSampleRecords();
    const std::string first = Export(FTTabSep, {customers.city, customers.id}, In(ExportCharSet::kUnicode));
    EXPECT_EQ(File().AnalyticsManager().GetTagCount(u"GFC_XPT_FORMATS", u"TABS"), 1u);
    Reopen();
    // No fields and no character set are passed, so an equal result means that both came from what
    // the reopened file had stored.
    EXPECT_EQ(Export(FTTabSep, {}, [](auto& manager) { manager.keepsOptions = true; }), first);
}

}  // namespace
}  // namespace Zelto::Test
