// Making a sound file out of a damaged one.

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "datacore/file/FileHandle.h"
#include "datacore/file/FileLog.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/file/RecoveredCatalogs.h"
#include "datacore/file/StagedDatabaseFile.h"
#include "datacore/records/storage/TableStore.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/store/DBFileError.h"
#include "datacore/store/FileFormat.h"
#include "datacore/store/SqlSalvager.h"
#include "datacore/store/SqlTransaction.h"
#include "strings/storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace Zelto {
namespace {

/// The SQL table of the key tree.
constexpr std::string_view kTreeTable = "tree";

/// The damaged file, open for reading. When its header is beyond use, a scratch copy with a sound one stands in.
class DamagedFile {
public:
    ~DamagedFile() {
        mDatabase.Close();
        if (!mScratchPath.IsEmpty()) FileHandle::Remove(mScratchPath);
    }

    Error Open(const UniversalPath& path, const UniversalPath& target, RecoverInfo& info) {
        if (Error error = mHandle.OpenLocked(path, FileHandle::Access::kReading, info.wait)) return error;
        const Error header = FileFormat::CheckHeader(mHandle.GetDescriptor());
        if (header == Error::kFileVersionUnsupported || header == Error::kFileVersionTooOld)
            return DBFileError(header.GetCode(), path);
        const UniversalPath logged = header ? path : FindLog(path, info);
        if (!header && mReadsLog) PassOverUnreadableLog(logged, info);
        if (!header && TryOpen(logged, mReadsLog)) return {};

        if (Error error = MakeScratchCopy(path, target)) return error;
        if (TryOpen(mScratchPath)) {
            info.logger.Log(StringId::kRecoveryHeaderRebuilt, Error::kFileDamaged);
        } else if (header == Error::kNotADatabaseFile) {
            return DBFileError(header.GetCode(), path);
        } else {
            mDatabase.Close();
        }
        return {};
    }

    /// False for a file of ours whose list of stored tables is lost, which leaves nothing to find its catalogs by.
    bool IsReadable() const { return mDatabase.GetHandle() != nullptr; }
    SqlDatabase& GetDatabase() { return mDatabase; }
    /// As the file, with its log, says; the latest where that cannot be read, or is none that is read.
    uint32_t GetFormatVersion() {
        SqlStatement pragma = mDatabase.Prepare("PRAGMA user_version");
        const auto version = pragma.Step() ? static_cast<uint32_t>(pragma.GetInteger(0)) : FileFormat::kVersion;
        return FileFormat::CheckVersion(version) ? FileFormat::kVersion : version;
    }

private:
    /// The name through which the file is read with its log: beside which the file marks it, where it lies there. A
    /// marked log that is not there, or not beside the file, is lost to the new file, with the commits that it held,
    /// and the file is read alone, as it is beside a log that was written on another state of it.
    UniversalPath FindLog(const UniversalPath& path, RecoverInfo& info) {
        FileLog found;
        if (FileLog::Find(path, mHandle, true, found)) return path;
        const unistring log = UniversalPath::FromPosixPath(found.GetLog()).GetCommandLineFormat();
        switch (found.GetKind()) {
            case FileLog::Kind::kRead: return found.GetName();
            case FileLog::Kind::kPassOver:
                // A log that holds nothing of the file's, such as no more than a mark that a kill kept from the file,
                // may be older than it.
                mReadsLog = false;
                return found.GetName();
            case FileLog::Kind::kLost: info.logger.Log(StringId::kRecoveryLogLost, Error::kFileDamaged, log); break;
            case FileLog::Kind::kElsewhere:
                info.logger.Log(StringId::kRecoveryLogElsewhere, Error::kFileDamaged, log,
                                found.GetHome().GetCommandLineFormat());
                break;
            case FileLog::Kind::kOther:
                info.logger.Log(StringId::kRecoveryLogOfAnotherState, Error::kFileDamaged, log);
                break;
        }
        mReadsLog = false;
        ++info.lostParts;
        return path;
    }

