#include "datacore/store/StoppableLog.h"

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zelto {
namespace {

constexpr const char* kFileSystemName = "tessaform-stoppable";
/// The same over the platform's file system that takes no locks, for a reader of a file that may be written meanwhile.
constexpr const char* kUnlockedFileSystemName = "tessaform-unlocked";
constexpr const char* kUnlockedPlatformName = "unix-none";
/// The folders of temporary files after those that SQLite is told of, in order, as SQLite takes them.
constexpr const char* kTemporaryVariables[] = {"SQLITE_TMPDIR", "TMPDIR"};
constexpr const char* kTemporaryFolders[] = {"/var/tmp", "/usr/tmp", "/tmp", "."};
constexpr std::string_view kTemporaryPattern = "/tessaform-sql-XXXXXX";
/// The bytes before each page in a log, which SQLite may write apart from the page.
constexpr int kFrameHeaderBytes = 24;

/// One open file: ours first, the platform's own right after it.
struct GatedFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool isLog;
    /// Set while writes to the log are to fail once its work stops.
    const TaskHandler* stopper;
    bool refused;
    /// Where the page of the frame whose header was written last begins, -1 after any other write.
    sqlite3_int64 pageOwed;
    /// The length that the log is cut back to before anything more is written to it or it is synced; -1 when none.
    sqlite3_int64 cutOwed;
    /// Of a temporary file: a descriptor of its own, the last to let go of it once the platform's file is closed; and
    /// the name that it had, which the platform's file may keep, as long as that file is open. -1 and null otherwise.
    int removed;
    char* name;
    /// Of a log that this file system made: its name, until its folder is synced with its first sync. Null otherwise.
    char* madeName;
};

constexpr int kRealFileOffset = static_cast<int>((sizeof(GatedFile) + alignof(std::max_align_t) - 1) /
                                                 alignof(std::max_align_t) * alignof(std::max_align_t));

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<GatedFile*>(file)->real; }

const sqlite3_io_methods& RealMethods(sqlite3_file* file) { return *Real(file)->pMethods; }

/// Cuts the log back as a rollback left it to be. A cut that fails leaves frames past the last commit, which SQLite
/// reads past.
void MakeOwedCut(sqlite3_file* file) {
    auto& gated = *reinterpret_cast<GatedFile*>(file);
    if (gated.cutOwed < 0) return;
    const sqlite3_int64 length = std::exchange(gated.cutOwed, -1);
    sqlite3_int64 size = 0;
    if (RealMethods(file).xFileSize(gated.real, &size) == SQLITE_OK && size > length) {
        (void)RealMethods(file).xTruncate(gated.real, length);
    }
}

int Write(sqlite3_file* file, const void* bytes, int count, sqlite3_int64 offset) {
    auto& gated = *reinterpret_cast<GatedFile*>(file);
    // A frame's header always gets its page: the last header of a refused commit whose checksum happened to fit the
    // bytes left where its page goes would otherwise show that commit after a crash.
    const bool owed = offset == std::exchange(gated.pageOwed, -1);
    if (const TaskHandler* stopper = gated.stopper;
        !owed && stopper && (stopper->IsCancelled() || stopper->IsTerminated())) {
        gated.refused = true;
        return SQLITE_IOERR_WRITE;
    }
    MakeOwedCut(file);
    const int result = RealMethods(file).xWrite(gated.real, bytes, count, offset);
    if (result == SQLITE_OK && gated.isLog && count == kFrameHeaderBytes) gated.pageOwed = offset + count;
    return result;
}

bool IsThreadStopped() {
    const TaskHandler* handler = Task().GetHandler();
    return handler && (handler->IsCancelled() || handler->IsTerminated());
}

