#include "engine/addon/PluginHelper.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/process/Debug.h"
#include "basekit/thread/Task.h"
#include "basekit/time/DateTime.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/DBFileError.h"
#include "engine/addon/XarArchive.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

constexpr std::u16string_view kCacheFolderName = u".Temp";
constexpr std::u16string_view kExtractFolderName = u".Extract";
constexpr std::u16string_view kStagingSuffix = u".new";
constexpr uint32_t kFolderMode = 040700;
// What the entries of our archives are extracted as: folders and files that their owner may change and everyone may
// read, none of them executable but to enter a folder.
constexpr std::u16string_view kFolderModeText = u"0755";
constexpr std::u16string_view kFileModeText = u"0644";
/// The times of an entry, each in the form "2026-01-31T13:05:09Z".
constexpr std::u16string_view kEntryTimes[] = {u"ctime", u"mtime", u"atime"};

constexpr std::u16string_view kTextExportFailed = u"Could not export plug-in container contents";
constexpr std::u16string_view kTextWrongContainer = u"Incorrect plug-in container format";
constexpr std::u16string_view kTextWrongExtension = u"Incorrect plug-in extension";
constexpr std::u16string_view kTextNoExtractFolder = u"Could not create plug-in decompression folder";
constexpr std::u16string_view kTextUnpackFailed = u"Could not unpack compressed plug-in contents";
constexpr std::u16string_view kTextUnpackedWrongExtension = u"Compressed contents contain incorrect plug-in extension";

Error PluginFileError(const UniversalPath& path, std::u16string_view text) {
    return DBFileError(Error::kPluginInstallFailed, path, unistring(text));
}

std::string WithoutClosingSeparator(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool EndsWithBundleExtension(const unistring& name) {
    return name.CaseInsensitiveEndsWith(std::u16string_view(DBPlugIn::kBundleExt));
}

/// The name of a file or, for a folder path, of its last folder.
unistring ObjectName(const UniversalPath& path) {
    return path.GetName().empty() ? Directory(path).GetChildName() : path.GetName();
}

struct ArchiveReader {
    ~ArchiveReader() {
        xar_iter_free(iterator);
        if (archive) xar_close(archive);
    }
    tf_xar* archive = nullptr;
    tf_xar_iter* iterator = nullptr;
};

/// Where an entry's relative path leads from `base` once ".." and the links on disk are followed; empty for a path
/// that is absolute or holds an empty part.
std::filesystem::path ResolveEntryTarget(const std::filesystem::path& base, const std::string& relative) {
    if (relative.empty() || relative.front() == '/') return {};
    std::filesystem::path joined = base;
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        const std::string part = relative.substr(start, end - start);
        if (part.empty() && end < relative.size()) return {};
        if (!part.empty()) joined /= part;
        start = end + 1;
    }
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(joined, error);
    return error ? std::filesystem::path() : resolved;
}

/// Whether `path` lies strictly inside `folder`; both are resolved.
bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

std::filesystem::path Resolved(const UniversalPath& folder) {
    std::error_code error;
    std::filesystem::path resolved =
        std::filesystem::weakly_canonical(WithoutClosingSeparator(folder.GetPosixPath()), error);
    return error ? std::filesystem::path() : resolved;
}

}  // namespace

std::string UnistringToXarString(const unistring& text) { return text.ToUTF8(); }

Error PluginHelper::GetPluginInstallCacheFolder(Directory& folder) {
    Directory plugins;
    if (Error error = GetPluginInstallationFolder(plugins)) return error;
    folder = plugins.GetChild(unistring(kCacheFolderName));
    return folder.CreateIfNotExists(true);
}

Error PluginHelper::GetPluginInstallationFolder(Directory& /*folder*/) { return Error::kUnknown; }

Error PluginHelper::InstallPlugInFromField(TFWindowModel& window, const DBFieldSpec& field) {
    Directory cache;
    UniversalPath exported;
    UniversalPath plugin;
    Directory plugins;
    Error error = GetPluginInstallCacheFolder(cache);
    if (!error) error = ExportContainerFile(window, field, cache, exported);
    if (!error) error = ExtractPlugin(exported, plugin, true);
    if (!error) error = GetPluginInstallationFolder(plugins);
    if (!error) error = InstallPlugin(plugin, plugins, true);
    if (error) {
        if (const DBFileError* fileError = DBFileError::Retrieve(error)) {
            Debug::Print(Debug::kDiagnostics)
                << "InstallPlugInFromField err " << fileError->GetFileError() << " " << fileError->GetMessage().ToUTF8()
                << " on " << fileError->GetPath().GetPosixPath();
        } else {
            Debug::Print(Debug::kDiagnostics)
                << "InstallPlugInFromField err " << error.GetNumber() << " path " << exported.GetPosixPath();
        }
    }
    (void)cache.DeleteAll();
    return error;
}

