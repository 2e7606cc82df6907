#include "host/commands/AddonCommands.h"

#include <filesystem>
#include <optional>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBSession.h"
#include "datacore/file/FileHandle.h"
#include "datacore/security/Privilege.h"
#include "datacore/store/DBError.h"
#include "datacore/store/DBFileError.h"
#include "engine/addon/AddonManager.h"
#include "engine/addon/AddonTemplateMetadata.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/addon/IXMLPackageLoader.h"
#include "engine/addon/PluginHelper.h"
#include "engine/addon/TempAddonStorage.h"
#include "engine/addon/XarArchive.h"
#include "engine/layout/TFLayout.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "host/HostError.h"
#include "host/HostSession.h"
#include "host/commands/RightsNotices.h"
#include "host/commands/StagedFile.h"
#include "host/commands/TransferCommands.h"
#include "strings/host.h"

namespace Zelto {

using namespace StringId;

namespace {

namespace fs = std::filesystem;
using Available = IAddonManager::AvailableAddonEntry_t;
using Installed = IAddonManager::InstalledAddonEntry_t;
using Component = DynamicTemplateXML_DirectorInterface::Component;

/// Add-ons are listed and installed in the language of the program's texts.
constexpr std::u16string_view kLanguage = u"en";

/// The session's add-on manager, with a template director of its own, for one command. The managers of the session
/// go with it, since they hold the director.
class AddonWork {
public:
    explicit AddonWork(HostSession& session) : mSession(session) {
        mDirector.SetXMLSupport(ObjectTransferServicesBase::GetXMLSupport());
        mHeld = IAddonManager::HOLD(&session, &mDirector, true, IAddonManager::kAddonsBesideResources);
        mManager = mHeld.get();
    }
    ~AddonWork() {
        mHeld = {};
        IAddonManager::DISPOSE(&mSession);
    }
    AddonWork(const AddonWork&) = delete;
    AddonWork& operator=(const AddonWork&) = delete;

    IAddonManager& Manager() { return *mManager; }
    DynamicTemplateXML_Director& Director() { return mDirector; }

    /// The installations of the file, read from it afresh.
    std::vector<Installed> GetInstalled(const TFFileUser& file) {
        std::vector<Installed> installed;
        mManager->GetInstalledAddons(file, installed, true);
        return installed;
    }

