#include "datacore/file/DBFile.h"

#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/file/DBSession.h"
#include "datacore/file/FileHandle.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/store/DBFileError.h"
#include "datacore/store/SqlDatabase.h"
#include "support/basekit/FileSizeLimit.h"
#include "support/datacore/NoteCatalog.h"
#include "support/datacore/TempDatabase.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <random>
#include <stop_token>
#include <thread>
#include <vector>

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;

class DBFileTest : public testing::Test {
protected:
    size_t CountFiles() const { return std::distance(fs::directory_iterator(mDatabase.Folder().Path()), {}); }

    /// Runs `work` in a process of its own, which ends without closing anything. The file must be closed here.
    pid_t Fork(const std::function<int()>& work) {
        const pid_t child = fork();
        if (child == 0) _exit(work());
        return child;
    }
    static int Wait(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDatabase mDatabase;
    const std::string mPath = mDatabase.Path().GetPosixPath();
};

TEST_F(DBFileTest, EachKindOfBadFileHasItsErrorAndIsLeftAsItWas) {
    mDatabase.Close();
    ASSERT_EQ(CountFiles(), 1u);
    const std::string sound = ReadFile(mPath);
    const auto patched = [&](size_t offset, const std::string& bytes) {
        return std::string(sound).replace(offset, bytes.size(), bytes);
    };
    const std::tuple<const char*, std::string, Error::Code> cases[] = {
        {"empty", "", Error::kNotADatabaseFile},
        {"text", std::string(5000, 't'), Error::kNotADatabaseFile},
        {"another application's", patched(68, "ABCD"), Error::kNotADatabaseFile},
        {"newer", patched(60, std::string("\0\0\0\3", 4)), Error::kFileVersionUnsupported},
        {"of no version", patched(60, std::string(4, '\0')), Error::kFileVersionTooOld},
        {"cut in the header", sound.substr(0, 50), Error::kFileDamaged},
        {"cut by a page", sound.substr(0, sound.size() - 4096), Error::kFileDamaged},
        {"without its tree", patched(4096, std::string(8192, '\xEE')), Error::kFileDamaged},
    };
    for (const auto& [name, bytes, expected] : cases) {
        WriteFile(mPath, bytes);
        const Error error = mDatabase.TryReopen();
        ASSERT_EQ(error, expected) << name;
        EXPECT_EQ(DBFileError::Retrieve(error)->GetPath(), mDatabase.Path());
        EXPECT_TRUE(ReadFile(mPath) == bytes) << name;
        EXPECT_EQ(CountFiles(), 1u) << name;
    }
    fs::remove(mPath);
    EXPECT_EQ(mDatabase.TryReopen(), Error::kFileMissing);
    EXPECT_EQ(CountFiles(), 0u);
}

TEST_F(DBFileTest, CreatingAndCopyingNeverOverwrite) {
    NoteCatalog(mDatabase.File()).Add(u"Kept");
    const UniversalPath copyPath = UniversalPath::FromPosixPath(mDatabase.Folder() / "a?b#c%41.tfp12");
    ASSERT_EQ(mDatabase->GetFile()->SaveCopy(copyPath), Error::kNone);
    EXPECT_EQ(mDatabase->GetFile()->SaveCopy(copyPath), Error::kCannotCreateFile);

    std::shared_ptr<DBFileUser> file;
    const Error error = mDatabase.Session().CreateFileUser(copyPath, Locale(), file);
    ASSERT_EQ(error, Error::kCannotCreateFile);
    EXPECT_EQ(DBFileError::Retrieve(error)->GetFileError(), Error::kFileExists);
    ASSERT_EQ(mDatabase.Session().OpenFileUser(copyPath, file), Error::kNone);
    EXPECT_EQ(NoteCatalog(*file).Names(), "Kept");
    EXPECT_NE(file->GetFileID(), mDatabase->GetFileID());
}

TEST_F(DBFileTest, ANewFileTakesItsNameOnlyWhenItIsComplete) {
    DBSession& session = mDatabase.Session();
    const UniversalPath path = UniversalPath::FromPosixPath(mDatabase.Folder() / "New.tfp12");
    const std::string staging = (mDatabase.Folder() / ".New.tfp12.creating").string();
    const auto create = [&](Error result) {
        return session.CreateFileWhenComplete(path, Locale(), [&](DBFileUser& file) {
            EXPECT_FALSE(path.Exists());
            NoteCatalog(file).Add(u"Inside");
            return result;
        });
    };
    const size_t before = CountFiles();
    EXPECT_EQ(create(Error::kDiskFull), Error::kDiskFull);
    EXPECT_EQ(CountFiles(), before);

    // What a killed creation left is nobody's; one that runs keeps its file locked.
    WriteFile(staging, "left over");
    WriteFile(staging + "-wal", "left over");
    const int running = open(staging.c_str(), O_RDONLY);
    ASSERT_EQ(flock(running, LOCK_EX), 0);
    EXPECT_EQ(create({}), Error::kFileInUse);
    close(running);
    ASSERT_EQ(create({}), Error::kNone);
    EXPECT_EQ(CountFiles(), before + 1);
    std::shared_ptr<DBFileUser> file;
    ASSERT_EQ(session.OpenFileUser(path, file), Error::kNone);
    EXPECT_EQ(NoteCatalog(*file).Names(), "Inside");
    HBAbstractKey table;
    EXPECT_TRUE(file->GetTableCatalog().GetKeyByName(u"New", table));
    EXPECT_EQ(create({}), Error::kCannotCreateFile);
}

TEST_F(DBFileTest, ACreationThatFoundTheDiskFullFailsAsSuchHoweverItsFillingWentOn) {
    const UniversalPath path = UniversalPath::FromPosixPath(mDatabase.Folder() / "New.tfp12");
    const size_t before = CountFiles();
    const Error error = mDatabase.Session().CreateFileWhenComplete(path, Locale(), [&](DBFileUser& file) {
        NoteCatalog notes(file);
        DBCatalogMember note(notes);
        if (Error failure = note.Create()) return failure;
        note.SetMemberData(KBlob, std::string(3'000'000, 'x'));
        const FileSizeLimit limit(1'000'000);
        // A filling that passes over a member it could not store.
        (void)note.Commit();
        return Error();
    });
    EXPECT_EQ(error, Error::kFileTooLarge);
    EXPECT_FALSE(path.Exists());
    EXPECT_EQ(CountFiles(), before);
}

TEST_F(DBFileTest, ASecondProcessIsKeptOut) {
    const int other = open(mPath.c_str(), O_RDONLY);
    EXPECT_NE(flock(other, LOCK_SH | LOCK_NB), 0);
    mDatabase.Close();
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(mDatabase.TryReopen(), Error::kFileInUse);
    close(other);
    EXPECT_EQ(mDatabase.TryReopen(), Error::kNone);
}

void ExpectKeptOutBy(const Error& error, FileInUseError::Holder holder) {
    EXPECT_EQ(error, Error::kFileInUse);
    const auto* detail = error.GetExtendedError<FileInUseError>();
    ASSERT_NE(detail, nullptr) << "no holder is named";
    EXPECT_EQ(detail->GetHolder(), holder) << detail->GetText();
}

/// kFileInUse, whose text says what of this process kept the opener out.
void ExpectInUseSaying(const Error& error, std::u16string_view words) {
    EXPECT_EQ(error, Error::kFileInUse);
    const DBFileError* detail = DBFileError::Retrieve(error);
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->GetText().contains(words)) << detail->GetText();
}