/// The last to let go of a temporary file frees its room on the disk, which waits for the disk: it is let go of as any
/// removed file is. A failure of either close is returned.
int Close(sqlite3_file* file) {
    auto& gated = *reinterpret_cast<GatedFile*>(file);
    int result = RealMethods(file).xClose(gated.real);
    if (const int removed = std::exchange(gated.removed, -1); removed >= 0) {
        if (File::CloseRemoved(std::span(&removed, 1), IsThreadStopped()) && result == SQLITE_OK) {
            result = SQLITE_IOERR_CLOSE;
        }
    }
    delete[] std::exchange(gated.name, nullptr);
    delete[] std::exchange(gated.madeName, nullptr);
    return result;
}
int Read(sqlite3_file* file, void* bytes, int count, sqlite3_int64 offset) {
    return RealMethods(file).xRead(Real(file), bytes, count, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    MakeOwedCut(file);
    return RealMethods(file).xTruncate(Real(file), size);
}
/// The syncs that failed on this thread.
thread_local uint64_t tFailedSyncs = 0;

int Sync(sqlite3_file* file, int flags) {
    MakeOwedCut(file);
    const int result = RealMethods(file).xSync(Real(file), flags);
    auto& gated = *reinterpret_cast<GatedFile*>(file);
    if (result != SQLITE_OK) ++tFailedSyncs;
    if (result != SQLITE_OK || !gated.madeName) return result;
    // The log's name is on the disk with its first sync, or the sync fails: a commit that it holds would be lost
    // with the name in a crash.
    if (File::SyncFolderOf(UniversalPath::FromPosixPath(gated.madeName))) {
        ++tFailedSyncs;
        return SQLITE_IOERR_DIR_FSYNC;
    }
    delete[] std::exchange(gated.madeName, nullptr);
    return SQLITE_OK;
}
/// The length of a log that is owed a cut is the one that it is cut to.
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    const int result = RealMethods(file).xFileSize(Real(file), size);
    const sqlite3_int64 cutOwed = reinterpret_cast<GatedFile*>(file)->cutOwed;
    if (result == SQLITE_OK && cutOwed >= 0 && *size > cutOwed) *size = cutOwed;
    return result;
}
int Lock(sqlite3_file* file, int level) { return RealMethods(file).xLock(Real(file), level); }
int Unlock(sqlite3_file* file, int level) { return RealMethods(file).xUnlock(Real(file), level); }
int CheckReservedLock(sqlite3_file* file, int* held) { return RealMethods(file).xCheckReservedLock(Real(file), held); }
int FileControl(sqlite3_file* file, int operation, void* argument) {
    return RealMethods(file).xFileControl(Real(file), operation, argument);
}
int SectorSize(sqlite3_file* file) { return RealMethods(file).xSectorSize(Real(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return RealMethods(file).xDeviceCharacteristics(Real(file)); }
int ShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** memory) {
    return RealMethods(file).xShmMap(Real(file), page, pageSize, extend, memory);
}
int ShmLock(sqlite3_file* file, int offset, int count, int flags) {
    return RealMethods(file).xShmLock(Real(file), offset, count, flags);
}
void ShmBarrier(sqlite3_file* file) { RealMethods(file).xShmBarrier(Real(file)); }
int ShmUnmap(sqlite3_file* file, int remove) { return RealMethods(file).xShmUnmap(Real(file), remove); }
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int count, void** pages) {
    return RealMethods(file).xFetch(Real(file), offset, count, pages);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pages) {
    return RealMethods(file).xUnfetch(Real(file), offset, pages);
}

/// The methods of a file, for each version that the platform's files may have: SQLite calls only those of the
/// version that a file states, and ours must state that of the file below.
constexpr sqlite3_io_methods MakeMethods(int version) {
    return {.iVersion = version,
            .xClose = Close,
            .xRead = Read,
            .xWrite = Write,
            .xTruncate = Truncate,
            .xSync = Sync,
            .xFileSize = FileSize,
            .xLock = Lock,
            .xUnlock = Unlock,
            .xCheckReservedLock = CheckReservedLock,
            .xFileControl = FileControl,
            .xSectorSize = SectorSize,
            .xDeviceCharacteristics = DeviceCharacteristics,
            .xShmMap = ShmMap,
            .xShmLock = ShmLock,
            .xShmBarrier = ShmBarrier,
            .xShmUnmap = ShmUnmap,
            .xFetch = Fetch,
            .xUnfetch = Unfetch};
}