    /// The add-on that `subject` names: a package folder, which is made available for this command, or the identifier
    /// or title of an available one, installed in the file or not. Null for none.
    const Available* Find(const unistring& subject) {
        std::error_code failure;
        const fs::path folder = fs::absolute(subject.ToUTF8(), failure);
        const bool isFolder = !failure && fs::is_directory(folder, failure);
        if (isFolder) {
            if (auto* manager = dynamic_cast<AddonManager*>(mManager)) {
                manager->AddAvailableAddonsFromDirectory(Directory::FromPosixPath(folder.parent_path().string()),
                                                         false);
            }
        }
        mManager->GetAvailableAddons(mAvailable, unistring(kLanguage), nullptr, IAddonManager::kListEverything);
        for (const Available& entry : mAvailable) {
            const bool named = isFolder ? fs::equivalent(entry.packageFolder.GetPosixPath(), folder, failure)
                                        : entry.identifier.CaseInsensitiveEqual(subject) ||
                                              entry.localized.title.CaseInsensitiveEqual(subject);
            if (named) return &entry;
        }
        return nullptr;
    }

private:
    HostSession& mSession;
    DynamicTemplateXML_Director mDirector;
    /// The formulas of the session's other threads wait for the command.
    IAddonManager::Held mHeld;
    IAddonManager* mManager = nullptr;
    std::vector<Available> mAvailable;
};

/// A count of bytes in megabytes, rounded up for what is needed and down for what there is, so that a refusal never
/// seems to ask for no more than there is.
unistring Megabytes(uint64_t bytes, bool roundUp) {
    constexpr uint64_t kMegabyte = 1000 * 1000;
    return unistring::NumToString(bytes / kMegabyte + (roundUp && bytes % kMegabyte != 0));
}

/// An add-on archive, as `addon pack` makes it, unpacked in a staging folder of the user's add-on folder, where it is
/// checked and installed from. It joins the add-ons there, in place of an earlier unpacking of the same name, only
/// once its installation has succeeded; otherwise it goes, and leaves nothing behind.
class UnpackedArchive {
public:
    /// Unpacks the archive, refusing one whose files would not fit the free space of the user's add-on folder; an
    /// archive that holds no add-on package, or one under a hidden name, is refused too.
    Error Unpack(const unistring& archive) {
        const fs::path addons = XMLPackage_GetAddonUserOverrideLocation().GetPosixPath();
        std::error_code failure;
        fs::create_directories(addons, failure);
        if (failure) return Error::kCannotCreateFile;
        if (Error error = mStaging.Make(addons)) return error;
        UniversalPath unpacked = Directory::FromPosixPath(mStaging.GetPath().string());
        const UniversalPath source = UniversalPath::FromPosixPath(fs::absolute(archive.ToUTF8(), failure));
        // What the archive's files declare bounds what they unpack to, which must fit the disk.
        uint64_t size = 0;
        if (Error error = PluginHelper::GetXarUnpackedSize(source, size)) {
            return DBFileError::IsLimit(error) ? error : Error::kPackageExtractionFailed;
        }
        const fs::space_info space = fs::space(addons, failure);
        if (failure) return Error::kPackageExtractionFailed;
        if (size > space.available) {
            return HostError(
                Error::kDiskFull, kHostAddonSubject, archive,
                FormatLocalized(kHostAddonTooLarge, {Megabytes(size, true), Megabytes(space.available, false)}));
        }
        if (Error error = PluginHelper::ExtractXarFile(source, unpacked, size)) {
            // The check above goes by the files' bytes, which leave out what the disk needs to hold each of them.
            if (File::IsDiskFailure(error))
                return HostError::About(kHostFolderSubject, unistring(addons.string()), error);
            return DBFileError::IsLimit(error) ? error : Error::kPackageExtractionFailed;
        }
        const AddonXMLPackageLoader loader;
        if (Error error = loader.CheckInformationFiles(unpacked)) return error;
        if (!loader.PackageLooksValid(unpacked)) return Error::kPackageExtractionFailed;
        mPackage = fs::path(unpacked.GetPosixPath()).parent_path();
        // Hidden names in the add-on folder are the stagings' own: a later staging would take a package of that name
        // for one left by a killed process and remove it.
        if (mPackage.filename().string().starts_with('.')) return Error::kPackageExtractionFailed;
        mTarget = addons / mPackage.filename();
        // Only a folder can be an earlier unpacking; a file or a link of that name is the user's and stays.
        if (!CanReplace(mTarget)) return Error::kFileExists;
        return {};
    }
    const fs::path& GetPackage() const { return mPackage; }

    /// Puts the package in the user's add-on folder, in place of an earlier unpacking of its name.
    Error Publish() {
        std::error_code ignored;
        const fs::path earlier = mStaging.GetPath() / ".earlier";
        const bool replacing = fs::exists(fs::symlink_status(mTarget, ignored));
        if (!CanReplace(mTarget)) return Error::kFileExists;
        std::error_code failure;
        if (replacing) fs::rename(mTarget, earlier, failure);
        if (!failure) fs::rename(mPackage, mTarget, failure);
        if (failure && replacing) fs::rename(earlier, mTarget, ignored);
        return failure ? Error::kCannotCreateFile : Error();
    }

private:
    /// Whether nothing is at `target`, or a folder, not a link to one.
    static bool CanReplace(const fs::path& target) {
        std::error_code ignored;
        const fs::file_status status = fs::symlink_status(target, ignored);
        return !fs::exists(status) || fs::is_directory(status);
    }

