#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/catalog/DBStage.h"
#include "datacore/file/DBFile.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/store/KeyTree.h"
#include "datacore/store/Keys.h"
#include "datacore/store/SqlDatabase.h"
#include "datacore/store/SqlStatement.h"
#include "engine/impexp/import/ImportError.h"
#include "engine/impexp/import/RecordImporter.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "host/HostEnvironment.h"
#include "host/HostError.h"
#include "host/HostSession.h"
#include "host/commands/AddonCommands.h"
#include "host/commands/ImportCommand.h"
#include "host/commands/TemplateCommands.h"
#include "host/commands/TransferCommands.h"
#include "support/basekit/FileSizeLimit.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/LogWriteWatch.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

const bool kLogWatched = LogWriteWatch::Install();

/// A document that a copy made in pieces, whole.
unistring Joined(const std::vector<std::string>& pieces) {
    std::string bytes;
    for (const std::string& piece : pieces) bytes += piece;
    return unistring::FromUTF8(bytes);
}

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// The rows of a file's key tree and the definitions of its tables, but for the defaults that each opening of the file
/// stamps: what a command that is taken back must leave as it was.
std::vector<std::string> Contents(const fs::path& path) {
    SqlDatabase database;
    EXPECT_FALSE(database.Open(path.string(), SqlDatabase::Access::kReadOnly));
    const std::string_view defaults = KFileDefaults.GetBytes();
    SqlStatement rows = database.Prepare("SELECT path, value FROM tree WHERE path < ? OR path >= ? ORDER BY path");
    // A bound value is read where it lies, until the statement is done with it.
    const std::string defaultsEnd = KeyTree::SubtreeEnd(defaults);
    rows.Bind(1, defaults).Bind(2, defaultsEnd);
    std::vector<std::string> contents;
    while (rows.Step()) {
        std::string row(rows.GetBlob(0).AsStringView());
        if (!rows.IsNull(1)) row.append(1, '\0').append(rows.GetBlob(1).AsStringView());
        contents.push_back(std::move(row));
    }
    for (SqlStatement tables = database.Prepare("SELECT sql FROM sqlite_schema ORDER BY name"); tables.Step();) {
        contents.emplace_back(tables.GetBlob(0).AsStringView());
    }
    return contents;
}

/// What SQLite's check of the file finds: "ok" for a sound one.
std::string CheckIntegrity(const fs::path& path) {
    SqlDatabase database;
    if (database.Open(path.string(), SqlDatabase::Access::kReadOnly)) return "cannot open";
    SqlStatement check = database.Prepare("PRAGMA integrity_check");
    return check.Step() ? std::string(check.GetBlob(0).AsStringView()) : "cannot read";
}

/// What is in the folder, hidden entries included, by name; the log that a template run keeps beside its file aside.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != "Transfer.log") names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

/// A file with a table and its layout, saved as a document, and a session whose user has pressed Ctrl-C: its work is
/// cancelled as the program's interrupt cancels it, through the session and the thread's task handler.
class CommandCancelTest : public testing::Test {
protected:
    CommandCancelTest() {
        HostSession maker;
        EXPECT_FALSE(maker.Create(Path("shop.tfp12")));
        std::shared_ptr<TFFileUser> file;
        EXPECT_FALSE(maker.Open(Path("shop.tfp12"), file));
        EXPECT_FALSE(SaveFileAsXML(maker, *file, Path("shop.xml"), {.records = true}));
        std::vector<unistring> leftOut;
        EXPECT_FALSE(CopyMembers(*file, *FindCopyCatalog(u"layouts"), {}, false, mCopied, leftOut));
        EXPECT_FALSE(maker.CloseFileUser(file));
        mTasks.SetCancelled(true);
        mCancelled.RequestAbort();
    }

    UniversalPath Path(const std::string& name) const {
        return UniversalPath::FromPosixPath((mFolder / name).string());
    }

    const HostEnvironment mEnvironment;
    TempFolder mFolder;
    std::vector<std::string> mCopied;
    TaskHandler mTasks;
    const ScopedTaskHandler mScope{&mTasks};
    HostSession mCancelled;
};

TEST_F(CommandCancelTest, EveryCommandThatWritesLeavesNothingNewAndTheFileAsItWas) {
    const std::string before = ReadBytes(mFolder / "shop.tfp12");
    const std::vector<std::string> listed = Listing(mFolder.Path());
    const UniversalPath shop = Path("shop.tfp12");
    const struct {
        const char* command;
        std::function<Error()> run;
    } kCommands[] = {
        {"save-xml",
         [&] {
             std::shared_ptr<TFFileUser> file;
             if (Error error = mCancelled.Open(shop, file)) return error;
             Error error = SaveFileAsXML(mCancelled, *file, Path("new.xml"), {.records = true});
             error.KeepFirst(mCancelled.CloseFileUser(file));
             return error;
         }},
        {"save-xml --split",
         [&] {
             std::shared_ptr<TFFileUser> file;
             if (Error error = mCancelled.Open(shop, file)) return error;
             Error error = SaveFileAsXML(mCancelled, *file, Path("split"), {.split = true});
             error.KeepFirst(mCancelled.CloseFileUser(file));
             return error;
         }},
        {"create --from", [&] { return CreateFromDocument(mCancelled, Path("new.tfp12"), Path("shop.xml"), {}); }},
        {"patch", [&] { return MakePatch(mCancelled, Path("shop.xml"), Path("shop.xml"), Path("patch.xml")); }},
        {"apply",
         [&] {
             const std::string document = ReadBytes(mFolder / "shop.xml");
             return ApplyDocument(mCancelled, shop, unistring(document), u"shop.xml", Path("shop.xml"));
         }},
        {"paste", [&] { return PasteDocument(mCancelled, shop, Joined(mCopied), u"-"); }},
        {"addon pack",
         [&] {
             unistring output;
             const AddonCommand pack{.action = AddonAction::kPack, .subject = Path("packages").GetCommandLineFormat()};
             return pack.Run(mCancelled, shop, output);
         }},
    };
    for (const auto& [command, run] : kCommands) {
        EXPECT_EQ(run().GetCode(), Error::kUserCanceled) << command;
        EXPECT_EQ(Listing(mFolder.Path()), listed) << command;
        EXPECT_EQ(ReadBytes(mFolder / "shop.tfp12"), before) << command;
    }
}

