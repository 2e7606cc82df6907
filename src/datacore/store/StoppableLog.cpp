#include "datacore/store/StoppableLog.h"

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"

#include <sqlite3.h>

#include <cstddef>
#include <mutex>
#include <span>
#include <utility>

namespace Zelto {
namespace {

constexpr const char* kFileSystemName = "tessaform-stoppable";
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
};

constexpr int kRealFileOffset = static_cast<int>((sizeof(GatedFile) + alignof(std::max_align_t) - 1) /
                                                 alignof(std::max_align_t) * alignof(std::max_align_t));

sqlite3_vfs* sPlatform = nullptr;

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

int Close(sqlite3_file* file) { return RealMethods(file).xClose(Real(file)); }
int Read(sqlite3_file* file, void* bytes, int count, sqlite3_int64 offset) {
    return RealMethods(file).xRead(Real(file), bytes, count, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    MakeOwedCut(file);
    return RealMethods(file).xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) {
    MakeOwedCut(file);
    return RealMethods(file).xSync(Real(file), flags);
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

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto& gated = *reinterpret_cast<GatedFile*>(file);
    gated.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealFileOffset);
    gated.isLog = (flags & SQLITE_OPEN_WAL) != 0;
    gated.stopper = nullptr;
    gated.refused = false;
    gated.pageOwed = -1;
    gated.cutOwed = -1;
    gated.real->pMethods = nullptr;
    const int result = sPlatform->xOpen(sPlatform, name, gated.real, flags, outFlags);
    // SQLite closes a file whose methods are set, even when its opening failed.
    const sqlite3_io_methods* methods = gated.real->pMethods;
    if (!methods) {
        gated.base.pMethods = nullptr;
    } else if (methods->iVersion >= 1 && methods->iVersion <= 3) {
        gated.base.pMethods = &kMethods[methods->iVersion - 1];
    } else {
        gated.base.pMethods = &kMethods[2];
    }
    return result;
}

int Delete(sqlite3_vfs*, const char* name, int syncFolder) { return sPlatform->xDelete(sPlatform, name, syncFolder); }
int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
    return sPlatform->xAccess(sPlatform, name, flags, result);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return sPlatform->xFullPathname(sPlatform, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return sPlatform->xDlOpen(sPlatform, name); }
void DlError(sqlite3_vfs*, int size, char* message) { sPlatform->xDlError(sPlatform, size, message); }
void (*DlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
    return sPlatform->xDlSym(sPlatform, library, symbol);
}
void DlClose(sqlite3_vfs*, void* library) { sPlatform->xDlClose(sPlatform, library); }
int Randomness(sqlite3_vfs*, int size, char* out) { return sPlatform->xRandomness(sPlatform, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return sPlatform->xSleep(sPlatform, microseconds); }
int CurrentTime(sqlite3_vfs*, double* now) { return sPlatform->xCurrentTime(sPlatform, now); }
int GetLastError(sqlite3_vfs*, int size, char* message) { return sPlatform->xGetLastError(sPlatform, size, message); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return sPlatform->xCurrentTimeInt64(sPlatform, now); }
int SetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return sPlatform->xSetSystemCall(sPlatform, name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* name) { return sPlatform->xGetSystemCall(sPlatform, name); }
const char* NextSystemCall(sqlite3_vfs*, const char* name) { return sPlatform->xNextSystemCall(sPlatform, name); }

bool IsThreadStopped() {
    const TaskHandler* handler = Task().GetHandler();
    return handler && (handler->IsCancelled() || handler->IsTerminated());
}

/// The platform's files all end with this close. SQLite removes a temporary file as it opens it, so that the last close
/// of it frees its room on the disk, which waits for the disk: it is let go of as any removed file is.
int CloseDescriptor(int descriptor) {
    File::CloseRemoved(std::span(&descriptor, 1), IsThreadStopped());
    return 0;
}

sqlite3_vfs* Register() {
    sPlatform = sqlite3_vfs_find(nullptr);
    if (!sPlatform) return nullptr;
    // Every connection uses the platform's files, below ours or on their own, and each opening registers this first.
    if (sPlatform->iVersion >= 3 && sPlatform->xSetSystemCall && sPlatform->xGetSystemCall(sPlatform, "close")) {
        sPlatform->xSetSystemCall(sPlatform, "close", reinterpret_cast<sqlite3_syscall_ptr>(&CloseDescriptor));
    }
    static sqlite3_vfs fileSystem{};
    fileSystem.iVersion = sPlatform->iVersion < 3 ? sPlatform->iVersion : 3;
    fileSystem.szOsFile = kRealFileOffset + sPlatform->szOsFile;
    fileSystem.mxPathname = sPlatform->mxPathname;
    fileSystem.zName = kFileSystemName;
    fileSystem.xOpen = Open;
    fileSystem.xDelete = Delete;
    fileSystem.xAccess = Access;
    fileSystem.xFullPathname = FullPathname;
    fileSystem.xDlOpen = sPlatform->xDlOpen ? DlOpen : nullptr;
    fileSystem.xDlError = sPlatform->xDlError ? DlError : nullptr;
    fileSystem.xDlSym = sPlatform->xDlSym ? DlSym : nullptr;
    fileSystem.xDlClose = sPlatform->xDlClose ? DlClose : nullptr;
    fileSystem.xRandomness = Randomness;
    fileSystem.xSleep = Sleep;
    fileSystem.xCurrentTime = CurrentTime;
    fileSystem.xGetLastError = GetLastError;
    if (fileSystem.iVersion >= 2)
        fileSystem.xCurrentTimeInt64 = sPlatform->xCurrentTimeInt64 ? CurrentTimeInt64 : nullptr;
    if (fileSystem.iVersion >= 3) {
        fileSystem.xSetSystemCall = sPlatform->xSetSystemCall ? SetSystemCall : nullptr;
        fileSystem.xGetSystemCall = sPlatform->xGetSystemCall ? GetSystemCall : nullptr;
        fileSystem.xNextSystemCall = sPlatform->xNextSystemCall ? NextSystemCall : nullptr;
    }
    return sqlite3_vfs_register(&fileSystem, 0) == SQLITE_OK ? &fileSystem : nullptr;
}

GatedFile* AsLog(sqlite3_file* file) {
    if (!file || !IsGated(file)) return nullptr;
    auto* gated = reinterpret_cast<GatedFile*>(file);
    return gated->isLog ? gated : nullptr;
}

}  // namespace

const char* StoppableLog::GetFileSystemName() {
    static std::once_flag once;
    static sqlite3_vfs* registered = nullptr;
    std::call_once(once, [] { registered = Register(); });
    // Without it the connection opens on the platform's own, and a stop waits for the statement's end.
    return registered ? kFileSystemName : nullptr;
}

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

bool StoppableLog::IsCutOwed(const sqlite3_file* log) {
    const GatedFile* gated = AsLog(const_cast<sqlite3_file*>(log));
    return gated && gated->cutOwed >= 0;
}

}  // namespace Zelto