    StagingFolder mStaging;
    fs::path mPackage;
    fs::path mTarget;
};

/// Whether the installation's subject is an archive rather than a package folder or a name.
bool IsArchive(const unistring& subject) {
    std::error_code failure;
    return fs::is_regular_file(fs::absolute(subject.ToUTF8(), failure), failure);
}

Error NeedsSchemaRights(const TFFileUser& file) {
    if (file.HasAccess(Privilege::kManageDatabase)) return {};
    return HostError::Refusal(file, kHostLacksManageDatabase);
}

void ListAddons(HostSession& session, TFFileUser& file, unistring& output) {
    AddonWork work(session);
    for (const Installed& entry : work.GetInstalled(file)) {
        output += u"installed\t" + entry.installedName + u'\t' + entry.addonIdentifier + u'\n';
    }
    std::vector<Available> available;
    work.Manager().GetAvailableAddons(available, unistring(kLanguage), &file, IAddonManager::kListEverything);
    for (const Available& entry : available) {
        output += u"available\t" + entry.localized.title + u'\t' + entry.identifier + u'\n';
    }
}

/// Places the installation's layout objects on the window's layout, at its top left, and stores the layout.
Error PlaceLayoutObjects(AddonWork& work, const Installed& installed, TFWindowModel& window) {
    if (installed.payloadBounds.height <= 0) return {};
    DBError error;
    if (!work.Manager().GenerateLayoutObjects(installed.instanceId, &window, {0, 0}, unistring(kLanguage), &error,
                                              nullptr)) {
        return error ? Error(error) : Error(Error::kCommandInvalid);
    }
    TFLayout& layout = window.GetLayout();
    return layout.IsOpen() ? layout.Commit(true) : Error();
}

/// The lines that tell what the installation passed over of its package: the members of each security catalog.
void DescribePassedOver(const AddonManager& manager, std::vector<unistring>& lines) {
    constexpr std::pair<IAddonManager::DatabaseComponentFlags, ResourceId> kCatalogWords[] = {
        {Component::kAccounts, kHostAccountsWord},
        {Component::kPrivilegeSets, kHostPrivilegeSetsWord},
        {Component::kExtendedPrivileges, kHostExtendedPrivilegesWord},
        {Component::kFileAccess, kHostFileAccessWord},
    };
    const auto& passedOver = manager.GetPassedOverSecurity();
    for (const auto& [bit, word] : kCatalogWords) {
        const auto count = passedOver.find(bit);
        if (count == passedOver.end() || count->second == 0) continue;
        lines.push_back(
            FormatLocalized(kHostSecurityPassedOver, {Localized(word), unistring::NumToString(count->second)}));
    }
}

/// Installs the add-on that `package` names: the command's subject, or the folder that its archive was unpacked in.
/// `commentedOut` names each formula of the package that went in as a comment, since no file could keep it as
/// written; `leftOut` each member of it that went in nowhere, since no file could keep it whole; `notes` tells what the
/// installation left out of the package, and what it did to who may do what.
Error Install(HostSession& session, TFFileUser& file, const AddonCommand& command, const unistring& package,
              std::vector<unistring>& commentedOut, std::vector<unistring>& leftOut, std::vector<unistring>& notes) {
    if (Error error = NeedsSchemaRights(file)) return error;
    // A package folder whose information does not read is none to the add-on manager, which would not find it.
    std::error_code failure;
    if (const fs::path folder = fs::absolute(package.ToUTF8(), failure);
        !failure && fs::is_directory(folder, failure)) {
        const UniversalPath path = Directory::FromPosixPath(folder.string());
        if (Error error = AddonXMLPackageLoader().CheckInformationFiles(path)) {
            return HostError::About(kHostAddonSubject, command.subject, error);
        }
    }
    AddonWork work(session);
    const Available* addon = work.Find(package);
    if (!addon) {
        return HostError(Error::kFileMissing, kHostAddonSubject, command.subject, Localized(kHostNoSuchAddon));
    }
    const unistring identifier = addon->identifier;
    // The manager knows what the file has installed only once it has read it.
    (void)work.GetInstalled(file);
    TFWindowModel* window = nullptr;
    if (Error error = session.OpenLayout(file, command.layout, window)) return error;
    std::vector<unistring> rights;
    const auto install = [&](TFFileUser& target) {
        return work.Manager().InstallAddon(identifier, target, unistring(kLanguage),
                                           command.name.empty() ? nullptr : &command.name, nullptr, window);
    };
    const Error error = ChangeTellingRights(file, install, rights);
    if (const auto* manager = dynamic_cast<const AddonManager*>(&work.Manager())) {
        commentedOut = manager->GetCommentedOutFormulas();
        leftOut = manager->GetLeftOutMembers();
        DescribePassedOver(*manager, notes);
    }
    for (const unistring& line : work.Director().GetOpenBlocks()) notes.push_back(OpenBlockLine(line));
    ListSkippedElements(work.Director().GetSkippedElements(), notes);
    notes.insert(notes.end(), rights.begin(), rights.end());
    if (error == Error::kFileExists) {
        return HostError(error.GetCode(), kHostAddonSubject, command.subject, Localized(kHostAlreadyInstalled));
    }
    if (error) return HostError::About(kHostAddonSubject, command.subject, error);
    if (command.layout.empty()) return {};
    for (const Installed& installed : work.GetInstalled(file)) {
        if (!installed.addonIdentifier.CaseInsensitiveEqual(identifier)) continue;
        return HostError::About(kHostLayoutSubject, command.layout, PlaceLayoutObjects(work, installed, *window));
    }
    return {};
}

/// Removes the add-on that the command names. `notes` tells what that did to who may do what: a member of the file
/// that the installation replaced goes with the rest of what it made.
Error Uninstall(HostSession& session, TFFileUser& file, const AddonCommand& command, std::vector<unistring>& notes) {
    if (Error error = NeedsSchemaRights(file)) return error;
    AddonWork work(session);
    for (const Installed& installed : work.GetInstalled(file)) {
        if (!installed.installedName.CaseInsensitiveEqual(command.subject) &&
            !installed.instanceId.CaseInsensitiveEqual(command.subject)) {
            continue;
        }
        const auto uninstall = [&](TFFileUser& target) {
            return work.Manager().UninstallAddon(target, installed.instanceId, Component::kAll, nullptr);
        };
        const Error error = ChangeTellingRights(file, uninstall, notes);
        return HostError::About(kHostAddonSubject, command.subject, error);
    }
    return HostError(Error::kFileMissing, kHostAddonSubject, command.subject, Localized(kHostNotInstalled));
}

/// Keeps the title of the package being made, for as long as the package writer reads it.
class PackageTitle {
public:
    explicit PackageTitle(const unistring& title) { TempAddonStorage::getInstance()->setTitle(title); }
    ~PackageTitle() { TempAddonStorage::getInstance()->reset(); }
    PackageTitle(const PackageTitle&) = delete;
    PackageTitle& operator=(const PackageTitle&) = delete;
};

/// An add-on package, as `addon pack` makes it: written in a staging folder of the folder that is to hold it, and put
/// there, the package folder and its archive in place of an earlier package of the same name, only once the pack has
/// succeeded. Otherwise it goes, and leaves nothing behind.
class StagedPackage {
public:
    /// The folder that is to hold the package: `subject`, or the user's add-on folder when that is empty.
    Error Begin(const unistring& subject) {
        std::error_code failure;
        mParent = subject.empty() ? fs::path(XMLPackage_GetAddonUserOverrideLocation().GetPosixPath())
                                  : fs::absolute(subject.ToUTF8(), failure);
        std::error_code ignored;
        for (fs::path folder = mParent;
             !failure && folder.has_relative_path() && !fs::exists(fs::symlink_status(folder, ignored));
             folder = folder.parent_path()) {
            mMade.push_back(folder);
        }
        if (!failure) fs::create_directories(mParent, failure);
        if (failure) return Error::kCannotCreateFile;
        if (Error error = mStaging.emplace().Make(mParent)) return error;
        // The package takes its place whole or not at all, so its files need no syncs or staged names of their own.
        mWrittenWhole.emplace(mStaging->GetPath().string());
        return {};
    }
    /// A package that was not put in place takes the folders that were made for it along.
    ~StagedPackage() {
        mWrittenWhole.reset();
        // The copy of the file lies in the package's staging, and goes with it.
        if (mSource) mSource->LetGo();
        if (mStaging) mStaging->RemoveEmptiedWith(mMade);
        mStaging.reset();
        std::error_code ignored;
        for (const fs::path& folder : mMade) fs::remove(folder, ignored);
    }
    StagedPackage() = default;
    StagedPackage(const StagedPackage&) = delete;
    StagedPackage& operator=(const StagedPackage&) = delete;
    /// Where the package is to be written.
    UniversalPath GetStaging() const { return Directory::FromPosixPath(mStaging->GetPath().string()); }
    /// Copies the database file, with a log that a killed process left beside it, into a staging folder of its own
    /// within the package's, which goes with it.
    Error CopySource(const UniversalPath& path, Task& task, UniversalPath& copy) {
        std::error_code failure;
        const fs::path source = fs::weakly_canonical(path.GetPosixPath(), failure);
        if (failure) return Error::kCannotOpenFile;
        if (Error error = mSource.emplace().Make(mStaging->GetPath())) return error;
        const fs::path target = mSource->GetPath() / source.filename();
        for (const char* suffix : {"", "-wal"}) {
            const fs::path from = source.string() + suffix;
            if (*suffix && !fs::exists(from, failure)) continue;
            if (Error error = File::Copy(UniversalPath::FromPosixPath(from),
                                         UniversalPath::FromPosixPath(target.string() + suffix), &task)) {
                return error;
            }
        }
        copy = UniversalPath::FromPosixPath(target);
        return {};
    }
    /// The package folder in the folder that holds it.
    UniversalPath GetTarget(const UniversalPath& written) const {
        return Directory::FromPosixPath((mParent / FolderOf(written).filename()).string());
    }

