// Installing add-ons into a file, placing their layout objects, and the persistent data that their templates name.

#include <filesystem>
#include <system_error>

#include "basekit/core/ErrorString.h"
#include "basekit/crypto/UUniqueID.h"
#include "basekit/io/File.h"
#include "basekit/media/Image2D.h"
#include "basekit/text/DotStringsManager.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/store/DBError.h"
#include "engine/addon/AddonManager.h"
#include "engine/addon/AddonStorageAccess.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/addon/IXMLPackageLoader.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/session/TFWindowModel.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/addon.h"

namespace Zelto {

namespace {

using Director = DynamicTemplateXML_Director;
using Component = DynamicTemplateXML_DirectorInterface::Component;
using Mode = ObjectTransferProcessingMode;

/// The catalogs that an installation reads from a package's template: those that a package writer puts there.
constexpr Director::DatabaseComponentFlags kPackageComponents = Component::kAllButRecordsAndSecurity;

/// After the first, names are tried with the numbers up to this one.
constexpr int kLastUniqueNameNumber = 199;

constexpr std::u16string_view kPersistentDataList_Tag = u"persistent_data_list";
constexpr std::u16string_view kPersistentData_Tag = u"persistent_data";
constexpr std::u16string_view kPersistentDataKey_Attribute = u"key";
constexpr std::u16string_view kPersistentDataUnique_Attribute = u"unique";
constexpr std::u16string_view kPersistentDataFile_Attribute = u"File";
constexpr std::u16string_view kTrue = u"True";
/// A template shorter than this holds no persistent data list.
constexpr size_t kFewestItemsWithPersistentData = 4;

UniversalPath InFolder(const UniversalPath& folder, const unistring& name) {
    return Directory(folder).MakeUniversalPath(name);
}

/// The error of reading a file of the package, with the file named.
Error AboutMember(const UniversalPath& member, const Error& error) {
    if (!error) return error;
    const ExtendedError* detail = error.GetExtendedError();
    const unistring reason = detail ? detail->GetText() : DBError(error).GetErrorString();
    return ErrorString(error.GetCode(), FormatLocalized(StringId::kAddonMemberRefused, {member.GetName(), reason}));
}

/// The error of a language file that does not read, with where its reading stopped when it did.
Error UnreadableLanguageFile(const UniversalPath& member, const DotStringsManager& strings) {
    const DotStringsManager::ParseStop& stop = strings.GetParseStop();
    if (stop.line == 0) return UnreadablePackageFile(member);
    const unistring line = unistring::NumToString(static_cast<uint64_t>(stop.line));
    const unistring column = unistring::NumToString(static_cast<uint64_t>(stop.column));
    const unistring reason =
        stop.idLength
            ? FormatLocalized(StringId::kAddonLanguageIdTooLong,
                              {unistring::NumToString(static_cast<uint64_t>(stop.idLength)), line, column, stop.around,
                               unistring::NumToString(static_cast<uint64_t>(DotStringsManager::kMaxIdLength))})
            : FormatLocalized(StringId::kAddonLanguageFileStop, {line, column, stop.around});
    return ErrorString(Error::kXMLParseFailed,
                       FormatLocalized(StringId::kAddonMemberRefused, {member.GetName(), reason}));
}

/// The file that a "File" attribute names below the package folder, with ".." and links on disk resolved; unset for
/// an absolute name and for one that leads out of the folder.
UniversalPath PackageFile(const UniversalPath& packageFolder, const unistring& relative) {
    namespace fs = std::filesystem;
    const fs::path name(relative.ToUTF8());
    if (name.empty() || name.is_absolute() || name.has_root_name() || name.has_root_directory()) return {};
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(fs::path(Directory(packageFolder).GetPosixPath()), error);
    if (error) return {};
    const fs::path file = fs::weakly_canonical(folder / name, error);
    if (error) return {};
    const fs::path inside = file.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == ".." || *inside.begin() == ".") return {};
    return UniversalPath::FromPosixPath(file.string());
}

}  // namespace