/// Cancels the work at one of its steps, as the program's interrupt does, and counts the steps told after that.
class CancelMidway : public TaskHandler {
public:
    CancelMidway(HostSession& session, int cancelAt) : mSession(session), mCancelAt(cancelAt) {}

    bool Continue(Task&) override {
        if (++mSteps == mCancelAt) {
            mSession.RequestAbort();
            SetCancelled(true);
        } else if (IsCancelled()) {
            ++mStepsAfter;
        }
        return !IsCancelled();
    }
    int StepsAfter() const { return mStepsAfter; }

private:
    HostSession& mSession;
    const int mCancelAt;
    int mSteps = 0;
    int mStepsAfter = 0;
};

/// Cancels the work as the task of the given number begins, before it takes a step.
class CancelAtBegin : public TaskHandler {
public:
    CancelAtBegin(HostSession& session, int cancelAt) : mSession(session), mCancelAt(cancelAt) {}

    void Begin(Task&) override {
        if (++mBegun != mCancelAt) return;
        mSession.RequestAbort();
        SetCancelled(true);
    }

private:
    HostSession& mSession;
    const int mCancelAt;
    int mBegun = 0;
};

/// Cancels the work as a task of the given title begins, and keeps how far that task got after the stop.
class CancelAtTitle : public TaskHandler {
public:
    CancelAtTitle(HostSession& session, unistring title) : mSession(session), mTitle(std::move(title)) {}

    void Begin(Task& task) override {
        if (IsCancelled() || task.GetTitle() != mTitle) return;
        mStopped = &task;
        mSession.RequestAbort();
        SetCancelled(true);
    }
    bool Continue(Task& task) override {
        if (&task == mStopped) mFurthest = std::max(mFurthest, task.GetCurrent() - task.GetStart());
        return TaskHandler::Continue(task);
    }
    void End(Task& task) override {
        if (&task == mStopped) mStopped = nullptr;
    }
    bool WasCancelled() const { return IsCancelled(); }
    int64_t Furthest() const { return mFurthest; }

private:
    HostSession& mSession;
    const unistring mTitle;
    const Task* mStopped = nullptr;
    int64_t mFurthest = 0;
};

/// A file with many scripts, the save of it and of its state before they came, and the patch between the two: work
/// long enough that a command cancelled on its way has much left to do.
class CommandCancelMidwayTest : public testing::Test {
protected:
    static constexpr int kScripts = 200;

    CommandCancelMidwayTest() {
        HostSession maker;
        EXPECT_FALSE(maker.Create(Path("shop.tfp12")));
        Save(maker, "empty.xml");
        fs::copy_file(mFolder / "shop.tfp12", mFolder / "empty.tfp12");
        EXPECT_FALSE(PasteDocument(maker, Path("shop.tfp12"), mScripts, u"scripts"));
        std::shared_ptr<TFFileUser> file;
        std::vector<unistring> leftOut;
        EXPECT_FALSE(maker.Open(Path("shop.tfp12"), file));
        EXPECT_FALSE(CopyMembers(*file, *FindCopyCatalog(u"scripts"), {}, true, mClassicScripts, leftOut));
        EXPECT_FALSE(maker.CloseFileUser(file));
        Save(maker, "shop.xml");
        EXPECT_FALSE(MakePatch(maker, Path("empty.xml"), Path("shop.xml"), Path("patch.xml")));
    }

    UniversalPath Path(const std::string& name) const {
        return UniversalPath::FromPosixPath((mFolder / name).string());
    }

    void Save(HostSession& session, const std::string& name) {
        std::shared_ptr<TFFileUser> file;
        EXPECT_FALSE(session.Open(Path("shop.tfp12"), file));
        EXPECT_FALSE(SaveFileAsXML(session, *file, Path(name), {}));
        EXPECT_FALSE(session.CloseFileUser(file));
    }

    static unistring ScriptsDocument() {
        std::string document = "<TFObjectTransfer version=\"1\"><ScriptCatalog>";
        for (int script = 1; script <= kScripts; ++script) {
            const std::string number = std::to_string(script);
            document += "<Script id=\"" + number + "\" name=\"Script " + number +
                        "\"><ObjectList membercount=\"0\"></ObjectList></Script>";
        }
        return unistring(document + "</ScriptCatalog></TFObjectTransfer>");
    }

    const HostEnvironment mEnvironment;
    TempFolder mFolder;
    const unistring mScripts = ScriptsDocument();
    std::vector<std::string> mClassicScripts;
};