    /// Puts the package folder `written` and the archive beside it in their places. A file or a link under the
    /// folder's name, or a folder under the archive's, is the user's and stays: the package is then refused.
    Error Publish(const UniversalPath& written) {
        const fs::path folder = FolderOf(written);
        const fs::path target = mParent / folder.filename();
        fs::path archive;
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(mStaging->GetPath(), ignored)) {
            // Beside the archive, its heap may wait for the staging's removal.
            if (entry.is_regular_file(ignored) && !entry.path().string().ends_with(kXarHeapSuffix)) {
                archive = entry.path();
            }
        }
        const fs::path archiveTarget = mParent / archive.filename();
        if (archive.empty() || !Holds(target, fs::file_type::directory) ||
            !Holds(archiveTarget, fs::file_type::regular)) {
            return Error::kFileExists;
        }
        const bool large = StagingFolder::TakesMuchRoom(folder);
        const fs::path earlier = mStaging->GetPath() / ".earlier";
        const bool replacing = fs::exists(fs::symlink_status(target, ignored));
        std::error_code failure;
        if (replacing) fs::rename(target, earlier, failure);
        if (!failure) fs::rename(folder, target, failure);
        if (!failure) {
            fs::rename(archive, archiveTarget, failure);
            if (failure) fs::rename(target, folder, ignored);
        }
        if (failure && replacing) fs::rename(earlier, target, ignored);
        if (failure) return Error::kCannotCreateFile;
        // No sync follows: the copies of the records may be gigabytes still on their way to the disk, and a sync would
        // wait for them all. A crash may take the new names back, leaving the earlier package or none. For the same
        // reason the staging of a large package, with the earlier package in it, is removed on the thread that waits
        // for the disk.
        if (large) mStaging->LeaveToRemover();
        mMade.clear();
        return {};
    }

private:
    static fs::path FolderOf(const UniversalPath& written) {
        fs::path folder = fs::path(written.GetPosixPath()).lexically_normal();
        return folder.filename().empty() ? folder.parent_path() : folder;
    }
    /// Whether nothing is at `path`, or something of that type, not a link to one.
    static bool Holds(const fs::path& path, fs::file_type type) {
        std::error_code ignored;
        const fs::file_status status = fs::symlink_status(path, ignored);
        return !fs::exists(status) || status.type() == type;
    }