constexpr sqlite3_io_methods kMethods[] = {MakeMethods(1), MakeMethods(2), MakeMethods(3)};

bool IsGated(const sqlite3_file* file) {
    for (const sqlite3_io_methods& methods : kMethods) {
        if (file->pMethods == &methods) return true;
    }
    return false;
}

sqlite3_vfs* Platform(sqlite3_vfs* fileSystem) { return static_cast<sqlite3_vfs*>(fileSystem->pAppData); }

/// The folders where SQLite would make a temporary file, in the order that it tries them.
std::vector<std::string> TemporaryFolders() {
    std::vector<std::string> folders;
    if (const char* told = sqlite3_temp_directory; told && *told) folders.emplace_back(told);
    for (const char* variable : kTemporaryVariables) {
        if (const char* value = std::getenv(variable); value && *value) folders.emplace_back(value);
    }
    folders.insert(folders.end(), std::begin(kTemporaryFolders), std::end(kTemporaryFolders));
    return folders;
}

/// Makes a temporary file for `gated`, only its owner's, in the first folder that takes it, and keeps a descriptor
/// of it and its name, given twice terminated as SQLite's names are. False when no folder takes one.
bool MakeTemporaryFile(GatedFile& gated) {
    for (const std::string& folder : TemporaryFolders()) {
        std::string pattern = folder + std::string(kTemporaryPattern);
        const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor < 0) continue;
        gated.removed = descriptor;
        gated.name = new char[pattern.size() + 2]();
        pattern.copy(gated.name, pattern.size());
        return true;
    }
    return false;
}

/// The database file whose log or journal `name` is; empty for any other name.
std::string_view LoggedFile(std::string_view name) {
    for (const std::string_view suffix : {std::string_view("-wal"), std::string_view("-journal")}) {
        if (name.size() > suffix.size() && name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
    }
    return {};
}

/// Makes a new log or journal for SQLite, with the mode and owner of its database file, as SQLite would: SQLite
/// syncs the folder of a log that it makes, but passes over a sync that fails, so a log that is made here has its
/// folder synced by its first sync, which fails with the folder's. Answers whether it made it; a file or a link that
/// stands at the name already is left to SQLite.
bool MakeLog(GatedFile& gated, const char* name, int flags) {
    if ((flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) == 0 || (flags & SQLITE_OPEN_CREATE) == 0 ||
        (flags & SQLITE_OPEN_EXCLUSIVE) != 0 || !name) {
        return false;
    }
    const std::string database(LoggedFile(name));
    struct stat status {};
    if (database.empty() || stat(database.c_str(), &status) != 0) return false;
    const int descriptor = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, status.st_mode & 0777);
    if (descriptor < 0) return false;
    // It has the database's bits whatever the umask, and a root process gives it the database's owner, as SQLite
    // does, so that the owner can still open it.
    (void)fchmod(descriptor, status.st_mode & 0777);
    if (geteuid() == 0) (void)fchown(descriptor, status.st_uid, status.st_gid);
    close(descriptor);
    const size_t length = std::strlen(name);
    gated.madeName = new char[length + 1]();
    std::memcpy(gated.madeName, name, length);
    return true;
}

/// Lets go of the temporary file of a file whose opening failed and that SQLite does not close.
void DropTemporaryFile(GatedFile& gated) {
    if (gated.removed >= 0) (void)File::CloseRemoved(std::span(&gated.removed, 1), false);
    gated.removed = -1;
    delete[] std::exchange(gated.name, nullptr);
}