/// How many descriptors of this process are open on the file that `descriptor` is open on.
size_t CountDescriptorsOn(int descriptor) {
    struct stat file {};
    fstat(descriptor, &file);
    size_t count = 0;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", ignored)) {
        struct stat status {};
        if (stat(entry.path().c_str(), &status) == 0 && status.st_dev == file.st_dev && status.st_ino == file.st_ino) {
            ++count;
        }
    }
    return count;
}

/// The kind of lock that an open file other than a new one holds of some byte of the file, which one of `asked` would
/// meet; F_UNLCK where none: asked of the file.
short FindByteLock(const std::string& path, short asked) {
    const int probe = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = asked;
    lock.l_whence = SEEK_SET;
    const short found = fcntl(probe, F_OFD_GETLK, &lock) == 0 ? lock.l_type : short{F_UNLCK};
    close(probe);
    return found;
}

/// Whether a writer that waits has closed the gate to new readers: a write lock of a byte.
bool IsGateClosed(const std::string& path) { return FindByteLock(path, F_RDLCK) == F_WRLCK; }

/// Whether a reader waits for the file past the gate, holding a read lock of a byte, while no writer waits.
bool IsReaderInLine(const std::string& path) { return FindByteLock(path, F_WRLCK) == F_RDLCK; }