    fs::path mParent;
    /// The folders made to hold the package, the deepest first.
    std::vector<fs::path> mMade;
    std::optional<StagingFolder> mStaging;
    /// The copy of the file that is packed, which goes with the staging folder that holds it.
    std::optional<StagingFolder> mSource;
    std::optional<WrittenWhole> mWrittenWhole;
};

Error Pack(HostSession& session, TFFileUser& file, const AddonCommand& command, const UniversalPath& path,
           StagedPackage& staged, UniversalPath& package) {
    if (Error error = NeedsSchemaRights(file)) return error;
    // A pack cancelled before its package is written writes none.
    if (session.IsAbortRequested())
        return HostError::About(kHostFileSubject, path.GetCommandLineFormat(), Error::kUserCanceled);
    package = staged.GetStaging();
    AddonWork work(session);
    const PackageTitle title(command.name.empty() ? path.GetBasename() : command.name);
    const std::unique_ptr<AddonTemplateMetadata> metadata = AddonTemplateMetadata::GET_ADDON_METADATA(&file);
    // The pack shows its progress, and a cancelled one ends in the stage in hand.
    Task task;
    task.Begin();
    IXMLPackageCreator creator(&work.Director(), metadata.get());
    creator.SetTask(&task);
    Error error = creator.CreatePackage(IXMLPackageCreator::kAddonPackage, file, package, true, false);
    if (!error && task.IsAborted()) error = Error::kUserCanceled;
    return HostError::About(kHostFileSubject, staged.GetTarget(package).GetCommandLineFormat(), error);
}

/// Packs a copy of the file, made where the package is staged. What the package writer gives the file that it packs,
/// the UUIDs of catalogs and members that have none and the table views that its layouts lack, goes into the package
/// and into the copy, which goes then: the file itself is only read, and stays byte for byte as it was.
Error PackCopy(HostSession& session, const AddonCommand& command, const UniversalPath& given, StagedPackage& staged,
               UniversalPath& package) {
    const unistring name = given.GetCommandLineFormat();
    // The file is found as an open finds it, with its extension added where it was given without.
    const UniversalPath path = DBSession::LocateFile(given);
    std::error_code failure;
    if (!fs::is_regular_file(path.GetPosixPath(), failure)) {
        return HostError::About(kHostFileSubject, name, Error::kFileMissing);
    }
    const unistring folder = command.subject.empty() ? u"." : command.subject;
    if (Error error = staged.Begin(command.subject)) return HostError::About(kHostFileSubject, folder, error);
    // A large file takes a while to copy: the copy shows its progress, and a cancelled one ends in the block in hand.
    int64_t size = 0;
    (void)File::GetFileSize(path, size);
    Task copying(0, Task::kCancellable, 0, size);
    copying.Begin();
    UniversalPath copy;
    {
        // The file stays locked against writers while it is copied, so that none changes it meanwhile; readers may
        // read it beside the copy. A file that its user may only read is locked and copied as well as another.
        FileHandle lock;
        const Error locked = lock.OpenLocked(path, FileHandle::Access::kReading, command.readerWait);
        if (locked) return HostError::About(kHostFileSubject, name, locked);
        if (Error error = staged.CopySource(path, copying, copy)) {
            const bool told =
                File::IsDiskFailure(error) || error == Error::kUserCanceled || DBFileError::IsLimit(error);
            return HostError::About(kHostFileSubject, folder, told ? error : Error::kCannotCreateFile);
        }
    }
    copying.End();
    std::shared_ptr<TFFileUser> file;
    // What keeps the copy from opening is the file's: it is told of the file by its code, since its text names the
    // copy.
    if (Error error = session.Open(copy, file)) return HostError::About(kHostFileSubject, name, Error(error.GetCode()));
    // The package's documents name the file that was packed, not the copy, which goes; and what the file refers to
    // by relative paths, the other files of its data sources, is found beside the file, not beside the copy.
    file->SetNamedPath(path);
    Error error = Pack(session, *file, command, given, staged, package);
    // Whatever the pack made of a read of the copy that failed, it fails with that read, as the file's.
    if (DBFile* packed = file->GetFile()) {
        if (Error failed = HostError::FailedRead(*packed, name)) error = failed;
        // The copy goes unwritten: nothing reads it after the pack.
        packed->GiveUp();
    }
    error.KeepFirst(session.CloseFileUser(file));
    // A pack that tells of its own cancellation names what it was making.
    if (session.IsAbortRequested() && error != Error::kUserCanceled) {
        error = HostError::About(kHostFileSubject, name, Error::kUserCanceled);
    }
    return error;
}

}  // namespace

