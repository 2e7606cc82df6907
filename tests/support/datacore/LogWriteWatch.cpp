/*
 * Puts a file system of its own between SQLite and the platform's, to run a test's function or
 * report a failure at chosen points of work on a write-ahead log. Install registers it as the
 * default; from then on Open wraps the files it opens, and the wrappers forward to the real file.
 * The LogWriteWatch setters leave requests in one shared, locked record, which Write, Truncate and
 * Sync consult for logs. Functions and failures are spent once they have happened.
 */
#include "support/datacore/LogWriteWatch.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstddef>
#include <mutex>
#include <utility>

namespace Zelto::Test {
namespace {

constexpr const char* kFileSystemName = "test-log-watch";
/// A log's frame header: the page's number and, for the last frame of a commit, the pages of the file after it, both
/// big-endian.
constexpr int kFrameHeaderBytes = 24;
// Bytes 4 to 7 of the header hold the size of the file after the commit.
constexpr int kCommitSizeAt = 4;

// What SQLite holds as its file. `base` has to stay first, because SQLite passes a pointer to it
// that is cast back to this type.
struct WatchedFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool isLog;
};

// The platform's file lies in the same block of memory, behind the wrapper, at the next offset
// that suits any type. For a wrapper of 24 bytes and an alignment of 16 this is (24 + 15) / 16 *
// 16 = 32.
constexpr int kRealFileOffset = static_cast<int>((sizeof(WatchedFile) + alignof(std::max_align_t) - 1) /
                                                 alignof(std::max_align_t) * alignof(std::max_align_t));

// Set by Register before SQLite can reach any function here that uses it.
sqlite3_vfs* sPlatform = nullptr;

// What tests have asked for, shared by all connections and threads of the process; `mutex` guards
// the other fields.
struct Requests {
    std::mutex mutex;
    // The lowest offset in the log at which the header of a commit's last frame counts.
    int64_t commitFrom = 0;
    std::function<void()> atCommitFrame;
    // Log writes still to come before `atLogWrite` is due, counting the one that sets it off.
    int64_t writesLeft = 0;
    std::function<void()> atLogWrite;
    // The offset from which a log write fails; negative when none is to fail.
    int64_t failFrom = -1;
    std::function<void()> atNextCut;
    // Counts syncs that were made to fail too, and is not reset by Clear, so compare two readings.
    int64_t logSyncs = 0;
    bool failNextLogSync = false;
};

Requests& GetRequests() {
    static Requests requests;
    return requests;
}

/// What was asked for at this point, taken so that it runs once; nothing when `due` says it is not yet due.
std::function<void()> Take(std::function<void()> Requests::*request, const std::function<bool(Requests&)>& due) {
    Requests& requests = GetRequests();
    const std::lock_guard lock(requests.mutex);
    // `due` is asked only when a function is waiting, since it may change the record, as the
    // countdown of writes does. The caller runs the function after the lock is released, so the
    // function may itself make new requests or write to a log without a deadlock.
    if (!(requests.*request) || !due(requests)) return {};
    return std::exchange(requests.*request, {});
}

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<WatchedFile*>(file)->real; }
const sqlite3_io_methods& RealMethods(sqlite3_file* file) { return *Real(file)->pMethods; }
bool IsLog(sqlite3_file* file) { return reinterpret_cast<WatchedFile*>(file)->isLog; }

bool EndsCommit(const void* bytes, int count) {
    // Other writes to the log, such as its own 32-byte header, differ in size. A commit that
    // leaves 3 pages has the bytes 0, 0, 0, 3 here; frames before the last have four zeros.
    if (count != kFrameHeaderBytes) return false;
    const auto* header = static_cast<const unsigned char*>(bytes);
    for (int at = kCommitSizeAt; at < kCommitSizeAt + 4; ++at) {
        if (header[at]) return true;
    }
    return false;
}

/// Whether the write is the one that is to fail.
bool FailsNow(sqlite3_file* file, sqlite3_int64 offset) {
    if (!IsLog(file)) return false;
    Requests& requests = GetRequests();
    const std::lock_guard lock(requests.mutex);
    if (requests.failFrom < 0 || offset < requests.failFrom) return false;
    // Disarmed at once, so a retry of the same write goes through.
    requests.failFrom = -1;
    return true;
}