/// Waits a minute at most for `condition`.
template <typename Condition>
bool Eventually(const Condition& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return condition();
}

TEST_F(DBFileTest, ReadersShareTheFileAndAWaitingWriterKeepsNewOnesOut) {
    mDatabase.Close();
    const int reader = open(mPath.c_str(), O_RDONLY);
    ASSERT_EQ(flock(reader, LOCK_SH | LOCK_NB), 0);
    // Beside another process that reads the file, a reader opens it and a writer does not.
    EXPECT_EQ(mDatabase.TryReopen({}, {.readOnly = true, .wait = std::chrono::milliseconds(0)}), Error::kNone);
    mDatabase.Close();
    ExpectKeptOutBy(mDatabase.TryReopen(), FileInUseError::Holder::kReaders);

    // While a writer waits for the reader to finish, a reader that comes later waits too, and one that is told to wait
    // long enough opens the file once the writer has closed it.
    auto writer = std::make_unique<FileHandle>();
    ASSERT_EQ(writer->Open(mDatabase.Path()), Error::kNone);
    Error written = Error::kUnknown;
    std::jthread waiting(
        [&] { written = writer->WaitForLock(FileHandle::Access::kWriting, std::chrono::seconds(30)); });
    ASSERT_TRUE(Eventually([&] { return IsGateClosed(mPath); })) << "the waiting writer closes no gate";
    FileHandle later;
    ASSERT_EQ(later.Open(mDatabase.Path()), Error::kNone);
    ExpectKeptOutBy(later.WaitForLock(FileHandle::Access::kReading, std::chrono::milliseconds(200)),
                    FileInUseError::Holder::kWaitingWriter);
    close(reader);
    waiting.join();
    ASSERT_EQ(written, Error::kNone);
    ExpectKeptOutBy(later.WaitForLock(FileHandle::Access::kReading, std::chrono::milliseconds(100)),
                    FileInUseError::Holder::kWriter);
    std::jthread closing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        writer = nullptr;
    });
    EXPECT_EQ(later.WaitForLock(FileHandle::Access::kReading, std::chrono::seconds(30)), Error::kNone);
}

TEST_F(DBFileTest, AChildForkedWhileAWriterWaitsHoldsNoGateOnceTheWriterIsIn) {
    mDatabase.Close();
    const int reader = open(mPath.c_str(), O_RDONLY);
    ASSERT_EQ(flock(reader, LOCK_SH | LOCK_NB), 0);
    FileHandle writer;
    ASSERT_EQ(writer.Open(mDatabase.Path()), Error::kNone);
    Error written = Error::kUnknown;
    std::jthread waiting([&] { written = writer.WaitForLock(FileHandle::Access::kWriting, std::chrono::seconds(60)); });
    ASSERT_TRUE(Eventually([&] { return IsGateClosed(mPath); })) << "the waiting writer closes no gate";

    // A child forked without a new program shares every open file of its parent, the gate's among them; it lets go
    // of the reader's, and waits for the pipe to close.
    int lasting[2];
    ASSERT_EQ(pipe(lasting), 0);
    const pid_t child = fork();
    if (child == 0) {
        char byte = 0;
        close(reader);
        close(lasting[1]);
        (void)!read(lasting[0], &byte, 1);
        _exit(0);
    }
    close(lasting[0]);
    close(reader);
    waiting.join();
    EXPECT_EQ(written, Error::kNone);
    EXPECT_FALSE(IsGateClosed(mPath)) << "the child keeps the gate closed to readers";
    close(lasting[1]);
    EXPECT_EQ(Wait(child), 0);
}