Error PluginHelper::ExportContainerFile(TFWindowModel& window, const DBFieldSpec& field, const Directory& folder,
                                        UniversalPath& path) {
    if (DBField(window.GetFileUser(), field).GetDataType() != DBDataType::kContainer) return Error::kWrongDataType;
    DBData value;
    if (Error error = window.GetData(value, field, false)) return error;
    const DBBinaryData* binary = value.HasBinaryData() ? &value.GetBinaryData() : nullptr;
    const QuadChar master = binary ? binary->GetMasterType() : QuadChar::kType_None;
    if (!binary || (master != QuadChar::kType_FILE && master != QuadChar::kType_ZLIB)) {
        UniversalPath referenced;
        if (!binary || binary->IsEmpty()) referenced = UniversalPath::FromUserEntryFormat(value.GetAsUnistring());
        return PluginFileError(referenced.IsValid() ? referenced : UniversalPath(), kTextWrongContainer);
    }

    // The stored name is the container's to choose: only its last part may name the file in the cache folder.
    const unistring stored = binary->GetFileName().GetName();
    const size_t separator = stored.view().rfind(UniversalPath::kCharPathSeparator);
    const unistring name =
        separator == std::u16string_view::npos ? stored : unistring(stored.view().substr(separator + 1));
    if (name.empty() || name.view() == u"." || name.view() == u".." || !UniversalPath::PlatformCheckName(name)) {
        return PluginFileError(folder.MakeUniversalPath(name), kTextWrongContainer);
    }
    path = folder.MakeUniversalPath(name);
    if (File::Exists(path) && File(path).Delete()) return Error::kCannotReplaceFile;
    if (binary->WriteStreamToFile(master, path)) return PluginFileError(path, kTextExportFailed);
    return {};
}

Error PluginHelper::ExtractPlugin(const UniversalPath& package, UniversalPath& path, bool deletePackage) {
    if (!package.GetExtension().CaseInsensitiveEqual(std::u16string_view(DBPlugIn::kBundleExt))) {
        path = package;
        return PluginFileError(package, kTextWrongExtension);
    }
    const Directory extract = Directory(package).GetChild(unistring(kExtractFolderName));
    if (extract.CreateIfNotExists(false)) return PluginFileError(extract, kTextNoExtractFolder);
    path = extract;
    const Error error = ExtractXarFile(package, path);
    if (!error && deletePackage) (void)File(package).Delete();
    if (error) return PluginFileError(package, kTextUnpackFailed);
    if (!EndsWithBundleExtension(ObjectName(path)) || !Directory(path).IsPackage()) {
        return PluginFileError(path, kTextUnpackedWrongExtension);
    }
    return {};
}

Error PluginHelper::InstallPlugin(const UniversalPath& plugin, const Directory& folder, bool deleteSource) {
    if (!plugin.Exists()) return Error::kFileMissing;
    const bool isFolder = plugin.GetName().empty();
    const unistring name = ObjectName(plugin);
    const unistring stagingName = name + unistring(kStagingSuffix);

    UniversalPath staged = plugin;
    if (Error error = RenameObject(staged, stagingName)) {
        Debug::Print(Debug::kDiagnostics)
            << "InstallPlugin renameErr " << error.GetNumber() << " on " << plugin.GetPosixPath();
    }
    UniversalPath leftover;
    if (Exists(folder, stagingName, leftover)) {
        if (leftover.GetName().empty()) {
            (void)Directory(leftover).DeleteAll();
        } else {
            (void)File(leftover).Delete();
        }
    }
    if (Error error = staged.MoveTo(folder)) {
        Debug::Print(Debug::kDiagnostics)
            << "InstallPlugin MoveTo err " << error.GetNumber() << " on " << staged.GetPosixPath();
        if (staged.GetName().empty()) {
            (void)Directory(staged).DeleteAll();
        } else {
            (void)File(staged).Delete();
        }
        return Error::kNoPrivilege;
    }
    const UniversalPath target = isFolder ? UniversalPath(folder.GetChild(name)) : folder.MakeUniversalPath(name);
    Error error = DBPlugIn::UpdatePlugIn(target, stagingName, mAddFlags);
    if (error) Debug::Print(Debug::kDiagnostics) << "InstallPlugin UpdateAllPlugInsInQueue " << error.GetNumber();
    if (deleteSource) {
        if (isFolder) {
            (void)Directory(plugin).DeleteAll();
        } else if (File::Exists(plugin)) {
            (void)File(plugin).Delete();
        }
    }
    return error;
}