TEST_F(CommandCancelMidwayTest, ACommandCancelledOnItsWayStopsAtOnceAndLeavesNothingNew) {
    // Past the blocks in which a change copies its file, and for a patch past the two documents it reads.
    constexpr int kCancelAt = 20;
    const struct {
        const char* command;
        std::function<Error(HostSession&)> run;
        int cancelAt = kCancelAt;
    } kCommands[] = {
        {"save-xml",
         [&](HostSession& session) {
             std::shared_ptr<TFFileUser> file;
             if (Error error = session.Open(Path("shop.tfp12"), file)) return error;
             Error error = SaveFileAsXML(session, *file, Path("new.xml"), {});
             error.KeepFirst(session.CloseFileUser(file));
             return error;
         }},
        {"save-xml --split",
         [&](HostSession& session) {
             std::shared_ptr<TFFileUser> file;
             if (Error error = session.Open(Path("shop.tfp12"), file)) return error;
             Error error = SaveFileAsXML(session, *file, Path("split"), {.split = true});
             error.KeepFirst(session.CloseFileUser(file));
             return error;
         }},
        {"patch",
         [&](HostSession& session) {
             return MakePatch(session, Path("empty.xml"), Path("shop.xml"), Path("new-patch.xml"));
         },
         kCancelAt + 2},
        {"apply",
         [&](HostSession& session) {
             const std::string document = ReadBytes(mFolder / "patch.xml");
             return ApplyDocument(session, Path("empty.tfp12"), unistring(document), u"patch.xml", Path("patch.xml"));
         }},
        {"paste", [&](HostSession& session) { return PasteDocument(session, Path("empty.tfp12"), mScripts, u"-"); }},
        {"copy",
         [&](HostSession& session) {
             std::shared_ptr<TFFileUser> file;
             if (Error error = session.Open(Path("shop.tfp12"), file)) return error;
             std::vector<std::string> copied;
             std::vector<unistring> leftOut;
             Error error = CopyMembers(*file, *FindCopyCatalog(u"scripts"), {}, false, copied, leftOut);
             error.KeepFirst(session.CloseFileUser(file));
             return error;
         }},
        {"paste of a classic snippet",
         [&](HostSession& session) {
             return PasteDocument(session, Path("empty.tfp12"), Joined(mClassicScripts), u"-");
         }},
        {"addon pack",
         [&](HostSession& session) {
             unistring output;
             const AddonCommand pack{.action = AddonAction::kPack, .subject = Path("packages").GetCommandLineFormat()};
             return pack.Run(session, Path("shop.tfp12"), output);
         }},
    };
    const std::string before = ReadBytes(mFolder / "empty.tfp12");
    const std::vector<std::string> listed = Listing(mFolder.Path());
    for (const auto& [command, run, cancelAt] : kCommands) {
        HostSession session;
        CancelMidway tasks(session, cancelAt);
        const ScopedTaskHandler scope(&tasks);
        const Error got = run(session);
        EXPECT_EQ(got.GetCode(), Error::kUserCanceled) << command << " " << HostError::Describe(got).ToUTF8();
        // Each loop over the members ends at the step that was told to stop.
        EXPECT_LE(tasks.StepsAfter(), 4) << command;
        EXPECT_EQ(Listing(mFolder.Path()), listed) << command;
        EXPECT_TRUE(ReadBytes(mFolder / "empty.tfp12") == before) << command;
    }
}

/// Cancels the work at its first step, and tells whether a task with a range, one that shows a bar, began.
class CancelAtOnce : public CancelMidway {
public:
    explicit CancelAtOnce(HostSession& session) : CancelMidway(session, 1) {}

    void Begin(Task& task) override { mShown = mShown || task.GetEnd() > 0; }
    bool Shown() const { return mShown; }

private:
    bool mShown = false;
};

TEST_F(CommandCancelMidwayTest, ASaveCancelledWhileItCountsTheMembersStopsBeforeItShowsItsProgress) {
    for (const bool split : {false, true}) {
        HostSession session;
        CancelAtOnce tasks(session);
        const ScopedTaskHandler scope(&tasks);
        const std::vector<std::string> listed = Listing(mFolder.Path());
        std::shared_ptr<TFFileUser> file;
        ASSERT_FALSE(session.Open(Path("shop.tfp12"), file));
        Error got = SaveFileAsXML(session, *file, Path(split ? "split" : "new.xml"), {.split = split});
        got.KeepFirst(session.CloseFileUser(file));
        EXPECT_EQ(got.GetCode(), Error::kUserCanceled) << split;
        EXPECT_FALSE(tasks.Shown()) << split;
        EXPECT_LE(tasks.StepsAfter(), 1) << split;
        EXPECT_EQ(Listing(mFolder.Path()), listed) << split;
    }
}

TEST_F(CommandCancelMidwayTest, APatchCancelledWhileItReadsASaveStopsWithinIt) {
    // The older save is cut short: a patch that read it to its end would refuse it as not well-formed.
    const std::string save = ReadBytes(mFolder / "shop.xml");
    std::ofstream(mFolder / "cut.xml", std::ios::binary) << save.substr(0, save.size() - save.size() / 10);
    const std::vector<std::string> listed = Listing(mFolder.Path());
    HostSession session;
    // The first question goes on; the parse asks again a little later.
    CancelMidway tasks(session, 2);
    const ScopedTaskHandler scope(&tasks);
    const Error got = MakePatch(session, Path("cut.xml"), Path("shop.xml"), Path("cut-patch.xml"));
    EXPECT_EQ(got.GetCode(), Error::kUserCanceled) << HostError::Describe(got).ToUTF8();
    EXPECT_EQ(tasks.StepsAfter(), 0);
    EXPECT_EQ(Listing(mFolder.Path()), listed);
}