int Write(sqlite3_file* file, const void* bytes, int count, sqlite3_int64 offset) {
    // A write that is to fail leaves the real file untouched, and counts neither as a log write
    // nor as a commit.
    if (FailsNow(file, offset)) {
        errno = EIO;
        return SQLITE_IOERR_WRITE;
    }
    const int result = RealMethods(file).xWrite(Real(file), bytes, count, offset);
    if (result != SQLITE_OK || !IsLog(file)) return result;
    // Runs after the bytes were written. With a count of 3 the writes leave 2, 1 and 0, so the
    // third sets it off; a count of 0 or 1 means the first.
    if (const auto then = Take(&Requests::atLogWrite, [](Requests& asked) { return --asked.writesLeft <= 0; })) then();
    if (!EndsCommit(bytes, count)) return result;
    // A commit before the chosen offset leaves the request waiting for a later one.
    const auto then = Take(&Requests::atCommitFrame, [offset](Requests& asked) { return offset >= asked.commitFrom; });
    if (then) then();
    return result;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (IsLog(file)) {
        // Runs before the cut, so the function still finds the log at its old length.
        if (const auto then = Take(&Requests::atNextCut, [](Requests&) { return true; })) then();
    }
    return RealMethods(file).xTruncate(Real(file), size);
}

int Close(sqlite3_file* file) { return RealMethods(file).xClose(Real(file)); }
int Read(sqlite3_file* file, void* bytes, int count, sqlite3_int64 offset) {
    return RealMethods(file).xRead(Real(file), bytes, count, offset);
}
int Sync(sqlite3_file* file, int flags) {
    if (IsLog(file)) {
        Requests& requests = GetRequests();
        // Released at the end of this block, so the real sync below does not hold up other threads
        // that need the record.
        const std::lock_guard lock(requests.mutex);
        ++requests.logSyncs;
        if (std::exchange(requests.failNextLogSync, false)) {
            errno = EIO;
            return SQLITE_IOERR_FSYNC;
        }
    }
    return RealMethods(file).xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return RealMethods(file).xFileSize(Real(file), size); }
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

// The table is the same for all versions but for the number, which tells SQLite how many of the
// methods it may call.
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

// SQLite calls only the methods of the version that a file states, which must be that of the file below.
constexpr sqlite3_io_methods kMethods[] = {MakeMethods(1), MakeMethods(2), MakeMethods(3)};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto& watched = *reinterpret_cast<WatchedFile*>(file);
    watched.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealFileOffset);
    // SQLite says by flag that it opens a log, so the file's name does not matter.
    watched.isLog = (flags & SQLITE_OPEN_WAL) != 0;
    // Cleared first, so that an open that fails early leaves no stray pointer to be taken for
    // methods.
    watched.real->pMethods = nullptr;
    const int result = sPlatform->xOpen(sPlatform, name, watched.real, flags, outFlags);
    const sqlite3_io_methods* methods = watched.real->pMethods;
    // SQLite closes a file whose methods are set, even when opening it failed, so the wrapper has
    // methods exactly when the real file has. Versions 1 to 3 take entries 0 to 2, and any other
    // takes the last.
    watched.base.pMethods =
        !methods ? nullptr : &kMethods[methods->iVersion >= 1 && methods->iVersion <= 3 ? methods->iVersion - 1 : 2];
    return result;
}