Error AddonCommand::Run(HostSession& session, const UniversalPath& path, unistring& output) const {
    if (Error refused = HostError::NotUTF8({&path})) return refused;
    const unistring name = path.GetCommandLineFormat();
    if (action == AddonAction::kList) {
        std::shared_ptr<TFFileUser> file;
        if (Error error = session.Open(path, file, {.readOnly = true, .wait = readerWait})) return error;
        ListAddons(session, *file, output);
        if (Error failed = HostError::FailedRead(*file->GetFile())) {
            output.clear();
            return failed;
        }
        return {};
    }
    UniversalPath package;
    StagedPackage packed;
    if (action == AddonAction::kPack) {
        if (Error error = PackCopy(session, *this, path, packed, package)) return error;
        if (Error error = packed.Publish(package)) {
            return HostError::About(kHostAddonSubject, packed.GetTarget(package).GetCommandLineFormat(), error);
        }
        session.Notify(FormatLocalized(kHostAddonPacked, {name, packed.GetTarget(package).GetCommandLineFormat()}));
        return {};
    }
    UnpackedArchive archive;
    unistring installed = subject;
    std::vector<unistring> commentedOut;
    std::vector<unistring> leftOut;
    std::vector<unistring> notes;
    // A file that may not be changed is refused before an archive is unpacked.
    if (Error error = StagedFile::CheckReplaceable(DBSession::LocateFile(path))) {
        return HostError::About(kHostFileSubject, name, error);
    }
    if (action == AddonAction::kInstall && IsArchive(subject)) {
        if (Error error = archive.Unpack(subject)) {
            if (error == Error::kFileExists) {
                return HostError::About(kHostAddonSubject, subject, error, Localized(kHostAddonNameTaken));
            }
            return HostError::About(kHostAddonSubject, subject, error);
        }
        installed = unistring(archive.GetPackage().string());
    }
    const auto change = [&](TFFileUser& file) {
        if (action == AddonAction::kInstall) {
            return Install(session, file, *this, installed, commentedOut, leftOut, notes);
        }
        return Uninstall(session, file, *this, notes);
    };
    if (Error error = ChangeThroughCopy(session, path, subject, change)) return error;
    if (!archive.GetPackage().empty()) {
        if (Error error = archive.Publish()) {
            // The file has the add-on; only its package could not join the others.
            session.Notify(HostError::Describe(HostError::About(kHostAddonSubject, subject, error)));
        }
    }
    const ResourceId done = action == AddonAction::kInstall ? kHostAddonInstalled : kHostAddonUninstalled;
    session.Notify(WithCommentedOut(FormatLocalized(done, {subject, name}), commentedOut.size()));
    for (const unistring& line : commentedOut) session.Notify(line);
    for (const unistring& line : notes) session.Notify(line);
    return TellLeftOut(session, kHostAddonSubject, subject, leftOut, commentedOut.size());
}

}  // namespace Zelto