Error PluginHelper::RenameObject(UniversalPath& path, const unistring& newName) {
    const Directory asFolder(path.GetName().empty() ? path : UniversalPath(Directory(path).GetChild(path.GetName())));
    if (asFolder.Exists()) {
        Directory renamed = asFolder;
        if (Error error = renamed.Rename(newName)) return error;
        path = renamed;
        return {};
    }
    if (File::Exists(path)) {
        File file(path);
        if (Error error = file.Rename(newName)) return error;
        path = file.GetPath();
        return {};
    }
    return Error::kFileNotFound;
}

bool PluginHelper::Exists(const Directory& folder, const unistring& name, UniversalPath& path) {
    path = folder.MakeUniversalPath(name);
    const Directory child = folder.GetChild(name);
    if (child.Exists()) {
        path = child;
        return true;
    }
    return path.Exists();
}

bool PluginHelper::IsTFPluginPackage(const UniversalPath& path) {
    const Directory folder(path.GetName().empty() ? path : UniversalPath(Directory(path).GetChild(path.GetName())));
    if (!folder.Exists()) return false;
    return unistring(WithoutClosingSeparator(folder.GetPosixPath()))
        .CaseInsensitiveEndsWith(std::u16string_view(DBPlugIn::kBundleExt));
}

namespace {

/// What a failed write of an archive says: that the disk is full, or that the archive could not be made.
Error ArchiveWriteFailure(const Error& cause, const Task* task) {
    if (task && task->IsAborted()) return Error::kUserCanceled;
    return File::IsDiskFailure(cause) ? cause : Error(Error::kCannotCreateFile);
}

/// Gives the entry its mode and dates it with `made`.
void SetEntryStatus(tf_xar_file* entry, std::u16string_view mode, const unistring& made) {
    (void)xar_prop_set(entry, u"mode", mode);
    for (std::u16string_view time : kEntryTimes) (void)xar_prop_set(entry, time, made.view());
}

}  // namespace

Error AddFolderToXar(tf_xar* archive, tf_xar_file* parent, const Directory& folder, const Task* task,
                     const unistring& made) {
    const XarEntryStatus status{kFolderMode};
    tf_xar_file* entry = xar_add_folder(archive, parent, folder.GetChildName(), &status);
    if (!entry) return Error::kCannotCreateFile;
    (void)xar_prop_set(entry, u"type", u"directory");
    SetEntryStatus(entry, kFolderModeText, made);
    UniversalPathList contents;
    if (Error error = folder.EnumerateContents(contents)) return error;
    for (const UniversalPath& item : contents) {
        if (!item.GetName().empty()) {
            tf_xar_file* file = xar_add_frompath(archive, entry, item.GetName(), item);
            if (!file) return ArchiveWriteFailure(xar_get_error(archive), task);
            SetEntryStatus(file, kFileModeText, made);
        } else if (Error error = AddFolderToXar(archive, entry, Directory(item), task, made)) {
            return error;
        }
    }
    return {};
}

Error PluginHelper::CreateXarFile(const Directory& folder, UniversalPath& archivePath, Task* task,
                                  const XarSameFiles* same) {
    if (archivePath.GetDirectoryPart().empty()) {
        archivePath.SetDirectoryPart(Directory::GetTemporaryDirectory().GetDirectoryPart());
        archivePath.SetType(UniversalPath::kType_File);
    }
    if (archivePath.GetName().empty()) archivePath.SetName(folder.GetChildName());
    tf_xar* archive = xar_open(archivePath, true);
    if (!archive) return Error::kCannotCreateFile;
    xar_set_task(archive, task);
    if (same) xar_set_same_files(archive, *same);
    // Every entry is dated when the archive was made, in UTC.
    const unistring made = DateTime::NowUTC().GetTimeStampInISO8601Format() + u"Z";
    const Error error = AddFolderToXar(archive, nullptr, folder, task, made);
    // Closing writes the archive, so its failure is the answer when nothing failed before.
    Error closing;
    if (xar_close(archive, &closing) != 0 && !error) return ArchiveWriteFailure(closing, task);
    return error;
}

