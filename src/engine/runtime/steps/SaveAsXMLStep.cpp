// Save as XML: the open file as one template document, or as one document per catalog in a new folder.

#include <json/json.h>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/io/FindFile.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBData.h"
#include "datacore/store/DBFileError.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepFlags.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"

namespace Zelto {

namespace {

constexpr std::u16string_view kMetadataSection = u"Metadata";
constexpr std::u16string_view kLibraryCatalog = u"LibraryCatalog";
constexpr std::u16string_view kXMLExtension = u".xml";
constexpr std::u16string_view kCopySuffix = u" Copy";
constexpr DynamicTemplateXML_Director::DatabaseComponentFlags kEveryCatalog =
    DynamicTemplateXML_DirectorInterface::Component::kAll;

std::vector<unistring> KnownCatalogs() {
    return {DynamicTemplateXML_Director::kSupportedCatalogs.begin(),
            DynamicTemplateXML_Director::kSupportedCatalogs.end()};
}

/// Leaves the director as the next save expects it, on every way out of the step once it has been touched, so that
/// a failed save never leaves its options or its catalog list to a later one.
class DirectorReset {
public:
    explicit DirectorReset(DynamicTemplateXML_Director& director) : mDirector(director) {}
    DirectorReset(const DirectorReset&) = delete;
    DirectorReset& operator=(const DirectorReset&) = delete;
    ~DirectorReset() {
        mDirector.CreatingTFITemplates(false);
        mDirector.IncludeInfoForThirdPartyTools(false);
        mDirector.DoStandaloneBinaryDataOutput(false);
        mDirector.SetSplitCatalogs(false);
        mDirector.SetSkipMetadata(false);
        mDirector.SetTargetCatalogList(KnownCatalogs());
        mDirector.LimitDocumentPermissions(File::kAllPermissions);
    }

private:
    DynamicTemplateXML_Director& mDirector;
};

/// The options of the step's JSON object: each key of the wrong type is passed over. Names that no catalog has are
/// dropped; "Metadata" names the metadata section.
void ApplyOptions(const Json::Value& options, DynamicTemplateXML_Director& director, std::vector<unistring>& targets) {
    if (!options.isObject()) return;
    if (const Json::Value& details = options["include_details"]; details.isBool())
        director.IncludeInfoForThirdPartyTools(details.asBool());
    if (const Json::Value& binary = options["standalone_binarydata"]; binary.isBool())
        director.DoStandaloneBinaryDataOutput(binary.asBool());
    if (const Json::Value& split = options["split_catalogs"]; split.isBool()) director.SetSplitCatalogs(split.asBool());
    const Json::Value& included = options["catalogs_included"];
    if (!included.isArray()) return;
    const std::vector<unistring> known = KnownCatalogs();
    for (const Json::Value& entry : included) {
        if (!entry.isString()) continue;
        const unistring name = unistring::FromUTF8(entry.asString());
        if (ObjectTransferUtility::IsInSet(name, known, true) || name.CaseInsensitiveEqual(kMetadataSection))
            targets.push_back(name);
    }
    if (!targets.empty()) director.SetTargetCatalogList(targets);
}

/// The resolved path's folder joined with its base name, or with " Copy", " Copy 1", " Copy 2" and so on after it
/// when that is taken.
UniversalPath FreeFolderFor(const UniversalPath& resolved) {
    UniversalPath folder = resolved;
    folder.SetToChild(resolved.GetBasename());
    if (!folder.Exists()) return folder;
    const unistring copy = resolved.GetBasename() + unistring(kCopySuffix);
    for (int64_t number = 0;; ++number) {
        folder = resolved;
        folder.SetToChild(number == 0 ? copy : copy + u" " + unistring::NumToString(number));
        if (!folder.Exists()) return folder;
    }
}

}  // namespace

DBError ScriptRuntimeBase::DoSaveAsXML() {
    const TFFileUser* running = GetFileUser();
    if (!IsRunningWithFullAccess() && (!running || !running->HasGlobalAccess())) return Error::kNoPrivilege;
    DynamicTemplateXML_Director* director = mTemplateDirector;
    if (!director || !director->GetXMLSupport()) return Error::kCommandInvalid;
    const DirectorReset reset(*director);

    DBData name;
    SolveCalculation(name, StepSlot::SaveAsXML::kWindowName);
    const unistring windowName = name.GetAsUnistring();
    TFWindowModel* window = windowName.empty() ? GetWindow(false) : mSession.GetWindowByName(windowName);
    if (!window) return Error::kWindowMissing;
    TFFileUser& file = window->GetFileUser();
    if (!file.HasGlobalAccess()) return Error::kNoPrivilege;

    Task task;
    task.Begin(file.GetPath().GetBasename());
    uint64_t renewed = 0;
    director->UpdateUUIDsInFileUser(task, file, kEveryCatalog, false, renewed);
    director->SetWindowContext(window);
    director->CreatingTFITemplates(true);
    director->SetProcessingMode(ObjectTransferProcessingMode::kSaveAsXML);
    director->SetOwnerContext({});
    director->SetXMLVersion(kCurrentXMLVersion);
    // The documents hold the file's schema, with its password hashes: they let nobody read them whom the file does not.
    const uint32_t permissions = File::GetPermissionsOf(file.GetPath());
    director->LimitDocumentPermissions(permissions);

    UniversalPathList paths;
    if (mStep->Has(StepFlag::kPath)) mStep->GetUniversalPathList(GetStepList(), paths, StepSlot::kMain, true);
    if (paths.empty()) return Error::kFileMissing;
    director->IncludeInfoForThirdPartyTools(mStep->Has(StepFlag::SaveAsXML::kIncludeDetails));
    director->DoStandaloneBinaryDataOutput(mStep->Has(StepFlag::SaveAsXML::kOutputEntireBinaryData));

    std::vector<unistring> targets;
    if (mStep->Has(StepFlag::SaveAsXML::kSpecifyJSONOptions)) {
        DBData options;
        SolveCalculation(options, StepSlot::SaveAsXML::kJSONOptions);
        if (const Json::Value* json = options.GetAsConstJsonValue()) ApplyOptions(*json, *director, targets);
    }
    const bool split = director->GetSplitCatalogs();
    if (!split) {
        for (UniversalPath& path : paths) path.SetExtension(unistring(kXMLExtension));
    }

    // A server's file names the folder that relative paths start from and the paths that scripts may write.
    const bool server = ApplicationInfo::GetApplicationType() == ApplicationType::kServer;
    const UniversalPath base = server ? file.GetDefaultParentPath() : file.GetPath();
    const FileFilter filter = server ? file.GetDefaultFileFilter() : FileFilter();
    // The one-file form keeps an existing document as it is until the new one takes its place whole.
    UniversalPath resolved;
    if (split) {
        // The split form needs only the name: its documents go into a new folder of that name.
        FindAndCreateFile(paths, base, resolved, {.nameOnly = true});
        if (filter && !filter(resolved)) return DBFileError(Error::kCannotCreateFile, resolved);
    } else if (!FindAndCreateFile(paths, base, resolved, {.filter = filter, .keepExisting = true}) &&
               !FindAndCreateFile(paths, base, resolved,
                                  {.filter = filter, .createFolders = true, .keepExisting = true})) {
        return DBFileError(Error::kCannotCreateFile, resolved);
    }

    DBError result;
    if (!split) {
        const bool withMetadata =
            targets.empty() || ObjectTransferUtility::IsInSet(unistring(kMetadataSection), targets, true);
        if (!withMetadata) director->SetSkipMetadata(true);
        result = director->CreateTemplateFile(&file, resolved, false, false, true);
    } else {
        const UniversalPath folder = FreeFolderFor(resolved);
        result = Directory(folder).Create();
        // Barred before any document goes in.
        if (!result) result = File::LimitPermissions(folder, File::GetFolderPermissionsFor(permissions));
        if (!result) {
            director->DoStandaloneBinaryDataOutput(true);
            // Without a list of its own the split form writes what the one-file form would.
            if (targets.empty()) {
                targets = KnownCatalogs();
                targets.emplace_back(kMetadataSection);
            }
            for (const unistring& catalog : targets) {
                if (catalog.CaseInsensitiveEqual(kLibraryCatalog)) continue;
                director->SetSkipMetadata(!catalog.CaseInsensitiveEqual(kMetadataSection));
                director->SetTargetCatalogList({catalog});
                UniversalPath single = folder;
                single.SetName(resolved.GetBasename() + u"_" + catalog + unistring(kXMLExtension));
                const DBError error = director->CreateTemplateFile(&file, single, false, false, true);
                if (error && !result) result = error;
                director->SetTargetCatalogList(KnownCatalogs());
                director->SetSkipMetadata(false);
            }
        }
    }
    task.End();
    return result;
}

}  // namespace Zelto