    /// A log beside the name that its user may not read is no damage of the file: the file is read alone, and the log
    /// is named with what of it is lost.
    void PassOverUnreadableLog(const UniversalPath& path, RecoverInfo& info) {
        const std::string log = SqlDatabase::GetLogPath(path.GetPosixPath());
        if (!SqlDatabase::HasLog(path.GetPosixPath()) || faccessat(AT_FDCWD, log.c_str(), R_OK, AT_EACCESS) == 0 ||
            (errno != EACCES && errno != EPERM)) {
            return;
        }
        info.logger.Log(StringId::kRecoveryLogNotReadable, Error::kCannotOpenFile,
                        UniversalPath::FromPosixPath(log).GetCommandLineFormat());
        mReadsLog = false;
        ++info.lostParts;
    }

    bool TryOpen(const UniversalPath& path, bool withLog = true) {
        mDatabase.Close();
        const auto access = withLog ? SqlDatabase::Access::kSalvage : SqlDatabase::Access::kFileAlone;
        if (mDatabase.Open(path.GetPosixPath(), access)) return false;
        // A view or a virtual table in its place is left out, and counts as a key tree of which nothing was kept.
        SqlStatement tree = mDatabase.Prepare(
            "SELECT 1 FROM sqlite_schema WHERE name = ? COLLATE NOCASE AND type IN ('table', 'view')");
        return tree.BindText(1, kTreeTable).Step();
    }

    Error MakeScratchCopy(const UniversalPath& path, UniversalPath scratch) {
        namespace fs = std::filesystem;
        scratch.SetName(scratch.GetName() + u"-damaged");
        FileHandle::Remove(scratch);
        FileHandle copy;
        if (Error error = copy.Create(scratch)) return error;
        mScratchPath = scratch;

        std::error_code failure;
        const std::string from = fs::canonical(path.GetPosixPath(), failure);
        Error copied = failure ? File::ErrorFromErrno(failure.value())
                               : File::CopyInto(UniversalPath::FromPosixPath(from), copy.GetDescriptor());
        // A file without a log has none to copy.
        (void)File::Copy(UniversalPath::FromPosixPath(from + "-wal"),
                         UniversalPath::FromPosixPath(scratch.GetPosixPath() + "-wal"));
        const std::string header = FileFormat::MakeHeader();
        if (!copied && pwrite(copy.GetDescriptor(), header.data(), header.size(), 0) == std::ssize(header)) return {};
        return DBFileError(File::IsDiskFailure(copied) ? copied.GetCode() : Error::kCannotCreateFile, scratch);
    }