TEST_F(DBFileTest, ReadersGetInWhileWritersTakeTurns) {
    mDatabase.Close();
    std::atomic<int> turns = 0;
    // Each writer ends with its thread, once it has its turn.
    const auto write = [&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            FileHandle writer;
            if (writer.OpenLocked(mDatabase.Path(), FileHandle::Access::kWriting, std::chrono::seconds(60))) continue;
            ++turns;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    };
    std::jthread first(write);
    std::jthread second(write);
    // Once both take turns, one of them always waits for the other with the gate closed.
    ASSERT_TRUE(Eventually([&] { return turns >= 4; })) << "the writers take no turns";
    // Each reader in turn, coming at whatever point of the writers' turns.
    for (int reader = 0; reader < 5; ++reader) {
        FileHandle reading;
        ASSERT_EQ(reading.Open(mDatabase.Path()), Error::kNone);
        const Error read = reading.WaitForLock(FileHandle::Access::kReading, std::chrono::seconds(30));
        EXPECT_EQ(read, Error::kNone) << DBFileError::Retrieve(read)->GetText();
    }
}

TEST_F(DBFileTest, AnOpenerKeptOutNamesOnlyWhoHoldsTheFileAsItsWaitEnds) {
    mDatabase.Close();
    using Holder = FileInUseError::Holder;
    using Access = FileHandle::Access;
    // Another process takes the file and lets go of it over and over, so that it often lets go between an opener's
    // last try and the question who holds the file; it never waits with the gate closed.
    struct Case {
        const char* what;
        Access opener;
        int holding;
        std::vector<Holder> named;
    };
    const Case cases[] = {
        {"a reader behind a writer", Access::kReading, LOCK_EX, {Holder::kWriter, Holder::kLetGoAtEnd}},
        {"a writer behind a writer", Access::kWriting, LOCK_EX, {Holder::kWriter, Holder::kLetGoAtEnd}},
        {"a writer behind a reader", Access::kWriting, LOCK_SH, {Holder::kReaders, Holder::kLetGoAtEnd}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const int other = open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
        std::jthread taking([&](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                flock(other, each.holding);
                flock(other, LOCK_UN);
            }
        });
        int keptOut = 0;
        for (int tries = 0; tries < 20'000 && keptOut < 300; ++tries) {
            FileHandle opener;
            ASSERT_EQ(opener.Open(mDatabase.Path()), Error::kNone);
            const Error error = opener.WaitForLock(each.opener, std::chrono::milliseconds(0));
            if (!error) continue;
            ++keptOut;
            const auto* detail = error.GetExtendedError<FileInUseError>();
            ASSERT_NE(detail, nullptr) << "no holder is named";
            const bool isHolder = std::ranges::find(each.named, detail->GetHolder()) != each.named.end();
            ASSERT_TRUE(isHolder) << detail->GetText();
        }
        taking.request_stop();
        taking.join();
        close(other);
    }
}

TEST_F(DBFileTest, AnOpeningWaitsNoLongerThanItsWaitForThisProcessAndOthersTogether) {
    mDatabase.Close();
    std::shared_ptr<DBFile> reader;
    ASSERT_EQ(DBFile::Open(mDatabase.Path(), true, reader), Error::kNone);
    const int other = open(mPath.c_str(), O_RDONLY);
    ASSERT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
    // This process' reader lets go of the file well into the writer's wait; another process' reads on.
    std::jthread closing([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        reader = nullptr;
    });
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<DBFile> writer;
    ExpectKeptOutBy(DBFile::Open(mDatabase.Path(), false, writer, std::chrono::seconds(4)),
                    FileInUseError::Holder::kReaders);
    // Short of the five seconds that a second wait after the first would come to.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4700));
    close(other);
}