namespace {

/// A limit of the process that the opening of an archive reached is told as itself; anything else, as damage.
Error UnopenedArchive(const Error& error) { return DBFileError::IsLimit(error) ? error : Error::kArchiveDamaged; }

}  // namespace

Error PluginHelper::GetXarUnpackedSize(const UniversalPath& archive, uint64_t& size) {
    size = 0;
    ArchiveReader reader;
    Error opening;
    reader.archive = xar_open(archive, false, &opening);
    if (!reader.archive) return UnopenedArchive(opening);
    reader.iterator = xar_iter_new();
    for (tf_xar_file* file = xar_file_first(reader.archive, reader.iterator); file;
         file = xar_file_next(reader.iterator)) {
        const uint64_t declared = xar_get_size(reader.archive, file);
        if (declared > std::numeric_limits<uint64_t>::max() - size) return Error::kArchiveDamaged;
        size += declared;
    }
    return {};
}

Error PluginHelper::ExtractXarFile(const UniversalPath& archive, UniversalPath& destination, uint64_t largest) {
    ArchiveReader reader;
    Error opening;
    reader.archive = xar_open(archive, false, &opening);
    if (!reader.archive) return UnopenedArchive(opening);
    reader.iterator = xar_iter_new();
    if (!reader.iterator) return Error::kArchiveDamaged;

    const std::filesystem::path start = Resolved(destination);
    if (start.empty()) return Error::kArchiveDamaged;
    std::filesystem::path top;
    bool madeTop = false;
    // No file is written past its declared size, so the sum of those bounds what the unpacking writes.
    uint64_t declared = 0;
    for (tf_xar_file* file = xar_file_first(reader.archive, reader.iterator); file;
         file = xar_file_next(reader.iterator)) {
        const uint64_t size = xar_get_size(reader.archive, file);
        if (size > largest - declared) return Error::kArchiveDamaged;
        declared += size;
    }
    // A failed unpacking leaves nothing of the top folder that it made. A full disk, and a limit of the process, are
    // told as such; any other failure is the archive's.
    const auto fail = [&](const Error& cause = {}) -> Error {
        if (madeTop && std::filesystem::is_directory(std::filesystem::symlink_status(top))) {
            (void)Directory::FromPosixPath(top.string()).DeleteAll();
        } else if (madeTop) {
            (void)File(UniversalPath::FromPosixPath(top.string())).Delete();
        }
        return File::IsDiskFailure(cause) || DBFileError::IsLimit(cause) ? cause : Error(Error::kArchiveDamaged);
    };
    for (tf_xar_file* file = xar_file_first(reader.archive, reader.iterator); file;
         file = xar_file_next(reader.iterator)) {
        // An entry without a name has no place to land, and the archive is refused as one that holds what it should
        // not.
        const std::unique_ptr<unistring> entryPath = xar_get_path(file);
        if (!entryPath) return fail();
        const std::unique_ptr<unistring> type = xar_get_type(reader.archive, file);
        const bool isFolder = type && type->CaseInsensitiveEqual(u"directory");
        const bool first = top.empty();

        const std::filesystem::path target = ResolveEntryTarget(start, entryPath->ToUTF8());
        if (target.empty() || !LiesInside(target, first ? start : top)) return fail();
        if (first) {
            top = target;
            madeTop = !std::filesystem::exists(std::filesystem::symlink_status(top));
        }
        const UniversalPath targetPath = isFolder ? UniversalPath(Directory::FromPosixPath(target.string()))
                                                  : UniversalPath::FromPosixPath(target.string());
        if (xar_extract_tofile(reader.archive, file, targetPath) != 0) return fail(xar_get_error(reader.archive));
        if (first) {
            if (!std::filesystem::is_directory(std::filesystem::symlink_status(top))) return fail();
            destination = Directory::FromPosixPath(top.string());
        }
    }
    return top.empty() ? Error::kArchiveDamaged : Error();
}

}  // namespace Zelto