TEST_F(CommandCancelMidwayTest, AnImportStoppedAtAnyStepLeavesTheFileAsItWas) {
    // Enough columns that the fields, the layout and the choice of columns each ask more than once.
    constexpr int kColumns = 600;
    std::ofstream source(mFolder / "wide.csv");
    for (int column = 0; column < kColumns; ++column) source << (column ? "," : "") << "c" << column;
    source << "\n";
    for (int column = 0; column < kColumns; ++column) source << (column ? "," : "") << column;
    source << "\n";
    source.close();
    const ImportCommand import{.source = Path("wide.csv")};
    const auto hasTable = [&](HostSession& session) {
        std::shared_ptr<TFFileUser> file;
        EXPECT_FALSE(session.Open(Path("empty.tfp12"), file));
        HBAbstractKey key;
        const bool found = file->GetTableAliasCatalog().GetKeyByName(u"wide", key) ||
                           file->GetTableCatalog().GetKeyByName(u"wide", key);
        EXPECT_FALSE(session.CloseFileUser(file));
        return found;
    };
    // Each import starts from the file as it was, since one that ends with its record keeps its table.
    const fs::path file = mFolder / "empty.tfp12";
    fs::copy_file(file, mFolder / "pristine.tfp12");
    const std::vector<std::string> before = Contents(file);
    const std::vector<std::string> listed = Listing(mFolder.Path());
    // Whether the stop that `tasks` makes ended the import before it stored its record. Such a stop leaves the file
    // as it was: no table, not even a counter of its catalogs moved, and no log beside it.
    const auto stoppedBy = [&](HostSession& session, TaskHandler& tasks, int at) {
        fs::copy_file(mFolder / "pristine.tfp12", file, fs::copy_options::overwrite_existing);
        Error got;
        {
            const ScopedTaskHandler scope(&tasks);
            std::shared_ptr<TFFileUser> opened;
            EXPECT_FALSE(session.Open(Path("empty.tfp12"), opened));
            got = import.Run(session, *opened);
            got.KeepFirst(session.CloseFileUser(opened));
        }
        if (!got) return false;
        EXPECT_EQ(got.GetCode(), Error::kUserCanceled) << at << " " << HostError::Describe(got).ToUTF8();
        // A stop once the record is in keeps it, with its table.
        if (hasTable(session)) return false;
        EXPECT_TRUE(Contents(file) == before) << at;
        EXPECT_EQ(Listing(mFolder.Path()), listed) << at;
        return true;
    };
    int cancelAt = 1;
    int lastStopped = 0;
    // Every step at first, then ever further apart, up to the step after the last one.
    for (;; cancelAt += std::max(1, cancelAt / 8)) {
        HostSession session;
        CancelMidway tasks(session, cancelAt);
        if (!stoppedBy(session, tasks, cancelAt)) break;
        lastStopped = cancelAt;
        ASSERT_LT(cancelAt, 1'000'000);
    }
    // Then every step that was passed over before that one.
    for (int step = lastStopped + 1; step < cancelAt; ++step) {
        HostSession session;
        CancelMidway tasks(session, step);
        if (!stoppedBy(session, tasks, step)) break;
    }
    // And as each task begins, before its first step: as the records' own begins, the table and its layout are made
    // and shown, but not yet in the file.
    int tasksStopped = 0;
    for (;; ++tasksStopped) {
        HostSession session;
        CancelAtBegin tasks(session, tasksStopped + 1);
        if (!stoppedBy(session, tasks, -tasksStopped - 1)) break;
        ASSERT_LT(tasksStopped, 1'000);
    }
    EXPECT_GT(tasksStopped, 3);
    // The stops came at the steps of every stage: the fields, the layout, the choice of columns and the records.
    EXPECT_GT(cancelAt, 100);
    HostSession session;
    EXPECT_TRUE(hasTable(session));
}

TEST_F(CommandCancelMidwayTest, AnImportStoppedAsItsRecordsBeginEndsWhileItsTableIsRead) {
    // More fields than the reading of a table's fields goes through between two asks.
    constexpr int kColumns = 1100;
    std::ofstream source(mFolder / "wide.csv");
    for (int column = 0; column < kColumns; ++column) source << (column ? "," : "") << "c" << column;
    source << "\n";
    for (int column = 0; column < kColumns; ++column) source << (column ? "," : "") << column;
    source << "\n";
    source.close();
    const std::vector<std::string> before = Contents(mFolder / "empty.tfp12");
    const std::vector<std::string> listed = Listing(mFolder.Path());
    HostSession session;
    CancelAtTitle tasks(session, u"wide.csv");
    Error got;
    {
        const ScopedTaskHandler scope(&tasks);
        std::shared_ptr<TFFileUser> opened;
        ASSERT_FALSE(session.Open(Path("empty.tfp12"), opened));
        got = ImportCommand{.source = Path("wide.csv")}.Run(session, *opened);
        got.KeepFirst(session.CloseFileUser(opened));
    }
    ASSERT_TRUE(tasks.WasCancelled());
    EXPECT_EQ(got.GetCode(), Error::kUserCanceled) << HostError::Describe(got).ToUTF8();
    // It read no row of the source: the stop ended it before its first record.
    EXPECT_EQ(tasks.Furthest(), 0);
    EXPECT_TRUE(Contents(mFolder / "empty.tfp12") == before);
    EXPECT_EQ(Listing(mFolder.Path()), listed);
}

/// A file with a table of one record, and a source of one long value for an import into a new table: what the
/// import's first batch commits is the table, its fields and layout, and the record, all at once.
class FirstBatchTest : public testing::Test {
protected:
    FirstBatchTest() {
        HostSession maker;
        EXPECT_FALSE(maker.Create(Path("shop.tfp12")));
        std::ofstream(mFolder / "people.csv") << "Name\nAda\n";
        std::shared_ptr<TFFileUser> file;
        EXPECT_FALSE(maker.Open(Path("shop.tfp12"), file));
        EXPECT_FALSE(ImportCommand{.source = Path("people.csv")}.Run(maker, *file));
        EXPECT_FALSE(maker.CloseFileUser(file));
    }
    ~FirstBatchTest() override { LogWriteWatch::Clear(); }

    UniversalPath Path(const std::string& name) const {
        return UniversalPath::FromPosixPath((mFolder / name).string());
    }
    void WriteSource(size_t valueBytes) const {
        std::ofstream(mFolder / "long.csv") << "Text\n" << std::string(valueBytes, 'x') << "\n";
    }
    /// The records of the occurrence, -1 without it.
    static int64_t CountRecords(const TFFileUser& file, const unistring& occurrence) {
        HBAbstractKey key;
        if (!file.GetTableAliasCatalog().GetKeyByName(occurrence, key)) return -1;
        return file.GetTableProxy(key).GetRowCount();
    }
    static bool HasTable(const TFFileUser& file, const unistring& name) {
        HBAbstractKey key;
        return file.GetTableAliasCatalog().GetKeyByName(name, key) || file.GetTableCatalog().GetKeyByName(name, key);
    }

    const HostEnvironment mEnvironment;
    TempFolder mFolder;
    const ImportCommand mImport{.source = Path("long.csv")};
};

TEST_F(FirstBatchTest, AStopWhileItCommitsALongValueTakesTheTableBackAndLeavesTheFileAsItWas) {
    ASSERT_TRUE(kLogWatched);
    // More than the cache holds, so that the table's pages go to the log before the value's last ones, and the commit
    // rewrites the log from there on.
    constexpr size_t kValueBytes = size_t{40} << 20;
    WriteSource(kValueBytes);
    const fs::path file = mFolder / "shop.tfp12";
    const std::vector<std::string> before = Contents(file);
    const std::vector<std::string> listed = Listing(mFolder.Path());
    HostSession session;
    TaskHandler tasks;
    const uint64_t uncounted = DBStage::GetUncountedChanges();
    {
        const ScopedTaskHandler scope(&tasks);
        std::shared_ptr<TFFileUser> opened;
        ASSERT_FALSE(session.Open(Path("shop.tfp12"), opened));
        // As the program's interrupt stops the work, once the commit's frames are in the log and it does not show yet.
        LogWriteWatch::AtCommitFrame(kValueBytes / 2, [&] {
            session.RequestAbort();
            tasks.SetCancelled(true);
        });
        const Error got = mImport.Run(session, *opened);
        EXPECT_TRUE(tasks.IsCancelled());
        EXPECT_EQ(got.GetCode(), Error::kUserCanceled) << HostError::Describe(got).ToUTF8();
        EXPECT_FALSE(HasTable(*opened, u"long"));
        EXPECT_GT(DBStage::GetUncountedChanges(), uncounted);
        EXPECT_FALSE(session.CloseFileUser(opened));
    }
    EXPECT_TRUE(Contents(file) == before);
    EXPECT_EQ(Listing(mFolder.Path()), listed);
    EXPECT_EQ(CheckIntegrity(file), "ok");
    std::shared_ptr<TFFileUser> opened;
    ASSERT_FALSE(session.Open(Path("shop.tfp12"), opened));
    EXPECT_EQ(CountRecords(*opened, u"people"), 1);
    EXPECT_FALSE(HasTable(*opened, u"long"));
    EXPECT_FALSE(session.CloseFileUser(opened));
}

// After an import whose first batch a stop refused as it committed, the file that stays open takes the next imports as
// it would have without it: another table, then the same one again under its own name, whose field gets the ids that
// it gets in a copy of the file that never saw the stopped import; and the file reads so afresh.
TEST_F(FirstBatchTest, AnImportAfterOneThatAStopRefusedAsItCommittedMakesTheTableAsWithoutIt) {
    ASSERT_TRUE(kLogWatched);
    constexpr size_t kValueBytes = size_t{40} << 20;
    const fs::path file = mFolder / "shop.tfp12";
    fs::copy_file(file, mFolder / "copy.tfp12");
    HostSession session;
    /// The ids of the table "long" and of its field, as the open file has them.
    const auto ids = [](const TFFileUser& opened) {
        HBAbstractKey table;
        HBAbstractKey field;
        if (!opened.GetTableCatalog().GetKeyByName(u"long", table)) return std::pair{table, field};
        (void)opened.GetFieldCatalog(table).GetKeyByName(u"Text", field);
        return std::pair{table, field};
    };
    // Another table first, whose making brings the catalogs' counts back to where the stop found them.
    std::ofstream(mFolder / "tall.csv") << "Text\nx\n";
    const ImportCommand other{.source = Path("tall.csv")};
    WriteSource(1);
    std::shared_ptr<TFFileUser> opened;
    ASSERT_FALSE(session.Open(Path("copy.tfp12"), opened));
    ASSERT_FALSE(other.Run(session, *opened));
    ASSERT_FALSE(mImport.Run(session, *opened));
    const auto expected = ids(*opened);
    ASSERT_FALSE(expected.second.IsEmpty());
    ASSERT_FALSE(session.CloseFileUser(opened));

    ASSERT_FALSE(session.Open(Path("shop.tfp12"), opened));
    WriteSource(kValueBytes);
    {
        TaskHandler tasks;
        const ScopedTaskHandler scope(&tasks);
        LogWriteWatch::AtCommitFrame(kValueBytes / 2, [&] { tasks.SetCancelled(true); });
        const Error got = mImport.Run(session, *opened);
        EXPECT_EQ(got.GetCode(), Error::kUserCanceled) << HostError::Describe(got).ToUTF8();
    }
    EXPECT_FALSE(HasTable(*opened, u"long"));
    Error got = other.Run(session, *opened);
    EXPECT_FALSE(got) << HostError::Describe(got).ToUTF8();
    EXPECT_EQ(CountRecords(*opened, u"tall"), 1);
    EXPECT_FALSE(HasTable(*opened, u"long"));
    WriteSource(1);
    got = mImport.Run(session, *opened);
    EXPECT_FALSE(got) << HostError::Describe(got).ToUTF8();
    EXPECT_EQ(CountRecords(*opened, u"long"), 1);
    EXPECT_FALSE(HasTable(*opened, u"long 2"));
    EXPECT_TRUE(ids(*opened) == expected);
    ASSERT_FALSE(session.CloseFileUser(opened));
    EXPECT_EQ(CheckIntegrity(file), "ok");
    ASSERT_FALSE(session.Open(Path("shop.tfp12"), opened));
    EXPECT_EQ(CountRecords(*opened, u"people"), 1);
    EXPECT_EQ(CountRecords(*opened, u"tall"), 1);
    EXPECT_EQ(CountRecords(*opened, u"long"), 1);
    EXPECT_TRUE(ids(*opened) == expected);
    ASSERT_FALSE(session.CloseFileUser(opened));
}

TEST_F(FirstBatchTest, AFirstBatchThatFindsTheDiskFullTakesItsTableBackAndTellsTheCachesOfMembers) {
    constexpr size_t kValueBytes = size_t{4} << 20;
    WriteSource(kValueBytes);
    const fs::path file = mFolder / "shop.tfp12";
    const std::vector<std::string> before = Contents(file);
    HostSession session;
    const auto importOnFullDisk = [&](TFFileUser& opened) {
        const uint64_t uncounted = DBStage::GetUncountedChanges();
        Error got;
        {
            // Room for the table and its fields, but not for the value with them.
            const FileSizeLimit limit(fs::file_size(file) + kValueBytes / 2);
            got = mImport.Run(session, opened);
        }
        EXPECT_EQ(got.GetCode(), Error::kFileTooLarge) << HostError::Describe(got).ToUTF8();
        EXPECT_FALSE(HasTable(opened, u"long"));
        // Its rollback set the catalogs' counts back.
        EXPECT_GT(DBStage::GetUncountedChanges(), uncounted);
    };
    std::shared_ptr<TFFileUser> opened;
    ASSERT_FALSE(session.Open(Path("shop.tfp12"), opened));
    importOnFullDisk(*opened);
    ASSERT_FALSE(session.CloseFileUser(opened));
    EXPECT_TRUE(Contents(file) == before);
    // The next import makes the table again under its own name, and keeps its record; the command still tells that
    // the file's disk was full since it was opened.
    ASSERT_FALSE(session.Open(Path("shop.tfp12"), opened));
    importOnFullDisk(*opened);
    (void)mImport.Run(session, *opened);
    EXPECT_EQ(CountRecords(*opened, u"long"), 1);
    EXPECT_FALSE(HasTable(*opened, u"long 2"));
    ASSERT_FALSE(session.CloseFileUser(opened));
    ASSERT_FALSE(session.Open(Path("shop.tfp12"), opened));
    EXPECT_EQ(CountRecords(*opened, u"long"), 1);
    ASSERT_FALSE(session.CloseFileUser(opened));
}

// An import whose first batch of records fails to commit for a disk that fails, after writing part of it, ends with
// that error, since the table went with the batch: the later batches do not write to a table that the file lacks, and
// the file stays sound and as it was, the session's too.
TEST_F(FirstBatchTest, AFirstBatchThatTheDiskFailsEndsTheImportWithTheTableGone) {
    ASSERT_TRUE(kLogWatched);
    constexpr size_t kValueBytes = size_t{4} << 20;
    std::ofstream(mFolder / "long.csv") << "Text\n" << std::string(kValueBytes, 'x') << "\ny\nz\n";
    const fs::path file = mFolder / "shop.tfp12";
    const std::vector<std::string> before = Contents(file);
    HostSession session;
    std::shared_ptr<TFFileUser> opened;
    ASSERT_FALSE(session.Open(Path("shop.tfp12"), opened));
    // Past what the table and its fields take, within the value; a batch for each record.
    LogWriteWatch::FailLogWriteFrom(kValueBytes / 2);
    RecordImporter::SetFullBatch(1);
    const Error got = mImport.Run(session, *opened);
    RecordImporter::SetFullBatch(0);
    // Not an import that stored some records and refused others.
    EXPECT_TRUE(got);
    EXPECT_NE(got.GetCode(), ImportError::kIncomplete) << HostError::Describe(got).ToUTF8();
    EXPECT_FALSE(HasTable(*opened, u"long"));
    // The file takes the next import.
    std::ofstream(mFolder / "tall.csv") << "Text\nx\n";
    const Error next = ImportCommand{.source = Path("tall.csv")}.Run(session, *opened);
    EXPECT_FALSE(next) << HostError::Describe(next).ToUTF8();
    EXPECT_EQ(CountRecords(*opened, u"tall"), 1);
    ASSERT_FALSE(session.CloseFileUser(opened));
    EXPECT_EQ(CheckIntegrity(file), "ok");
    ASSERT_FALSE(session.Open(Path("shop.tfp12"), opened));
    EXPECT_EQ(CountRecords(*opened, u"people"), 1);
    EXPECT_EQ(CountRecords(*opened, u"tall"), 1);
    EXPECT_FALSE(HasTable(*opened, u"long"));
    ASSERT_FALSE(session.CloseFileUser(opened));
}

// An import of many columns whose fields find the disk full, part way through a statement of many rows, ends with that
// error and takes back what it made before them, the table too; the file that stays open takes the import again once
// there is room, as if the first had never been, and is sound and whole afresh.
TEST_F(FirstBatchTest, AnImportWhoseFieldsFindTheDiskFullTakesBackTheTableMadeForThem) {
    constexpr int kColumns = 2000;
    {
        std::ofstream out(mFolder / "wide.csv");
        for (int column = 0; column < kColumns; ++column) out << (column ? "," : "") << "Column" << column;
        out << "\n";
        for (int column = 0; column < kColumns; ++column) out << (column ? "," : "") << column;
        out << "\n";
    }
    const ImportCommand wide{.source = Path("wide.csv")};
    const fs::path file = mFolder / "shop.tfp12";
    const std::vector<std::string> before = Contents(file);
    HostSession session;
    std::shared_ptr<TFFileUser> opened;
    ASSERT_FALSE(session.Open(Path("shop.tfp12"), opened));
    SqlDatabase& database = opened->GetFile()->GetDatabase();
    const auto limitPages = [&](int64_t more) {
        SqlStatement count = database.Prepare("PRAGMA page_count");
        ASSERT_TRUE(count.Step());
        ASSERT_FALSE(database.Execute("PRAGMA max_page_count = " + std::to_string(count.GetInteger(0) + more)));
    };
    const uint64_t uncounted = DBStage::GetUncountedChanges();
    // Room for the table, but not for all of its fields.
    limitPages(kColumns / 20);
    const Error got = wide.Run(session, *opened);
    EXPECT_EQ(got.GetCode(), Error::kDiskFull) << HostError::Describe(got).ToUTF8();
    EXPECT_FALSE(HasTable(*opened, u"wide"));
    EXPECT_GT(DBStage::GetUncountedChanges(), uncounted);
    limitPages(1 << 20);
    // The command still tells that the file's disk was full since it was opened.
    (void)wide.Run(session, *opened);
    EXPECT_EQ(CountRecords(*opened, u"wide"), 1);
    EXPECT_FALSE(HasTable(*opened, u"wide 2"));
    ASSERT_FALSE(session.CloseFileUser(opened));
    EXPECT_FALSE(Contents(file) == before);
    EXPECT_EQ(CheckIntegrity(file), "ok");
    ASSERT_FALSE(session.Open(Path("shop.tfp12"), opened));
    EXPECT_EQ(CountRecords(*opened, u"people"), 1);
    EXPECT_EQ(CountRecords(*opened, u"wide"), 1);
    HBAbstractKey table;
    ASSERT_TRUE(opened->GetTableCatalog().GetKeyByName(u"wide", table));
    EXPECT_EQ(std::ssize(opened->GetFieldCatalog(table).GetMemberKeys()), kColumns);
    ASSERT_FALSE(session.CloseFileUser(opened));
}

/// Where a script runs its Import Records step.
enum class Around {
    kNothing,
    kTransaction,
    /// A transaction that goes on past the errors of its steps.
    kLenientTransaction,
};

/// A file with a script whose Import Records step brings a source into a new table, run in a session of the program.
class ImportingSolution : public ScriptRunner {
public:
    ImportingSolution(const std::string& source, bool inTransaction)
        : ImportingSolution(source, inTransaction ? Around::kTransaction : Around::kNothing) {}
    /// `then` writes the steps that follow the import, within its transaction.
    ImportingSolution(const std::string& source, Around around, QuadChar type = TFTranslationData::FTCommaSep,
                      const std::function<void(ScriptWriter&)>& then = {})
        : ScriptRunner([] { return std::make_unique<HostSession>(); }) {
        const bool inTransaction = around != Around::kNothing;
        ScriptWriter script = Script();
        if (around == Around::kLenientTransaction) script.Add(StepId::kSetTransactionAbort);
        if (inTransaction) script.Add(StepId::kOpenTransaction);
        script.Add(StepId::kImportRecords).Paths({source}).Flag(StepFlag::kNoInteract | StepFlag::kRestore);
        script.With([&](ScriptStep& step, ScriptStepList& list) {
            step.SetProfile(list, *TFTranslationProfile::Create(type));
            TFImportOptions options(File());
            options.SetTableKey(TFImportOptions::KNewTable);
            step.SetImportSpec(list, options);
        });
        script.NoteError();
        if (then) then(script);
        if (inTransaction) script.Add(StepId::kCommitTransaction);
        mImport = script.Commit();
    }

    HostSession& Host() const { return dynamic_cast<HostSession&>(Session()); }
    std::string RunImport() { return Run(mImport); }
    bool HasTable(const unistring& name) const {
        HBAbstractKey key;
        return File().GetTableAliasCatalog().GetKeyByName(name, key) ||
               File().GetTableCatalog().GetKeyByName(name, key);
    }
    /// -1 without such an occurrence.
    int64_t CountRecords(const unistring& occurrence) const {
        HBAbstractKey key;
        if (!File().GetTableAliasCatalog().GetKeyByName(occurrence, key)) return -1;
        return File().GetTableProxy(key).GetRowCount();
    }

private:
    HBAbstractKey mImport;
};

TEST_F(CommandCancelMidwayTest, AnImportStepStoppedAtAnyStepLeavesNoEmptyTable) {
    // Enough columns that the fields, the layout and the choice of columns each ask more than once.
    constexpr int kColumns = 600;
    const fs::path source = mFolder / "wide.csv";
    std::ofstream out(source);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < kColumns; ++column) out << (column ? "," : "") << column;
        out << "\n";
    }
    out.close();
    for (const bool inTransaction : {false, true}) {
        int cancelAt = 1;
        // Every step at first, then ever further apart, up to the step after the last one.
        for (;; cancelAt += std::max(1, cancelAt / 8)) {
            ImportingSolution solution(source.string(), inTransaction);
            CancelMidway tasks(solution.Host(), cancelAt);
            const ScopedTaskHandler scope(&tasks);
            const std::string noted = solution.RunImport();
            if (noted == "0") {
                EXPECT_EQ(solution.CountRecords(u"wide"), 2);
                break;
            }
            // The stop ends the script.
            EXPECT_EQ(solution.lastError.GetCode(), Error::kUserCanceled)
                << inTransaction << " " << cancelAt << ": " << noted;
            // No table, or the one that holds the records that were committed before the stop: never an empty one.
            const int64_t records = solution.CountRecords(u"wide");
            EXPECT_NE(records, 0) << inTransaction << " " << cancelAt;
            if (records < 0) {
                EXPECT_FALSE(solution.HasTable(u"wide")) << inTransaction << " " << cancelAt;
            }
            ASSERT_LT(cancelAt, 1'000'000);
        }
        // The stops came at the steps of every stage: the fields, the layout and the records.
        EXPECT_GT(cancelAt, 10);
    }
}