TEST_F(DBFileTest, AnOpenerThatWaitsForAnotherProcessHoldsNoOtherOpening) {
    TempDatabase unrelated;
    unrelated.Close();
    mDatabase.Close();
    const int holder = open(mPath.c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    std::atomic<bool> waited = false;
    std::jthread reader([&] {
        std::shared_ptr<DBFile> file;
        (void)DBFile::Open(mDatabase.Path(), true, file, std::chrono::seconds(5));
        waited = true;
    });
    // The reader waits in line for the holder to let go of the file.
    ASSERT_TRUE(Eventually([&] { return IsReaderInLine(mPath); })) << "the reader never waits";

    std::shared_ptr<DBFile> file;
    EXPECT_EQ(DBFile::Open(unrelated.Path(), false, file), Error::kNone);
    EXPECT_FALSE(waited) << "the opening of another file waited for the reader";
    close(holder);
}

TEST_F(DBFileTest, AnOpenerOfAFileThatAnotherThreadOpensWaitsAsLongAsItIsToldAndHearsAStop) {
    mDatabase.Close();
    const int holder = open(mPath.c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    std::atomic<bool> waited = false;
    std::shared_ptr<DBFile> first;
    std::jthread reader([&] {
        (void)DBFile::Open(mDatabase.Path(), true, first, std::chrono::seconds(20));
        waited = true;
    });
    ASSERT_TRUE(Eventually([&] { return IsReaderInLine(mPath); })) << "the reader never waits";

    // The other thread waits for the other process; this one gives up after its own wait, saying why, and at once
    // when it is stopped.
    std::shared_ptr<DBFile> file;
    ExpectInUseSaying(DBFile::Open(mDatabase.Path(), true, file, std::chrono::milliseconds(100)),
                      u"this program itself is opening it on another thread");
    {
        TaskHandler stopped;
        stopped.SetCancelled(true);
        const ScopedTaskHandler scope(&stopped);
        EXPECT_EQ(DBFile::Open(mDatabase.Path(), false, file, std::chrono::seconds(60)), Error::kUserCanceled);
    }
    EXPECT_FALSE(waited) << "the other thread's wait ended first";

    // Once the other thread has the file, this one shares it.
    close(holder);
    reader.join();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(DBFile::Open(mDatabase.Path(), true, file, std::chrono::seconds(30)), Error::kNone);
    EXPECT_EQ(file, first);
}

TEST_F(DBFileTest, AWriterWaitsForThisProcesssOwnReaderAndSaysWhoReads) {
    mDatabase.Close();
    std::shared_ptr<DBFile> reader;
    ASSERT_EQ(DBFile::Open(mDatabase.Path(), true, reader), Error::kNone);

    std::shared_ptr<DBFile> writer;
    ExpectInUseSaying(DBFile::Open(mDatabase.Path(), false, writer, std::chrono::milliseconds(100)),
                      u"this program itself is reading it");
    EXPECT_EQ(writer, nullptr);

    std::jthread closing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        reader = nullptr;
    });
    ASSERT_EQ(DBFile::Open(mDatabase.Path(), false, writer, std::chrono::seconds(30)), Error::kNone);
    EXPECT_FALSE(writer->IsReadOnly());
}

TEST_F(DBFileTest, AForkedChildNeverTakesItsParentsOpenFile) {
    std::shared_ptr<DBFile> parents;
    ASSERT_EQ(DBFile::Open(mDatabase.Path(), false, parents), Error::kNone);
    enum Outcome { kKeptOut, kOpenedOnItsOwn, kTookTheParents };
    for (const bool readOnly : {false, true}) {
        const pid_t child = Fork([&] {
            std::shared_ptr<DBFile> file;
            const Error error = DBFile::Open(mDatabase.Path(), readOnly, file, std::chrono::milliseconds(100));
            if (error == Error::kFileInUse) return kKeptOut;
            return file == parents ? kTookTheParents : kOpenedOnItsOwn;
        });
        // The parent's lock keeps its child out as it keeps any other process out.
        EXPECT_EQ(Wait(child), kKeptOut) << (readOnly ? "reading" : "writing");
    }
}