    FileHandle mHandle;
    /// False where the log that the file marks is lost, and a log beside its name is none of its own.
    bool mReadsLog = true;
    UniversalPath mScratchPath;
    SqlDatabase mDatabase;
};

void ReportTable(const SqlSalvager::TableReport& table, RecoverInfo& info) {
    const unistring name = unistring::FromUTF8(table.name);
    info.copiedRows += table.copiedRows;
    info.lostRanges += table.lostRanges + table.oversizedRows;
    for (const std::string& column : table.leftOutColumns) {
        info.logger.Log(StringId::kRecoveryColumnLeftOut, Error::kFileDamaged, name, unistring::FromUTF8(column));
    }
    if (table.oversizedRows > 0) {
        info.logger.Log(StringId::kRecoveryRowsTooLarge, Error::kFileDamaged, name,
                        FormatCount(StringId::kRowCount, table.oversizedRows));
    }
    if (!table.isOrdinary) {
        info.logger.Log(StringId::kRecoveryTableNotOrdinary, Error::kFileDamaged, name);
    } else if (table.lostRanges > 0) {
        info.logger.Log(table.copiedRows > 0 ? StringId::kRecoveryRowsLost : StringId::kRecoveryTableLost,
                        Error::kFileDamaged, name, FormatCount(StringId::kRowCount, table.copiedRows));
    }
}

/// Fails with kFileDamaged when nothing of the key tree, which holds every catalog, could be kept.
Error CopyRows(SqlDatabase& source, SqlDatabase& target, Task& task, RecoverInfo& info) {
    SqlSalvager salvager(source, target, task, TableStore::GetOwnDefinition);
    if (Error error = salvager.Run()) return error;
    if (!salvager.IsTableListComplete()) {
        ++info.lostRanges;
        info.logger.Log(StringId::kRecoveryTableListDamaged, Error::kFileDamaged);
    }
    for (const SqlSalvager::StoredObject& object : salvager.GetLeftOutObjects()) {
        // Only a table held rows.
        if (object.type == "table") ++info.lostRanges;
        info.logger.Log(StringId::kRecoveryObjectLeftOut, Error::kFileDamaged, unistring::FromUTF8(object.type),
                        unistring::FromUTF8(object.name));
    }
    for (const SqlSalvager::TableReport& table : salvager.GetReports()) ReportTable(table, info);

    if (Error error = target.Execute("DELETE FROM tree WHERE typeof(path) <> 'blob'")) return error;
    if (const auto dropped = static_cast<uint64_t>(target.GetChangedRows()); dropped > 0) {
        info.copiedRows -= std::min(info.copiedRows, dropped);
        ++info.lostRanges;
        info.logger.Log(StringId::kRecoveryPathsDropped, Error::kFileDamaged, unistring::FromUTF8(kTreeTable),
                        FormatCount(StringId::kRowCount, dropped));
    }
    SqlStatement anyItem = target.Prepare("SELECT 1 FROM tree LIMIT 1");
    if (anyItem.Step()) return {};
    if (Error error = anyItem.GetError()) return error;
    info.logger.Log(StringId::kRecoveryItemsLost, Error::kFileDamaged);
    return Error::kFileDamaged;
}

void LogSummary(RecoverInfo& info) {
    info.logger.SetCurrentItem({});
    info.logger.Log(StringId::kRecoverySummary, 0, FormatCount(StringId::kRowCount, info.copiedRows),
                    FormatCount(StringId::kRowRunCount, info.lostRanges),
                    FormatCount(StringId::kItemCount, info.repairedCount));
}

}  // namespace

DBError DBSession::RecoverFile(const UniversalPath& damaged, const UniversalPath& target, Task& task,
                               RecoverInfo& info) {
    if (damaged.IsNotUTF8() || target.IsNotUTF8()) return DBError(Error::kInvalidName);
    info.logger.SetFileName(damaged.GetName());
    StagedDatabaseFile staged;
    if (Error error = staged.Begin(target)) return error;
    DamagedFile source;
    if (Error error = source.Open(damaged, staged.GetPath(), info)) return error;
    // The new file holds what the damaged one held, so it lets nobody read it whom that one did not.
    const uint32_t permissions = File::GetPermissionsOf(damaged);
    // Every file of ours has catalogs, which a fresh file would silently go without.
    if (!source.IsReadable()) {
        info.logger.Log(StringId::kRecoveryNothingReadable, Error::kFileDamaged);
        return Error::kFileDamaged;
    }
    info.formatVersion = source.GetFormatVersion();
    std::shared_ptr<DBFile> file;
    if (Error error = DBFile::Create(staged.GetPath(), file, permissions)) return error;
    file->SetFlag(DBFile::kSkipScriptIndexCheck, true);

    FileUserPtr user;
    DBError error;
    {
        SqlTransaction transaction(file->GetDatabase());
        error = transaction.GetError();
        if (!error) error = CopyRows(source.GetDatabase(), file->GetDatabase(), task, info);
        // Taken before opening the copy writes any catalog's defaults.
        RecoveredCatalogs catalogs;
        if (!error) catalogs.Take(source.GetDatabase(), file->GetDatabase());
        if (!error) error = MakeFileUser(*file, false, user);
        if (!error) {
            user->SignInForRecovery();
            // The repairs write these too, where a catalog lacks them; written first, they are told from what was kept.
            user->DBFileUser::WriteCatalogDefaults();
            catalogs.NoteDefaults(file->GetDatabase());
            user->Recover(task, info);
            if (!task.Continue()) error = Error::kUserCanceled;
            if (!error) error = catalogs.Check(*user, info);
            if (!error) error = transaction.Commit();
        }
    }
    if (user) error.KeepFirst(user->Close());
    file = nullptr;
    if (!error) error = staged.Publish();
    if (error) return error;
    LogSummary(info);
    return {};
}

}  // namespace Zelto