// This and the functions after it pass the platform's own file system, not the wrapper, since the
// platform's code may rely on its own record.
int Delete(sqlite3_vfs*, const char* name, int syncFolder) { return sPlatform->xDelete(sPlatform, name, syncFolder); }
int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
    return sPlatform->xAccess(sPlatform, name, flags, result);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return sPlatform->xFullPathname(sPlatform, name, size, out);
}
int Randomness(sqlite3_vfs*, int size, char* out) { return sPlatform->xRandomness(sPlatform, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return sPlatform->xSleep(sPlatform, microseconds); }
int CurrentTime(sqlite3_vfs*, double* now) { return sPlatform->xCurrentTime(sPlatform, now); }
int GetLastError(sqlite3_vfs*, int size, char* message) { return sPlatform->xGetLastError(sPlatform, size, message); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return sPlatform->xCurrentTimeInt64(sPlatform, now); }

bool Register() {
    // Has to come before the registration below, after which the default would be the wrapper
    // itself and calls would go round in a circle.
    sPlatform = sqlite3_vfs_find(nullptr);
    if (!sPlatform) return false;
    // SQLite keeps the pointer, so the record has to outlive this call.
    static sqlite3_vfs fileSystem{};
    // No extension libraries, nor system calls replaced.
    fileSystem.iVersion = sPlatform->iVersion < 2 ? sPlatform->iVersion : 2;
    // SQLite allocates this many bytes for a file, which have to hold the wrapper and the
    // platform's file behind it.
    fileSystem.szOsFile = kRealFileOffset + sPlatform->szOsFile;
    fileSystem.mxPathname = sPlatform->mxPathname;
    fileSystem.zName = kFileSystemName;
    fileSystem.xOpen = Open;
    fileSystem.xDelete = Delete;
    fileSystem.xAccess = Access;
    fileSystem.xFullPathname = FullPathname;
    fileSystem.xRandomness = Randomness;
    fileSystem.xSleep = Sleep;
    fileSystem.xCurrentTime = CurrentTime;
    fileSystem.xGetLastError = GetLastError;
    // The field belongs to version 2 of the record; it stays null where the platform has no such
    // function, so SQLite falls back on xCurrentTime.
    if (fileSystem.iVersion >= 2)
        fileSystem.xCurrentTimeInt64 = sPlatform->xCurrentTimeInt64 ? CurrentTimeInt64 : nullptr;
    // The 1 makes it the default, so connections that name no file system use it; those opened
    // earlier keep theirs.
    return sqlite3_vfs_register(&fileSystem, 1) == SQLITE_OK;
}

}  // namespace

bool LogWriteWatch::Install() {
    // Registers once per process, and a failure is remembered as well.
    static const bool installed = Register();
    return installed;
}

void LogWriteWatch::AtCommitFrame(int64_t from, std::function<void()> then) {
    Requests& requests = GetRequests();
    const std::lock_guard lock(requests.mutex);
    // The offset and the function change under one lock, so a write on another thread never sees
    // one without the other. A function still waiting is replaced.
    requests.commitFrom = from;
    requests.atCommitFrame = std::move(then);
}

void LogWriteWatch::AtLogWrite(int64_t count, std::function<void()> then) {
    Requests& requests = GetRequests();
    const std::lock_guard lock(requests.mutex);
    requests.writesLeft = count;
    requests.atLogWrite = std::move(then);
}

void LogWriteWatch::FailLogWriteFrom(int64_t from) {
    Requests& requests = GetRequests();
    const std::lock_guard lock(requests.mutex);
    requests.failFrom = from;
}

int64_t LogWriteWatch::GetLogSyncCount() {
    Requests& requests = GetRequests();
    const std::lock_guard lock(requests.mutex);
    return requests.logSyncs;
}

void LogWriteWatch::FailNextLogSync() {
    Requests& requests = GetRequests();
    const std::lock_guard lock(requests.mutex);
    requests.failNextLogSync = true;
}

void LogWriteWatch::AtNextCut(std::function<void()> then) {
    Requests& requests = GetRequests();
    const std::lock_guard lock(requests.mutex);
    requests.atNextCut = std::move(then);
}

// Drops what is still waiting. The offset and countdown of writes can stay, as they mean nothing
// without their functions, but a function that was already taken may still be running on another
// thread.
void LogWriteWatch::Clear() {
    Requests& requests = GetRequests();
    const std::lock_guard lock(requests.mutex);
    requests.atCommitFrame = {};
    requests.atLogWrite = {};
    requests.failFrom = -1;
    requests.atNextCut = {};
    requests.failNextLogSync = false;
}

}  // namespace Zelto::Test