/// SQLite asks for a temporary file without a name, which the platform removes as it opens it, so that its last
/// close frees its room. This file system makes it itself instead and holds a descriptor of its own, so that the last
/// close is its own and the platform's files close as they always do.
int Open(sqlite3_vfs* fileSystem, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* platform = Platform(fileSystem);
    auto& gated = *reinterpret_cast<GatedFile*>(file);
    gated.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealFileOffset);
    gated.isLog = (flags & SQLITE_OPEN_WAL) != 0;
    gated.stopper = nullptr;
    gated.refused = false;
    gated.pageOwed = -1;
    gated.cutOwed = -1;
    gated.removed = -1;
    gated.name = nullptr;
    gated.madeName = nullptr;
    gated.real->pMethods = nullptr;
    gated.base.pMethods = nullptr;
    if (!name && (flags & SQLITE_OPEN_DELETEONCLOSE)) {
        if (!MakeTemporaryFile(gated)) return SQLITE_CANTOPEN;
        name = gated.name;
        flags &= ~(SQLITE_OPEN_DELETEONCLOSE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_URI);
    }
    // SQLite opens a log that was made here as one that was there, and leaves its folder to its first sync.
    if (MakeLog(gated, name, flags)) flags &= ~SQLITE_OPEN_CREATE;
    const int result = platform->xOpen(platform, name, gated.real, flags, outFlags);
    if (gated.name) unlink(gated.name);
    // SQLite closes a file whose methods are set, even when its opening failed.
    const sqlite3_io_methods* methods = gated.real->pMethods;
    if (!methods) {
        DropTemporaryFile(gated);
        if (gated.madeName) unlink(gated.madeName);
        delete[] std::exchange(gated.madeName, nullptr);
    } else if (methods->iVersion >= 1 && methods->iVersion <= 3) {
        gated.base.pMethods = &kMethods[methods->iVersion - 1];
    } else {
        gated.base.pMethods = &kMethods[2];
    }
    return result;
}

int Delete(sqlite3_vfs* fileSystem, const char* name, int syncFolder) {
    return Platform(fileSystem)->xDelete(Platform(fileSystem), name, syncFolder);
}
int Access(sqlite3_vfs* fileSystem, const char* name, int flags, int* result) {
    return Platform(fileSystem)->xAccess(Platform(fileSystem), name, flags, result);
}
int FullPathname(sqlite3_vfs* fileSystem, const char* name, int size, char* out) {
    return Platform(fileSystem)->xFullPathname(Platform(fileSystem), name, size, out);
}
void* DlOpen(sqlite3_vfs* fileSystem, const char* name) {
    return Platform(fileSystem)->xDlOpen(Platform(fileSystem), name);
}
void DlError(sqlite3_vfs* fileSystem, int size, char* message) {
    Platform(fileSystem)->xDlError(Platform(fileSystem), size, message);
}
void (*DlSym(sqlite3_vfs* fileSystem, void* library, const char* symbol))(void) {
    return Platform(fileSystem)->xDlSym(Platform(fileSystem), library, symbol);
}
void DlClose(sqlite3_vfs* fileSystem, void* library) { Platform(fileSystem)->xDlClose(Platform(fileSystem), library); }
int Randomness(sqlite3_vfs* fileSystem, int size, char* out) {
    return Platform(fileSystem)->xRandomness(Platform(fileSystem), size, out);
}
int Sleep(sqlite3_vfs* fileSystem, int microseconds) {
    return Platform(fileSystem)->xSleep(Platform(fileSystem), microseconds);
}
int CurrentTime(sqlite3_vfs* fileSystem, double* now) {
    return Platform(fileSystem)->xCurrentTime(Platform(fileSystem), now);
}
int GetLastError(sqlite3_vfs* fileSystem, int size, char* message) {
    return Platform(fileSystem)->xGetLastError(Platform(fileSystem), size, message);
}
int CurrentTimeInt64(sqlite3_vfs* fileSystem, sqlite3_int64* now) {
    return Platform(fileSystem)->xCurrentTimeInt64(Platform(fileSystem), now);
}