TEST(ImportStepTest, AnImportWhoseEveryRecordIsRefusedLeavesNoEmptyTable) {
    const HostEnvironment environment;
    const TempFolder folder;
    // One field of six characters, and records that are marked neither live nor deleted.
    const auto writeSource = [&](const std::string& marks) {
        std::string bytes = {3, 126, 12, 28, static_cast<char>(marks.size()), 0, 0, 0, 65, 0, 7, 0};
        bytes.resize(32);
        std::string field = "NAME";
        field.resize(11);
        field += 'C';
        field.resize(32);
        field[16] = 6;
        bytes += field + '\r';
        for (const char mark : marks) bytes += mark + std::string("Ann   ");
        std::ofstream(folder / "stock.dbf", std::ios::binary) << bytes << '\x1a';
    };
    const auto addRecord = [](ScriptWriter& script) {
        script.Add(StepId::kGoToLayout).Choice(StepChoice::Layout::kNameByCalculation).Calc(u"\"stock\"", 5);
        script.Add(StepId::kNewRecord);
    };
    struct Case {
        Around around;
        const char* marks;
        std::string noted;
        int64_t records;
        bool addsRecord = false;
    };
    // A transaction that ends at an error passes over the step that notes it.
    const Case kCases[] = {
        {Around::kNothing, "??", "729", -1},
        {Around::kTransaction, "??", "", -1},
        {Around::kLenientTransaction, "??", "729", -1},
        {Around::kNothing, "? ", "729", 1},
        {Around::kLenientTransaction, "? ", "729", 1},
        {Around::kLenientTransaction, "??", "729", 1, true},
    };
    for (const auto& [around, marks, noted, records, addsRecord] : kCases) {
        writeSource(marks);
        ImportingSolution solution((folder / "stock.dbf").string(), around, TFTranslationData::FTDBase,
                                   addsRecord ? addRecord : std::function<void(ScriptWriter&)>());
        const auto which = testing::Message() << static_cast<int>(around) << " \"" << marks << "\" " << addsRecord;
        EXPECT_EQ(solution.RunImport(), noted) << which;
        EXPECT_EQ(solution.CountRecords(u"stock"), records) << which;
        if (records < 0) {
            EXPECT_FALSE(solution.HasTable(u"stock")) << which;
        }
    }
}

