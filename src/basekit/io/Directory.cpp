/*
 * Finds, creates, lists, copies and deletes folders through POSIX calls and std::filesystem.
 * GetDirectory prefers a folder set with SetDirectory, then works one out from the library's
 * location, the environment or a private temporary folder. A Directory is a path whose name part
 * is empty, and the listing and the recursive walk tell folders from files by that. Redirections
 * and the temporary folder are shared by the whole process, each behind its own mutex.
 */
#include "basekit/io/Directory.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "basekit/io/File.h"

namespace Zelto {
namespace {

namespace fs = std::filesystem;
using FilterType = ForEachFileFunctor::FilterType;

// The process's umask still removes permissions from these.
constexpr mode_t kNewFolderMode = 0777;

// On POSIX systems these codes hold errno values. Callers also pass 0 after a success, so 0 has to
// translate to no error.
Error ErrorOf(const std::error_code& code) { return File::ErrorFromErrno(code.value()); }

// An unset, empty or relative value gives the fallback, so the result never depends on the working
// directory through the variable.
std::string Environment(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : fallback;
}

/// This process's temporary folder. Its name cannot be guessed and only its owner may enter it.
class PrivateFolder {
public:
    ~PrivateFolder() {
        // A forked child inherits this object; comparing process ids keeps its exit from deleting
        // the folder its parent still uses.
        if (mOwner == getpid()) mFolder.DeleteAll();
    }

    /// Makes a new folder when a clean-up of old temporary files has taken the last.
    Directory Get() {
        const std::lock_guard lock(mMutex);
        if (mFolder.Exists()) return mFolder;
        std::string pattern = Environment("TMPDIR", "/tmp") + "/tessaform-XXXXXX";
        // mkdtemp creates the folder and writes the final name over the X's in `pattern`. If it
        // fails, the result is an empty Directory.
        mFolder = mkdtemp(pattern.data()) ? Directory::FromPosixPath(pattern) : Directory();
        mOwner = getpid();
        return mFolder;
    }

private:
    std::mutex mMutex;
    Directory mFolder;
    pid_t mOwner = 0;
};

// The folders set by SetDirectory. The instance is built on first use, so it can be reached during
// static initialization too.
struct Redirections {
    std::mutex mutex;
    std::map<DirectoryType, Directory> folders;

