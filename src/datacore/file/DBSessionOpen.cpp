// Finding, opening and creating the files of a session.

#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "datacore/file/FileHandle.h"
#include "datacore/file/StagedDatabaseFile.h"
#include "datacore/store/DBFileError.h"
#include "datacore/store/HBFile.h"
#include "datacore/store/SqlTransaction.h"

#include <filesystem>

namespace Zelto {
namespace {

constexpr int kMaxPrompts = 5;
/// The oldest version of the product that opens the files which this one makes.
constexpr uint16_t kMinimumProductVersion = 1200;

UniversalPath MakeAbsolute(UniversalPath path, const DBFileUser* relativeTo) {
    if (path.IsAbsolute() || !path.IsLocal()) return path;
    std::error_code ignored;
    // A copy that stands in for a file finds what that file refers to from the file's own folder.
    const bool hasBase = relativeTo && !relativeTo->GetNamedPath().IsEmpty();
    path.SetAbsoluteFrom(hasBase ? relativeTo->GetNamedPath()
                                 : UniversalPath::FromPosixPath(std::filesystem::current_path(ignored) / ""));
    return path;
}

Error WriteFileSettings(HBPosition root, const Locale& locale) {
    Error error = root.Put(KLocale, locale.Serialize());
    error.KeepFirst(root.PutSwapped(KStatus + KVersion, kMinimumProductVersion));
    error.KeepFirst(root.Put(KStatus + KDescription, DBFile::ProductVersionToString(kMinimumProductVersion)));
    return error;
}

}  // namespace

UniversalPath DBSession::LocateFile(const UniversalPath& given, const DBFileUser* relativeTo) {
    const UniversalPath path = MakeAbsolute(given, relativeTo);
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path.GetPosixPath(), ignored)) return path;
    UniversalPath extended = path;
    extended.SetName(path.GetName() + DBFile::kExtension);
    return extended.Exists() ? extended : path;
}

DBSession::FileUserPtr DBSession::FindFileUser(const UniversalPath& path, const DBFileUser* relativeTo) const {
    const UniversalPath located = LocateFile(path, relativeTo);
    for (const FileUserPtr& user : GetOpenFileUsers()) {
        if (user->GetPath() == located || user->GetPath().SameFile(located)) return user;
    }
    return nullptr;
}

DBSession::FileUserPtr DBSession::FindFileUser(const UniversalPathList& paths, const DBFileUser* relativeTo) const {
    for (const UniversalPath& path : paths) {
        if (FileUserPtr user = FindFileUser(path, relativeTo)) return user;
    }
    return nullptr;
}

DBSession::FileUserPtr DBSession::FindFileUser(const unistring& name, const DBFileUser* relativeTo) const {
    if (name.empty()) return nullptr;
    if (FileUserPtr user = FindFileUser(UniversalPath::FromUserEntryFormat(name), relativeTo)) return user;
    for (const FileUserPtr& user : GetOpenFileUsers()) {
        const UniversalPath& path = user->GetPath();
        if (name.CaseInsensitiveEqual(path.GetName()) || name.CaseInsensitiveEqual(path.GetBasename())) return user;
    }
    return nullptr;
}

DBError DBSession::OpenFileUser(const UniversalPathList& paths, FileUserPtr& file,
                                const DBAuthenticationInfo& credentials, const DBOpenOptions& options) {
    for (const UniversalPath& path : paths) {
        if (LocateFile(path, options.referrer).Exists()) return OpenFileUser(path, file, credentials, options);
    }
    file = FindFileUser(paths, options.referrer);
    if (file) return {};
    return OpenFileUser(paths.empty() ? UniversalPath() : paths.front(), file, credentials, options);
}

DBError DBSession::OpenFileUser(const UniversalPath& path, FileUserPtr& file, const DBAuthenticationInfo& credentials,
                                const DBOpenOptions& options) {
    // Its name would lead to the file whose name has U+FFFD in place of the bytes.
    if (path.IsNotUTF8()) return DBError(Error::kInvalidName);
    const UniversalPath located = LocateFile(path, options.referrer);
    FileUserPtr user = FindFileUser(located);
    DBError error;
    if (!user) {
        std::shared_ptr<DBFile> shared;
        bool readOnly =
            options.readOnly || (options.referrer && options.referrer->IsReadOnly()) ||
            (options.readOnlyIfUnwritable && (!FileHandle::CanWrite(located) || FileHandle::HasOtherNames(located)));
        {
            // Other processes that have the file may keep it waiting: the session's other work goes on meanwhile.
            const OutsideWork waiting(*this);
            error = OpenShared(located, options, readOnly, shared);
        }
        // Another thread of the session may have opened the file meanwhile: its user is the session's one.
        if (FileUserPtr opened = error ? nullptr : FindFileUser(located)) {
            error = DBFile::Release(shared);
            file = std::move(opened);
            if (options.referrer && options.referrer != file.get())
                options.referrer->GetReferencedFiles().insert_if_unique(file);
            return error;
        }
        if (!error) error = MakeFileUser(*shared, readOnly, user);
        if (!error) error = SignIn(user, credentials, options.referrer);
        if (!error) error = Finish(user, false);
        if (shared && !shared->IsHealthy()) error = DBFileError(shared->GetFailure().GetCode(), located);
    }
    if (error) {
        if (user) DBSession::DestroyFileUser(*user);
        user = nullptr;
        OpenFileUserFailed(located, error);
    } else if (options.referrer && options.referrer != user.get()) {
        options.referrer->GetReferencedFiles().insert_if_unique(user);
    }
    file = std::move(user);
    return error;
}