TEST(ImportStepTest, ATableTakenBackBeforeItsFirstRecordLeavesRoomForTheNextImport) {
    const HostEnvironment environment;
    const TempFolder folder;
    const auto writeSource = [&](const std::string& marks) {
        std::string bytes = {3, 126, 12, 28, static_cast<char>(marks.size()), 0, 0, 0, 65, 0, 7, 0};
        bytes.resize(32);
        std::string field = "NAME";
        field.resize(11);
        field += 'C';
        field.resize(32);
        field[16] = 6;
        bytes += field + '\r';
        for (const char mark : marks) bytes += mark + std::string("Ann   ");
        std::ofstream(folder / "stock.dbf", std::ios::binary) << bytes << '\x1a';
    };
    for (const Around around : {Around::kNothing, Around::kLenientTransaction}) {
        ImportingSolution solution((folder / "stock.dbf").string(), around, TFTranslationData::FTDBase);
        // Every record refused: the table goes again, in the same open file.
        writeSource("??");
        EXPECT_EQ(solution.RunImport(), "729");
        EXPECT_FALSE(solution.HasTable(u"stock"));
        // The next import makes its table again, and keeps its records.
        writeSource("  ");
        EXPECT_EQ(solution.RunImport(), "0") << static_cast<int>(around);
        EXPECT_EQ(solution.CountRecords(u"stock"), 2) << static_cast<int>(around);
    }
}

}  // namespace
}  // namespace Zelto::Test