    static Redirections& Get() {
        static Redirections sInstance;
        return sInstance;
    }
};

Directory Redirected(DirectoryType type) {
    Redirections& redirections = Redirections::Get();
    const std::lock_guard lock(redirections.mutex);
    // Looking up a type that was never set inserts an empty Directory, which stands for no
    // redirection. Even this read changes the map and needs the lock.
    return redirections.folders[type];
}

Directory LibraryFolder() {
    static const Directory sFolder = [] {
        Dl_info library{};
        // Asks the loader which file holds this very function; canonical then resolves links, so
        // the folder is that of the real file.
        dladdr(reinterpret_cast<void*>(&LibraryFolder), &library);
        std::error_code ignored;
        return Directory::FromPosixPath(fs::canonical(library.dli_fname, ignored).parent_path());
    }();
    return sFolder;
}

Directory UserFolder(const char* variable, const char* belowHome) {
    // With HOME=/home/me and no XDG_DATA_HOME, user data goes to /home/me/.local/share.
    return Directory::FromPosixPath(Environment(variable, Environment("HOME", "/tmp") + belowHome));
}

bool Passes(const UniversalPath& entry, FilterType filter) {
    // With kDirectories the entries with an empty name pass, with the remaining filter those that
    // have one.
    return filter == FilterType::kAll || entry.GetName().empty() == (filter == FilterType::kDirectories);
}

/// The path without its closing separator, with which the system would follow a link.
fs::path NativeFolder(const UniversalPath& folder) { return fs::path(folder.GetPosixPath()).parent_path(); }

}  // namespace

Directory::Directory(const UniversalPath& path) : UniversalPath(path.GetType(), path.GetDirectoryPart(), {}) {}

Directory Directory::FromPosixPath(const std::string& path) {
    return path.empty() ? Directory() : Directory(UniversalPath(kType_File, unistring(path), {}));
}

Directory Directory::GetDirectory(DirectoryType type) {
    if (Directory folder = Redirected(type); !folder.IsEmpty()) return folder;
    switch (type) {
        case DirectoryType::kProgram: {
            // Redirecting only the application moves the program folder along under its old name:
            // with the library in /opt/app/bin and the application set to /srv/app, the result is
            // /srv/app/bin.
            const Directory application = Redirected(DirectoryType::kApplication);
            return application.IsEmpty() ? LibraryFolder() : application.GetChild(LibraryFolder().GetChildName());
        }
        case DirectoryType::kApplication: return LibraryFolder().GetParent();
        case DirectoryType::kUserData: return UserFolder("XDG_DATA_HOME", "/.local/share");
        case DirectoryType::kTemporary: {
            static PrivateFolder sTemporary;
            return sTemporary.Get();
        }
        case DirectoryType::kLocalization:
            // Goes through GetDirectory again so that a redirected application folder brings its
            // resources along.
            return GetDirectory(DirectoryType::kApplication).GetChild(u"Resources").GetChild(u"en.lproj");
        case DirectoryType::kDesktop: return UserFolder("XDG_DESKTOP_DIR", "/Desktop");
        case DirectoryType::kDocuments: return UserFolder("XDG_DOCUMENTS_DIR", "/Documents");
    }
    return {};
}

void Directory::SetDirectory(DirectoryType type, const Directory& directory) {
    Redirections& redirections = Redirections::Get();
    const std::lock_guard lock(redirections.mutex);
    // An empty directory cancels the redirection, because GetDirectory passes over empty ones.
    redirections.folders[type] = directory;
}

unistring Directory::GetChildName() const {
    const std::vector<unistring> levels = GetFolders();
    return levels.empty() ? unistring() : levels.back();
}

Directory Directory::GetChild(const unistring& name) const {
    Directory child = *this;
    child.SetToChild(name);
    return child;
}

Directory Directory::GetParent() const { return GetChild(kParentFolder); }

UniversalPath Directory::MakeUniversalPath(const unistring& name) const {
    return {GetType(), GetDirectoryPart(), name};
}

bool Directory::Exists() const {
    std::error_code ignored;
    return fs::is_directory(GetPosixPath(), ignored);
}

// The folder's own name is placed as a file name to get at its extension: Tools.plugin is a
// package, Tools is not.
bool Directory::IsPackage() const { return Exists() && !MakeUniversalPath(GetChildName()).GetExtension().empty(); }

Error Directory::Create() const {
    return mkdir(GetPosixPath().c_str(), kNewFolderMode) == 0 ? Error() : File::ErrorFromErrno(errno);
}

Error Directory::CreateIfNotExists(bool withParents) const {
    if (Exists()) return {};
    if (GetPosixPath().empty()) return Error::kFileNotFound;
    std::error_code code;
    // The bool from create_directories is dropped, since it is also false when the folder was
    // already there; the code tells of failure.
    const Error error = withParents ? (fs::create_directories(GetPosixPath(), code), ErrorOf(code)) : Create();
    // Another thread or process may have made it meanwhile.
    return Exists() ? Error() : error;
}

// rmdir removes only an empty folder; one with contents needs DeleteAll.
Error Directory::Delete() const { return rmdir(GetPosixPath().c_str()) == 0 ? Error() : File::ErrorFromErrno(errno); }

Error Directory::DeleteAll() const {
    if (!Exists()) return {};
    std::error_code code;
    // Compares the folders themselves and not their spelling, so a link to the root or /usr/.. is
    // refused as well.
    if (fs::equivalent(GetPosixPath(), "/", code)) return Error::kPermissionDenied;
    // For a link to a folder, this removes the link and leaves the target's contents alone.
    fs::remove_all(NativeFolder(*this), code);
    return ErrorOf(code);
}

Error Directory::Rename(const unistring& name) {
    if (!PlatformCheckName(name)) return Error::kInvalidName;
    return MoveTo(GetParent().MakeUniversalPath(name));
}

Error Directory::CopyTo(const Directory& target) const {
    if (!Exists()) return Error::kFileNotFound;
    // The target must exist before canonical is called on it below, as that fails for a missing
    // path.
    if (Error error = target.CreateAll()) return error;
    std::error_code code;
    const std::string from = fs::canonical(GetPosixPath(), code) / "";
    const std::string to = fs::canonical(target.GetPosixPath(), code) / "";
    // Copying into itself would make the walk meet its own copies. The closing separators make
    // this compare whole names: /a/bc/ is not inside /a/b/, but /a/b/c/ is.
    if (to.starts_with(from)) return Error::kCommandInvalid;
    // Files are copied by File, whose descriptors close on exec, where std::filesystem's would not.
    for (fs::recursive_directory_iterator entry(from, code), end; !code && entry != end; entry.increment(code)) {
        const fs::path copy = to / fs::relative(entry->path(), from);
        std::error_code failure;
        // Does not follow links, so a link is recreated as a link and not replaced by what it
        // points to.
        const fs::file_status status = entry->symlink_status(failure);
        if (fs::is_symlink(status)) {
            // copy_symlink fails if the name is taken, so an earlier file or link goes first.
            // `failure` is then set anew by the copy.
            fs::remove(copy, failure);
            fs::copy_symlink(entry->path(), copy, failure);
        } else if (fs::is_directory(status)) {
            // A folder that is already there is no error, so the copy merges into an existing
            // target. Parents come before their contents, so each has its place.
            fs::create_directory(copy, failure);
        } else if (Error error = File::Copy(UniversalPath::FromPosixPath(entry->path().string()),
                                            UniversalPath::FromPosixPath(copy.string()))) {
            return error;
        }
        if (failure) return ErrorOf(failure);
    }
    return ErrorOf(code);
}

Error Directory::EnumerateContents(UniversalPathList& entries, FilterType filter) const {
    entries.clear();
    std::map<std::string, bool> isFolderByName;
    std::error_code code, ignored;
    for (fs::directory_iterator it(GetPosixPath(), code), end; !code && it != end; it.increment(code)) {
        // The map puts the entries in byte order of their names, as the system lists them in no
        // fixed order. is_directory follows links, so a link to a folder is listed as a folder.
        isFolderByName[it->path().filename()] = it->is_directory(ignored);
    }
    if (code) return ErrorOf(code);

    for (const auto& [name, isFolder] : isFolderByName) {
        UniversalPath entry = isFolder ? GetChild(unistring(name)) : MakeUniversalPath(unistring(name));
        if (Passes(entry, filter)) entries.push_back(std::move(entry));
    }
    return {};
}

Error Directory::ProcessFiles(ForEachFileFunctor& functor, uint16_t depth) const {
    UniversalPathList entries;
    // The list is complete before the functor runs, so the functor may delete or rename entries
    // without disturbing an open iteration.
    if (Error error = EnumerateContents(entries)) return error;
    for (const UniversalPath& entry : entries) {
        // A functor that returns false keeps the walk out of that folder. A folder the filter
        // rejects is still entered, so a functor for files reaches nested ones.
        if (Passes(entry, functor.GetFilterType()) && !functor(entry)) continue;
        std::error_code ignored;
        // Links to folders are reported but not entered, since one that points to a parent would
        // lead the walk in circles.
        if (depth <= kDirectChildren || !entry.GetName().empty() || fs::is_symlink(NativeFolder(entry), ignored)) {
            continue;
        }
        if (Error error = Directory(entry).ProcessFiles(functor, depth - 1)) return error;
    }
    return {};
}

}  // namespace Zelto