TEST_F(DBFileTest, AnOpenerThatWaitsWhileTheFileIsReplacedLocksTheNewFile) {
    NoteCatalog(mDatabase.Reopen()).Add(u"Kept");
    mDatabase.Close();
    const std::string next = mPath + ".next";
    fs::copy_file(mPath, next);
    NoteCatalog(mDatabase.Reopen()).Add(u"Replaced");
    mDatabase.Close();

    const int holder = open(mPath.c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    Error opened = Error::kUnknown;
    std::jthread opener([&] { opened = mDatabase.TryReopen(); });
    // The opener has the file open beside the holder, and waits for its lock.
    while (CountDescriptorsOn(holder) < 2) std::this_thread::yield();
    fs::rename(next, mPath);
    close(holder);
    opener.join();

    ASSERT_EQ(opened, Error::kNone);
    EXPECT_EQ(NoteCatalog(mDatabase.File()).Names(), "Kept");
    // The file at the path is the one kept from others.
    const int other = open(mPath.c_str(), O_RDONLY);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

TEST_F(DBFileTest, AKilledProcesssLogIsFoldedIntoTheFileOnlyWhenTheDiskTakesIt) {
    mDatabase.Close();
    const uintmax_t size = fs::file_size(mPath);
    ASSERT_EQ(0, Wait(Fork([&] {
                  NoteCatalog notes(mDatabase.Reopen());
                  DBCatalogMember note(notes);
                  if (note.Create()) return 1;
                  note.SetName(u"Logged");
                  note.SetMemberData(KBlob, std::string(100'000, 'x'));
                  return note.Commit() ? 1 : 0;
              })));
    const std::string log = ReadFile(mPath + "-wal");
    ASSERT_FALSE(log.empty());
    {
        const FileSizeLimit limit(size);
        EXPECT_EQ(DBFile::FoldLog(mDatabase.Path()), Error::kFileTooLarge);
    }
    EXPECT_TRUE(ReadFile(mPath + "-wal") == log);
    EXPECT_EQ(DBFile::FoldLog(mDatabase.Path()), Error::kNone);
    EXPECT_EQ(CountFiles(), 1u);
    EXPECT_EQ(NoteCatalog(mDatabase.Reopen()).Names(), "Logged");
    mDatabase.Close();

    // Nothing but a file of ours is handed to the database engine, whatever lies beside it.
    const std::string other = (mDatabase.Folder() / "other").string();
    WriteFile(other, std::string(8192, 'o'));
    WriteFile(other + "-wal", log);
    EXPECT_EQ(DBFile::FoldLog(UniversalPath::FromPosixPath(other)), Error::kNotADatabaseFile);
    EXPECT_TRUE(ReadFile(other) == std::string(8192, 'o') && ReadFile(other + "-wal") == log);
}

TEST_F(DBFileTest, ACopyOfTheFileIsReadWithAKilledWritersLogOnlyWhileTheLogHoldsWhatWasWrittenOnIt) {
    // Copies of the file alone, taken while its writer writes: the log then holds all that the writer changed since
    // it began, until a commit long enough folds the log whole into the file and the log begins again.
    mDatabase.Close();
    const std::string early = mPath + ".early";
    const std::string late = mPath + ".late";
    ASSERT_EQ(0, Wait(Fork([&] {
                  NoteCatalog notes(mDatabase.Reopen());
                  notes.Add(u"Ada");
                  fs::copy_file(mPath, early);
                  DBCatalogMember note(notes);
                  if (note.Create()) return 1;
                  note.SetName(u"Long");
                  note.SetMemberData(KBlob, std::string(20'000'000, 'x'));
                  if (note.Commit()) return 1;
                  notes.Add(u"Bob");
                  fs::copy_file(mPath, late);
                  notes.Add(u"Carol");
                  return 0;
              })));
    const std::string log = ReadFile(mPath + "-wal");

    // Put back as `cp` puts a backup back, keeping the file's inode.
    WriteFile(mPath, ReadFile(early));
    std::shared_ptr<DBFile> file;
    const Error refused = DBFile::Open(mDatabase.Path(), true, file);
    ASSERT_EQ(refused, Error::kCannotOpenFile);
    EXPECT_NE(DBFileError::Retrieve(refused)->GetMessage().ToUTF8().find("was written on another state of the file"),
              std::string::npos);
    EXPECT_EQ(DBFile::FoldLog(mDatabase.Path()), Error::kCannotOpenFile);
    EXPECT_TRUE(ReadFile(mPath) == ReadFile(early) && ReadFile(mPath + "-wal") == log);

    WriteFile(mPath, ReadFile(late));
    EXPECT_EQ(NoteCatalog(mDatabase.Reopen()).Names(), "Ada,Long,Bob,Carol");
}

TEST_F(DBFileTest, AFileGivenUpClosesWithoutFoldingItsLogIn) {
    // The first commit marks in the file where its log lies, and folds the log in.
    DBFileUser& reopened = mDatabase.Reopen();
    NoteCatalog(reopened).Add(u"Stored");
    const std::string stored = ReadFile(mPath);
    NoteCatalog(reopened).Add(u"Given up");
    mDatabase->GetFile()->GiveUp();
    mDatabase.Close();
    // Closing wrote nothing into the file: the commit since is still in the log beside it.
    EXPECT_TRUE(ReadFile(mPath) == stored);
    EXPECT_FALSE(ReadFile(mPath + "-wal").empty());
}

// A catalog whose reading failed reads as though members were missing. Nothing is built on that: the next commit fails
// with the read's error, and so does closing the file, which then has every member as it had.
TEST_F(DBFileTest, AReadThatFailedFailsTheWritesAfterItAndTheClose) {
    std::string names;
    {
        NoteCatalog notes(mDatabase.File());
        for (int note = 0; note < 100; ++note) notes.Add(unistring::NumToString(note));
        names = notes.Names();
    }
    NoteCatalog notes(mDatabase.Reopen());
    {
        // As a stop of the thread's task interrupts the connection while a statement is under way.
        SqlDatabase& database = mDatabase->GetFile()->GetDatabase();
        SqlStatement underWay = database.Prepare("SELECT path FROM tree");
        ASSERT_TRUE(underWay.Step());
        sqlite3_interrupt(database.GetHandle());
        EXPECT_NE(notes.Names(), names);
    }
    DBCatalogMember note(notes);
    (void)note.Create();
    (void)note.SetName(u"After");
    EXPECT_EQ(note.Commit(), Error::kUserCanceled);
    EXPECT_EQ(mDatabase.Session().CloseFileUser(mDatabase.SharedFile()), Error::kUserCanceled);
    EXPECT_EQ(NoteCatalog(mDatabase.Reopen()).Names(), names);
}

TEST_F(DBFileTest, AReadOnlyFolderAllowsOnlyReading) {
    mDatabase.Close();
    const fs::path folder = mDatabase.Folder().Path();
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    // Capabilities belong to a thread, so one that drops them is bound by permissions even under the superuser.
    std::jthread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
        ASSERT_EQ(syscall(SYS_capset, &header, none), 0);
        EXPECT_EQ(mDatabase.TryReopen(), Error::kFileReadOnly);
        EXPECT_EQ(mDatabase.TryReopen({}, {.readOnly = true}), Error::kNone);
        std::shared_ptr<DBFileUser> file;
        EXPECT_EQ(mDatabase.Session().CreateFileUser(UniversalPath::FromPosixPath(folder / "New"), Locale(), file),
                  Error::kCannotCreateFile);
    }).join();
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(DBFileTest, ReadingChangesNeitherTheFileNorTheLogOfACrash) {
    for (const bool crashed : {false, true}) {
        mDatabase.Close();
        ASSERT_EQ(0, Wait(Fork([&] {
                      NoteCatalog(mDatabase.Reopen()).Add(crashed ? u"Logged" : u"Stored");
                      if (!crashed) mDatabase.Close();
                      return 0;
                  })));
        const std::string before = ReadFile(mPath) + ReadFile(mPath + "-wal");
        NoteCatalog notes(mDatabase.Reopen({}, {.readOnly = true}));
        EXPECT_EQ(notes.Names(), crashed ? "Stored,Logged" : "Stored");
        DBCatalogMember note(notes, HBAbstractKey(1));
        EXPECT_EQ(note.Open(), Error::kNoPrivilege);
        EXPECT_EQ(note.Delete(), Error::kNoPrivilege);
        note.SetAccessMode(DBCatalogMember::AccessMode::kUnchecked);
        ASSERT_EQ(note.Open(), Error::kNone);
        note.SetName(u"In memory");
        ASSERT_EQ(note.Commit(), Error::kNone);
        EXPECT_EQ(notes.GetKeyByName(u"In memory"), note.GetKey());
        mDatabase.Close();
        EXPECT_TRUE(ReadFile(mPath) + ReadFile(mPath + "-wal") == before);
        EXPECT_EQ(CountFiles(), crashed ? 2u : 1u);
    }
}

TEST_F(DBFileTest, ACommitOnAFullDiskFailsWholeAndCanBeRepeated) {
    NoteCatalog notes(mDatabase.Reopen());
    notes.Add(u"Small");
    DBCatalogMember note(notes);
    ASSERT_EQ(note.Create(), Error::kNone);
    note.SetName(u"Large");
    note.SetMemberData(KBlob, std::string(3'000'000, 'x'));

    Error error;
    {
        const FileSizeLimit limit(1'000'000);
        error = note.Commit();
    }

    EXPECT_EQ(error, Error::kFileTooLarge);
    EXPECT_EQ(notes.Names(), "Small");
    ASSERT_EQ(note.Commit(), Error::kNone);
    EXPECT_EQ(NoteCatalog(mDatabase.Reopen()).Names(), "Small,Large");
}

TEST_F(DBFileTest, AKilledProcessLosesNoReportedCommit) {
    const auto makeBody = [](uint64_t serial) { return std::string(serial % 7 * 9000, 'a' + serial % 26); };
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 15; ++round) {
        mDatabase.Close();
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        const pid_t child = Fork([&] {
            NoteCatalog notes(mDatabase.Reopen());
            for (DBCatalogMember note(notes); !note.Create();) {
                const uint64_t serial = note.GetKey().GetSerialKeyValue();
                note.SetMemberData(KBlob, makeBody(serial));
                note.SetName(unistring::NumToString(serial));
                if (note.Commit() || write(reports[1], &serial, sizeof serial) < 0) break;
            }
            return 1;
        });
        close(reports[1]);
        uint64_t reported = 0;
        ASSERT_GT(read(reports[0], &reported, sizeof reported), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30'000));
        kill(child, SIGKILL);
        ASSERT_EQ(Wait(child), -1);
        while (read(reports[0], &reported, sizeof reported) > 0) {
        }
        close(reports[0]);

        NoteCatalog notes(mDatabase.Reopen());
        const uint64_t stored = notes.GetLastMemberKey().GetSerialKeyValue();
        ASSERT_TRUE(stored == reported || stored == reported + 1) << stored << " against " << reported;
        ASSERT_EQ(notes.GetMemberCount(), stored);
        for (uint64_t serial = 1; serial <= stored; ++serial) {
            std::string body;
            ASSERT_TRUE(notes.GetMemberPos(notes.GetKeyByName(unistring::NumToString(serial))).Get(KBlob, body));
            ASSERT_TRUE(body == makeBody(serial)) << serial;
        }
    }
}

}  // namespace
}  // namespace Zelto::Test