Error AddonManager::InstallAddon(const unistring& identifier, DBFileUser& file, const unistring& language,
                                 const unistring* name, Task*, TFWindowModel* window) {
    mPassedOverSecurity.clear();
    mCommentedOut.clear();
    mLeftOut.clear();
    if (!file.HasGlobalAccess()) return Error::kNoPrivilege;
    Director* director = ConcreteDirector();
    if (!director) return Error::kCommandUnavailable;
    if (identifier.empty() || language.empty() || language == kAM_DONTCARE_ISO639LangCode)
        return Error::kAPIInvalidValue;
    if (HasBeenInstalled(identifier, file)) return Error::kFileExists;

    const AvailableAddonEntry_t* available = FindAvailableAddonMasterEntry(identifier);
    if (!available) return Error::kFileMissing;
    // The installation is kept on the occurrence of the window's layout, or on the file's first occurrence when the
    // window has no layout, as in a file that has none yet. Without one it could not be stored after the merge, and the
    // members it made would belong to an installation that nothing can uninstall.
    const DBTableAliasCatalog& occurrences = file.GetTableAliasCatalog();
    HBAbstractKey occurrence = window ? window->GetLayout().GetTableAliasKey() : KUnknown;
    if (window && !occurrences.MemberExists(occurrence)) {
        const std::vector<HBAbstractKey> keys = occurrences.GetMemberKeys();
        occurrence = keys.empty() ? KUnknown : keys.front();
    }
    if (!mTemplateTableMode && !occurrences.MemberExists(occurrence)) return Error::kCommandInvalid;
    // A file of the package that is there but does not read fails the installation rather than be done without.
    if (Error error = AddonXMLPackageLoader().CheckInformationFiles(available->packageFolder)) return error;
    AvailableAddonEntry_t addon = *available;
    LocalizeAvailableEntry(addon, language);
    InstalledAddonEntry_t record;
    record.instanceId = UUniqueID::GenerateAsHex(true);

    const UniversalPath& folder = addon.packageFolder;
    const UniversalPath templatePath = InFolder(folder, unistring(IXMLPackageCreator::kXMLPC_template_xml_Filename));
    const UniversalPath languageFile =
        InFolder(folder, ObjectTransferUtility::DetermineLanguageXMLFilename(file, folder, false));
    const auto strings = std::make_shared<DotStringsManager>(languageFile);
    // A package without its language file installs under the names that its template holds; one with a damaged file
    // would install under the string ids. An empty one is damaged too: a pack always writes the language file's
    // mark-up, and a crash soon after a pack, before the disk has its files, can leave them empty.
    if (const Error read = strings->ParseFile(); read && read != Error::kFileNotFound)
        return UnreadableLanguageFile(languageFile, *strings);
    if (int64_t size = 0; !File::GetFileSize(languageFile, size) && size == 0)
        return UnreadablePackageFile(languageFile);
    const bool explicitName = name && !name->empty();
    const unistring chosenName = explicitName ? *name : addon.localized.title;

    Director::Document document;
    if (!director->GetTemplateFromFile(templatePath, document, director->GetXMLSupport())) {
        if (!templatePath.Exists()) return Error::kFileMissing;
        const Error& parsed = director->GetLastParseError();
        return parsed.GetExtendedError() ? AboutMember(templatePath, parsed) : UnreadablePackageFile(templatePath);
    }

    // Both passes work in the installation's name, or in the template table's.
    const auto setUpPass = [&](TFWindowModel* passWindow, Director::DatabaseComponentFlags mask) {
        Director::DTXMLDIR_STATE_INIT_t state;
        director->BlankSetupState(state);
        state.processingInfo.processingMode = Mode::kAddonInstall;
        if (mTemplateTableMode) {
            state.templateTableMode = true;
            state.templateTableName = chosenName;
        } else {
            state.ownerContext = record.instanceId;
        }
        state.stringsManager = strings;
        state.windowContext = passWindow;
        state.targetFile = &file;
        state.componentMask = mask;
        state.deletedDefaultTable = true;
        director->SETUP_State(state);
    };

    // An add-on brings no accounts or rights, which only the person installing it could say who gets: the schema
    // pass reads what a package writer puts in a package, and leaves out what a crafted one holds besides.
    setUpPass(window, kPackageComponents);

    director->PreflightModifyXMLForTempateTable(document);
    director->PreflightModifyXML(document);
    Error result = director->ModifyFileWithXML(file, document, kPackageComponents, true);
    mPassedOverSecurity = director->GetPassedOverSecurity();
    mCommentedOut = director->GetCommentedOutFormulas();
    mLeftOut = director->GetLeftOutMembers();
    if (!result && !mTemplateTableMode) {
        record.addonIdentifier = addon.identifier;
        record.installedName = GetUniqueInstalledAddonName(chosenName, file);
        record.category = addon.localized.category;
        record.icon = IXMLPackageLoader::LoadIconFile(folder, record.iconSize);
        unsigned long long flags = 0;
        director->ExtractFromDirectives_forAddons(document, record.payloadBounds, flags);
        record.payloadBounds.left = 0;
        record.payloadBounds.top = 0;
        record.flags = flags;
        record.occurrence = occurrence;
        result = AddonStorageAccess_Installed::AddEntry(file, record, &addon.localized);
        if (!result) AddInstalledAddonToList(file, available, record);
    }
    director->RELEASE_State(nullptr);
    if (result) return result;

    const unistring recordsName = ObjectTransferUtility::DetermineRecordsXMLFilename(file, folder, false);
    if (recordsName.empty()) return {};
    // The records come in whole, or the installation fails; it leaves what it changed to the caller to take back.
    const UniversalPath recordsPath = InFolder(folder, recordsName);
    // The records are read as they come, one row at a time, so that a large document is never held whole.
    setUpPass(nullptr, Component::kRecordsOnly);
    bool stored = false;
    result = director->ReadRecordsDocument(file, recordsPath, Component::kRecordsOnly, stored);
    director->RELEASE_State(nullptr);
    if (result == Error::kXMLParseFailed) return UnreadablePackageFile(recordsPath);
    return AboutMember(recordsPath, result);
}

