#include "datacore/file/FileLog.h"

#include "datacore/file/FileHandle.h"
#include "datacore/resource/DBResource.h"
#include "datacore/store/DBFileError.h"
#include "datacore/store/LogMark.h"
#include "datacore/store/SqlDatabase.h"
#include "strings/storage.h"

#include <sys/stat.h>

#include <filesystem>

namespace Zelto {
namespace {

constexpr std::string_view kLogSuffix = "-wal";

bool LiesThere(const std::string& log) {
    struct stat status {};
    return stat(log.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

/// The name of the open file whose log a reader reads. A killed writer left its log beside the name that it opened the
/// file by: where the file has other names, that may be another in the same folder, since its writers found the file by
/// one name alone. The path itself where none has a log.
UniversalPath FindLoggedName(const UniversalPath& path, const FileHandle& handle) {
    struct stat status {};
    if (SqlDatabase::HasLog(path.GetPosixPath()) || fstat(handle.GetDescriptor(), &status) != 0 ||
        status.st_nlink <= 1) {
        return path;
    }
    std::error_code failure;
    const std::filesystem::path folder = std::filesystem::path(path.GetPosixPath()).parent_path();
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, failure), end;
         !failure && entry != end; entry.increment(failure)) {
        std::string name = entry->path().string();
        if (!name.ends_with(kLogSuffix)) continue;
        name.resize(name.size() - kLogSuffix.size());
        struct stat other {};
        if (stat(name.c_str(), &other) == 0 && other.st_dev == status.st_dev && other.st_ino == status.st_ino &&
            SqlDatabase::HasLog(name)) {
            return UniversalPath::FromPosixPath(name);
        }
    }
    return path;
}

unistring CommandLineFormat(const std::string& path) {
    return UniversalPath::FromPosixPath(path).GetCommandLineFormat();
}

}  // namespace

Error FileLog::Find(const UniversalPath& path, const FileHandle& handle, bool readOnly, FileLog& found) {
    found = {};
    const uint64_t inode = handle.GetIdentity().second;
    if (Error error = LogMark::Read(path.GetPosixPath(), inode, found.mMarked)) {
        return DBFileError(error.GetCode(), path);
    }
    // What a log beside `name` is to the file: none, one that is not read, or one that is.
    const auto judge = [&](const UniversalPath& name) {
        found.mName = name;
        const std::string log = SqlDatabase::GetLogPath(name.GetPosixPath());
        if (!LiesThere(log)) return;
        switch (LogMark::Judge(name.GetPosixPath(), inode, found.mMarked)) {
            case LogMark::Verdict::kOwn: break;
            case LogMark::Verdict::kNoCommit:
            case LogMark::Verdict::kNothingOfTheFile: found.mKind = Kind::kPassOver; break;
            case LogMark::Verdict::kOther:
                found.mKind = Kind::kOther;
                found.mLog = log;
                break;
        }
    };
    if (found.mMarked.empty()) {
        judge(readOnly ? FindLoggedName(path, handle) : path);
        return {};
    }
    if (const UniversalPath beside = FileHandle::FindNameBesideLog(found.mMarked, handle.GetIdentity());
        !beside.IsEmpty()) {
        judge(beside);
        return {};
    }

    // The marked log lies beside no name of the file. One beside the file that the file marks was moved with it, as
    // when their folder was renamed; one that holds no commit refuses nothing, wherever it lies.
    judge(path);
    if (found.mKind == Kind::kRead && LiesThere(SqlDatabase::GetLogPath(path.GetPosixPath()))) return {};
    const bool marksThere = LiesThere(found.mMarked);
    if (marksThere && LogMark::HoldsCommit(found.mMarked)) {
        found.mKind = Kind::kElsewhere;
        found.mLog = found.mMarked;
    } else if (found.mKind == Kind::kRead && !marksThere) {
        found.mKind = Kind::kLost;
        found.mLog = found.mMarked;
    }
    return {};
}

UniversalPath FileLog::GetHome() const {
    if (!mLog.ends_with(kLogSuffix)) return {};
    return UniversalPath::FromPosixPath(mLog.substr(0, mLog.size() - kLogSuffix.size()));
}

Error FileLog::GetRefusal(const UniversalPath& path) const {
    switch (mKind) {
        case Kind::kRead:
        case Kind::kPassOver: return {};
        case Kind::kLost:
            return DBFileError(Error::kCannotOpenFile, Error::kFileNotFound, path,
                               FormatLocalized(StringId::kLogMissing, {CommandLineFormat(mLog)}));
        case Kind::kElsewhere:
            return DBFileError(
                Error::kCannotOpenFile, Error::kFileNotFound, path,
                FormatLocalized(StringId::kLogElsewhere, {CommandLineFormat(mLog), GetHome().GetCommandLineFormat()}));
        case Kind::kOther:
            return DBFileError(Error::kCannotOpenFile, path,
                               FormatLocalized(StringId::kLogOfAnotherState, {CommandLineFormat(mLog)}));
    }
    return {};
}

}  // namespace Zelto
