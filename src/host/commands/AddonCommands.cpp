#include "host/commands/AddonCommands.h"

#include <filesystem>

#include "basekit/io/Directory.h"
#include "datacore/security/Privilege.h"
#include "datacore/store/DBError.h"
#include "engine/addon/AddonManager.h"
#include "engine/addon/AddonTemplateMetadata.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/addon/TempAddonStorage.h"
#include "engine/layout/TFLayout.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "host/HostError.h"
#include "host/HostSession.h"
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
        mManager = IAddonManager::GET(&session, &mDirector, true, IAddonManager::kAddonsBesideResources);
    }
    ~AddonWork() { IAddonManager::DISPOSE(&mSession); }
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
    IAddonManager* mManager = nullptr;
    std::vector<Available> mAvailable;
};

Error NeedsSchemaRights(const TFFileUser& file) {
    if (file.HasAccess(Privilege::kManageDatabase)) return {};
    return HostError::About(kHostAccountSubject, file.GetAccountName(), Error::kNoPrivilege);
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

Error Install(HostSession& session, TFFileUser& file, const AddonCommand& command) {
    if (Error error = NeedsSchemaRights(file)) return error;
    AddonWork work(session);
    const Available* addon = work.Find(command.subject);
    if (!addon) {
        return HostError(Error::kFileMissing, kHostAddonSubject, command.subject, Localized(kHostNoSuchAddon));
    }
    const unistring identifier = addon->identifier;
    // The manager knows what the file has installed only once it has read it.
    (void)work.GetInstalled(file);
    TFWindowModel* window = nullptr;
    if (Error error = session.OpenLayout(file, command.layout, window)) return error;
    const Error error = work.Manager().InstallAddon(identifier, file, unistring(kLanguage),
                                                    command.name.empty() ? nullptr : &command.name, nullptr, window);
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

Error Uninstall(HostSession& session, TFFileUser& file, const AddonCommand& command) {
    if (Error error = NeedsSchemaRights(file)) return error;
    AddonWork work(session);
    for (const Installed& installed : work.GetInstalled(file)) {
        if (!installed.installedName.CaseInsensitiveEqual(command.subject) &&
            !installed.instanceId.CaseInsensitiveEqual(command.subject)) {
            continue;
        }
        const Error error = work.Manager().UninstallAddon(file, installed.instanceId, Component::kAll, nullptr);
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

Error Pack(HostSession& session, TFFileUser& file, const AddonCommand& command, const UniversalPath& path,
           UniversalPath& package) {
    if (Error error = NeedsSchemaRights(file)) return error;
    if (!command.subject.empty()) {
        std::error_code failure;
        const fs::path folder = fs::absolute(command.subject.ToUTF8(), failure);
        if (!failure) fs::create_directories(folder, failure);
        if (failure) return HostError::About(kHostFileSubject, command.subject, Error::kCannotCreateFile);
        package = Directory::FromPosixPath(folder.string());
    }
    AddonWork work(session);
    // A pack cancelled before its package is written writes none.
    if (session.IsAbortRequested()) return Error::kUserCanceled;
    const PackageTitle title(command.name.empty() ? path.GetBasename() : command.name);
    const std::unique_ptr<AddonTemplateMetadata> metadata = AddonTemplateMetadata::GET_ADDON_METADATA(&file);
    const Error error = IXMLPackageCreator(&work.Director(), metadata.get())
                            .CreatePackage(IXMLPackageCreator::kAddonPackage, file, package, true, false);
    return HostError::About(kHostFileSubject, package.GetCommandLineFormat(), error);
}

}  // namespace

Error AddonCommand::Run(HostSession& session, const UniversalPath& path, unistring& output) const {
    const unistring name = path.GetCommandLineFormat();
    if (action == AddonAction::kList) {
        std::shared_ptr<TFFileUser> file;
        if (Error error = session.Open(path, file)) return error;
        ListAddons(session, *file, output);
        return {};
    }
    UniversalPath package;
    const auto change = [&](TFFileUser& file) {
        switch (action) {
            case AddonAction::kInstall: return Install(session, file, *this);
            case AddonAction::kUninstall: return Uninstall(session, file, *this);
            default: return Pack(session, file, *this, path, package);
        }
    };
    if (Error error = ChangeThroughCopy(session, path, subject, change)) return error;
    switch (action) {
        case AddonAction::kInstall: session.Notify(FormatLocalized(kHostAddonInstalled, {subject, name})); break;
        case AddonAction::kUninstall: session.Notify(FormatLocalized(kHostAddonUninstalled, {subject, name})); break;
        default: session.Notify(FormatLocalized(kHostAddonPacked, {name, package.GetCommandLineFormat()})); break;
    }
    return {};
}

}  // namespace Zelto