Error DBSession::OpenShared(const UniversalPath& located, const DBOpenOptions& options, bool& readOnly,
                            std::shared_ptr<DBFile>& shared) {
    Error error;
    if (!readOnly && options.readOnlyWhenShared) {
        error = DBFile::Open(located, false, shared, std::chrono::milliseconds(0));
        readOnly = error.GetCode() == Error::kFileInUse;
    }
    if (readOnly) error = DBFile::Open(located, true, shared, options.wait);
    if (!readOnly && !options.readOnlyWhenShared) error = DBFile::Open(located, false, shared, options.wait);
    return error;
}

DBError DBSession::CreateFileUser(const UniversalPath& path, const Locale& locale, FileUserPtr& file,
                                  uint32_t permissions) {
    return CreateNewFile(MakeAbsolute(path, nullptr), path.GetBasename(), locale, file, permissions);
}

DBError DBSession::CreateNewFile(const UniversalPath& absolute, const unistring& name, const Locale& locale,
                                 FileUserPtr& file, uint32_t permissions) {
    file = nullptr;
    std::shared_ptr<DBFile> shared;
    if (Error error = DBFile::Create(absolute, shared, permissions)) return error;

    FileUserPtr user;
    DBError error;
    {
        SqlTransaction transaction(shared->GetDatabase());
        error = transaction.GetError();
        if (!error) error = WriteFileSettings(HBPosition(shared->GetTree()), locale);
        if (!error) error = MakeFileUser(*shared, false, user);
        if (!error) error = user->InitializeNewFile(name);
        if (!error) error = Finish(user, true);
        if (!error) error = transaction.Commit();
    }
    if (error) {
        if (user) DBSession::DestroyFileUser(*user);
        shared = nullptr;
        FileHandle::Remove(absolute);
        return error;
    }
    file = std::move(user);
    return {};
}

DBError DBSession::CreateFileWhenComplete(const UniversalPath& path, const Locale& locale,
                                          const std::function<Error(DBFileUser&)>& fill, uint32_t permissions) {
    if (path.IsNotUTF8()) return DBError(Error::kInvalidName);
    StagedDatabaseFile staged;
    {
        // A creation of the same file by another process keeps this one waiting apart from the session's other work.
        const OutsideWork waiting(*this);
        if (Error error = staged.Begin(MakeAbsolute(path, nullptr))) return error;
    }
    FileUserPtr user;
    DBError error = CreateNewFile(staged.GetPath(), path.GetBasename(), locale, user, permissions);
    // The publishing syncs the file whole before it takes its name, so that its commits need not wait for the disk.
    if (!error) user->GetFile()->DeferSyncToPublish();
    if (!error) user->GetFile()->KeepFewerPages();
    if (!error && fill) error = fill(*user);
    // A write that failed, on a full disk or a failing one, fails the creation as such, whatever the filling made of
    // that failure: a member whose commit it rolled back is not in the file.
    if (user && user->GetFile()) {
        if (const Error failed = user->GetFile()->GetWriteFailure()) error = DBFileError(failed.GetCode(), path);
    }
    // A file that is removed unfinished is not written out first: a stopped creation ends without waiting for the disk.
    if (error && user && user->GetFile()) user->GetFile()->GiveUp();
    if (user) error.KeepFirst(CloseFileUser(user));
    return error ? error : DBError(staged.Publish());
}

DBError DBSession::MakeFileUser(DBFile& file, bool readOnly, FileUserPtr& user) {
    const auto temporary = std::make_shared<HBFile>();
    if (DBError error = CreateFileUserObject(&file, temporary.get(), user)) return error;
    if (!user) return Error::kOutOfMemory;
    if (readOnly) user->MakeReadOnly();
    return {};
}

DBError DBSession::SignIn(const FileUserPtr& user, const DBAuthenticationInfo& credentials,
                          const DBFileUser* referrer) {
    user->SetAuthenticationStatus(DBFileUser::AuthenticationStatus::kSigningIn);
    DBAuthenticationInfo offered = credentials.IsEmpty() ? mCredentials : credentials;
    if (offered.GetPrivilegeExtension().empty()) {
        const bool isGiven = !credentials.GetPrivilegeExtension().empty();
        offered.SetPrivilegeExtension((isGiven ? credentials : mCredentials).GetPrivilegeExtension());
    }

    DBError error = Error::kInvalidAccountOrPassword;
    if (referrer && credentials.IsEmpty() && !referrer->GetAuthenticationInfo().IsEmpty()) {
        error = user->SignIn(referrer->GetAuthenticationInfo());
    }
    if (error) error = user->SignIn(offered);
    // No other account or password mends a damaged file.
    for (int prompt = 0; error && error != Error::kFileDamaged && prompt < kMaxPrompts; ++prompt) {
        const LoginFlags flags = prompt > 0 ? LoginFlags{kLoginRepeated} : 0;
        if (DBError refusal = Authenticate(error, flags, user, offered)) return refusal;
        error = user->SignIn(offered);
    }
    user->SetAuthenticationStatus(DBFileUser::AuthenticationStatus::kNone);
    return error;
}

DBError DBSession::Finish(FileUserPtr& user, bool isNewFile) {
    // It is listed first, so that a file which refers back to it finds it and does not open it again.
    AddFileUser(user);
    return FinishFileUserObject(*user, isNewFile);
}

DBError DBSession::CreateFileUserObject(DBFile* file, HBFile* temporary, FileUserPtr& user) {
    user = DBFileUser::Create(*this, file, temporary);
    return {};
}

DBError DBSession::FinishFileUserObject(DBFileUser& user, bool) {
    if (!user.IsReadOnly()) user.WriteCatalogDefaults();
    return {};
}

}  // namespace Zelto