unistring AddonManager::GetUniqueInstalledAddonName(const unistring& name, const DBFileUser& file) const {
    unistring candidate = name;
    unistring owner;
    for (int number = 2; number <= kLastUniqueNameNumber; ++number) {
        if (!InstalledAddonNameExists(candidate, file, owner)) return candidate;
        candidate = name + u" " + unistring::NumToString(number);
    }
    return candidate;
}

LayoutObject* AddonManager::GenerateLayoutObjects(const unistring& instanceId, TFWindowModel* window,
                                                  const CoordPoint& point, const unistring& text, DBError* error,
                                                  Task* task) {
    Director* director = ConcreteDirector();
    if (!director || !window) {
        if (error) *error = Error::kCommandInvalid;
        return nullptr;
    }
    if (error) *error = Error::kFileMissing;
    TFFileUser& file = window->GetFileUser();
    const InstalledAddonsBookkeepingEntry_t* installed = FetchInstalledBookkeepingEntry(instanceId, file);
    if (!installed || !installed->available) return nullptr;
    const UniversalPath folder = installed->available->packageFolder;

    Director::DTXMLDIR_STATE_INIT_t state;
    director->BlankSetupState(state);
    state.processingInfo.processingMode = Mode::kAddonPackage;
    state.ownerContext = instanceId;
    state.windowContext = window;
    state.targetFile = &file;
    state.task = task;
    state.componentMask = Component::kAllButRecords;
    state.deletedDefaultTable = true;
    director->SETUP_State(state);
    LayoutObject* group = director->GenerateAddonLayoutObjects(folder, point, text, error);
    director->RELEASE_State(nullptr);
    return group;
}

void AddonManager::InstallAddon_persistantVars(DynamicTemplateXML_DirectorInterface* director, DBFileUser&,
                                               const AvailableAddonEntry_t* entry, const unistring& name) {
    // The values stay in the template; nothing is stored for them yet.
    if (!director || !entry || name.empty()) return;
}

void AddonManager::InstallAddon_pVars_buildLists(const RefCountedObjPtr<TF_XML_Results>& document,
                                                 const UniversalPath& packageFolder,
                                                 std::map<unistring, unistring>& values,
                                                 std::map<unistring, unistring>& uniqueKeys) {
    if (!document || document->GetNumberOfParsedItems() < kFewestItemsWithPersistentData) return;
    TF_XML_Results& xml = *document;
    TF_XML_Result* root = xml.GetNextPeerByName(kXMLEngine_TFAdd_on_Root_Tag);
    TF_XML_Result* list = xml.GetNextChildByName(kPersistentDataList_Tag, root);
    for (TF_XML_Result* element = xml.GetNextChildByName(kPersistentData_Tag, list); element; element = element->next) {
        if (!element->name.CaseInsensitiveEqual(kPersistentData_Tag)) continue;
        const bool unique = xml.GetAttribute(kPersistentDataUnique_Attribute, element).CaseInsensitiveEqual(kTrue);
        const unistring key = xml.GetAttribute(kPersistentDataKey_Attribute, element);
        const unistring text = xml.GetNodeValueWithoutCDATAIfPresent(element);
        if (!key.empty() && !text.empty()) {
            values.try_emplace(key, text);
            if (unique) uniqueKeys.try_emplace(key, kTrue);
        }
        const unistring fileName = xml.GetAttribute(kPersistentDataFile_Attribute, element);
        if (fileName.empty()) continue;
        // The template is outside input: it names files of its own package only.
        const UniversalPath path = PackageFile(packageFolder, fileName);
        if (path.IsEmpty()) continue;
        const unistring content = IXMLPackageLoader::GetUnicodeFileAsString(path);
        if (content.empty()) continue;
        values.try_emplace(key, content);
        if (unique) uniqueKeys.try_emplace(key, kTrue);
    }
}

}  // namespace Zelto
