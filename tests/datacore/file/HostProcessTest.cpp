#include "basekit/io/DiskWork.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/file/FileHandle.h"
#include "datacore/store/SqlDatabase.h"
#include "support/basekit/Sandbox.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

namespace Zelto::Test {
namespace {

/// The default file system of SQLite and its system calls.
struct FileSystemState {
    sqlite3_vfs* fileSystem = nullptr;
    std::map<std::string, sqlite3_syscall_ptr> calls;
};

FileSystemState ReadFileSystemState() {
    FileSystemState state{sqlite3_vfs_find(nullptr), {}};
    sqlite3_vfs* fileSystem = state.fileSystem;
    if (!fileSystem || fileSystem->iVersion < 3 || !fileSystem->xNextSystemCall) return state;
    for (const char* name = fileSystem->xNextSystemCall(fileSystem, nullptr); name;
         name = fileSystem->xNextSystemCall(fileSystem, name)) {
        state.calls[name] = fileSystem->xGetSystemCall(fileSystem, name);
    }
    return state;
}

/// As the program started, before the library opened anything.
const FileSystemState kStartState = ReadFileSystemState();

int sForks = 0;
void CountFork() { ++sForks; }

/// Fills a temporary table with so many mebibytes that its pages go to a temporary file.
void FillTemporaryTable(sqlite3* connection, int mebibytes) {
    const std::string sql =
        "PRAGMA temp_store = FILE; PRAGMA temp.cache_size = 16; CREATE TEMP TABLE big(v);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(mebibytes * 256) + ") INSERT INTO big SELECT randomblob(4096) FROM n;";
    ASSERT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(connection);
}

// The library lives in its host's process: the application's own connection beside the library's files keeps SQLite's
// default file system and every system call of it, and nothing that the library does forks, not even a stopped close of
// large temporary and removed files, which the thread that waits for the disk lets go of.
TEST(HostProcessTest, TheApplicationsConnectionKeepsSqliteAsItWasAndTheLibraryForksNothing) {
    ASSERT_EQ(pthread_atfork(CountFork, nullptr, nullptr), 0);
    const int forks = sForks;
    const TempFolder folder;
    {
        SqlDatabase database;
        std::ofstream(folder / "library.db").close();
        ASSERT_FALSE(database.Open((folder / "library.db").string(), SqlDatabase::Access::kReadWrite));
        FillTemporaryTable(database.GetHandle(), 8);
        std::ofstream(folder / "removed.db") << std::string(1 << 20, 'x');
        TaskHandler stopped;
        stopped.SetCancelled(true);
        const ScopedTaskHandler scope(&stopped);
        EXPECT_FALSE(database.Close());
        FileHandle::Remove(UniversalPath::FromPosixPath((folder / "removed.db").string()));
    }
    sqlite3* application = nullptr;
    ASSERT_EQ(sqlite3_open_v2((folder / "application.db").c_str(), &application,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    FillTemporaryTable(application, 8);
    EXPECT_EQ(sqlite3_close(application), SQLITE_OK);
    DiskWork::WaitUntilIdle();

    EXPECT_EQ(sForks, forks);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    const FileSystemState now = ReadFileSystemState();
    ASSERT_TRUE(now.fileSystem);
    EXPECT_EQ(now.fileSystem, kStartState.fileSystem);
    EXPECT_STREQ(now.fileSystem->zName, "unix");
    EXPECT_EQ(now.calls, kStartState.calls);
    EXPECT_EQ(now.fileSystem->xGetSystemCall(now.fileSystem, "close"), reinterpret_cast<sqlite3_syscall_ptr>(&close));
}

}  // namespace
}  // namespace Zelto::Test