/// Registers `fileSystem` under `name` over the file system of `platformName`, or over the default one when that is
/// null or there is none of that name. It is never the default, and it changes nothing of the one below: their system
/// calls are not its to set.
bool Register(sqlite3_vfs& fileSystem, const char* name, const char* platformName) {
    sqlite3_vfs* platform = platformName ? sqlite3_vfs_find(platformName) : nullptr;
    if (!platform) platform = sqlite3_vfs_find(nullptr);
    if (!platform) return false;
    fileSystem.iVersion = platform->iVersion < 2 ? platform->iVersion : 2;
    fileSystem.szOsFile = kRealFileOffset + platform->szOsFile;
    fileSystem.mxPathname = platform->mxPathname;
    fileSystem.zName = name;
    fileSystem.pAppData = platform;
    fileSystem.xOpen = Open;
    fileSystem.xDelete = Delete;
    fileSystem.xAccess = Access;
    fileSystem.xFullPathname = FullPathname;
    fileSystem.xDlOpen = platform->xDlOpen ? DlOpen : nullptr;
    fileSystem.xDlError = platform->xDlError ? DlError : nullptr;
    fileSystem.xDlSym = platform->xDlSym ? DlSym : nullptr;
    fileSystem.xDlClose = platform->xDlClose ? DlClose : nullptr;
    fileSystem.xRandomness = Randomness;
    fileSystem.xSleep = Sleep;
    fileSystem.xCurrentTime = CurrentTime;
    fileSystem.xGetLastError = GetLastError;
    if (fileSystem.iVersion >= 2)
        fileSystem.xCurrentTimeInt64 = platform->xCurrentTimeInt64 ? CurrentTimeInt64 : nullptr;
    return sqlite3_vfs_register(&fileSystem, 0) == SQLITE_OK;
}

/// Both file systems, registered on the first use, before any connection of the library opens; null for one that
/// could not be registered.
struct FileSystems {
    const char* stoppable = nullptr;
    const char* unlocked = nullptr;

    static const FileSystems& Get() {
        static const FileSystems sRegistered = [] {
            static sqlite3_vfs stoppableFileSystem{};
            static sqlite3_vfs unlockedFileSystem{};
            FileSystems registered;
            if (Register(stoppableFileSystem, kFileSystemName, nullptr)) registered.stoppable = kFileSystemName;
            if (Register(unlockedFileSystem, kUnlockedFileSystemName, kUnlockedPlatformName)) {
                registered.unlocked = kUnlockedFileSystemName;
            }
            return registered;
        }();
        return sRegistered;
    }
};

GatedFile* AsLog(sqlite3_file* file) {
    if (!file || !IsGated(file)) return nullptr;
    auto* gated = reinterpret_cast<GatedFile*>(file);
    return gated->isLog ? gated : nullptr;
}

}  // namespace

const char* StoppableLog::GetFileSystemName() { return FileSystems::Get().stoppable; }

const char* StoppableLog::GetUnlockedFileSystemName() { return FileSystems::Get().unlocked; }

void StoppableLog::Arm(sqlite3_file* log, const TaskHandler* handler) {
    GatedFile* gated = AsLog(log);
    if (!gated) return;
    gated->stopper = handler;
    gated->refused = false;
}

void StoppableLog::Disarm(sqlite3_file* log) {
    GatedFile* gated = AsLog(log);
    if (!gated) return;
    gated->stopper = nullptr;
    gated->refused = false;
}

bool StoppableLog::HasRefused(const sqlite3_file* log) {
    const GatedFile* gated = AsLog(const_cast<sqlite3_file*>(log));
    return gated && gated->refused;
}

bool StoppableLog::LeaveCut(sqlite3_file* log, int64_t length) {
    GatedFile* gated = AsLog(log);
    if (!gated || length < 0) return false;
    if (gated->cutOwed < 0 || length < gated->cutOwed) gated->cutOwed = length;
    return true;
}

uint64_t StoppableLog::GetFailedSyncCount() { return tFailedSyncs; }

bool StoppableLog::IsCutOwed(const sqlite3_file* log) {
    const GatedFile* gated = AsLog(const_cast<sqlite3_file*>(log));
    return gated && gated->cutOwed >= 0;
}

}  // namespace Zelto
