#include "engine/addon/IXMLPackageLoader.h"

#include <json/json.h>

#include <sstream>

#include "basekit/core/ErrorString.h"
#include "basekit/core/QuadChar.h"
#include "basekit/io/DataTypeDetector.h"
#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/media/Image2D.h"
#include "datacore/calc/DBJson.h"
#include "datacore/store/DBFileError.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/addon/PluginHelper.h"
#include "strings/addon.h"

namespace Zelto {

namespace {

using P = IXMLPackageCreator;

constexpr std::string_view kArraySeparator = "; ";
/// The largest text file that `GetUnicodeFileAsString` reads.
constexpr int64_t kLargestTextFile = 10'241'023;

unistring MainLanguage() { return unistring(P::kXMLPC_language_codes_for_filenames.front()); }

UniversalPath InFolder(const UniversalPath& folder, std::u16string_view name) {
    return Directory(folder).MakeUniversalPath(unistring(name));
}

UniversalPath InfoJson(const UniversalPath& folder) {
    return Directory(folder).MakeUniversalPath(unistring(P::s_info_json_filename) + P::s_info_json_ext);
}

UniversalPath LocalizedInfoJson(const UniversalPath& folder) {
    return Directory(folder).MakeUniversalPath(unistring(P::s_info_xx_filename) + MainLanguage() + P::s_info_json_ext);
}

bool IsExistingFile(const UniversalPath& path) { return File::Exists(path); }

template <class Visit>
void ForEachLanguage(Visit&& visit) {
    for (std::u16string_view code : P::kXMLPC_language_codes_for_filenames) {
        if (code.empty()) break;
        visit(unistring(code));
    }
}

}  // namespace

// The unpacking of archives

Error IXMLPackageLoader::UncompressPackageAsFolder(uint64_t kind, const UniversalPath& packagePath,
                                                   UniversalPath destination) {
    if (!destination.IsValid()) {
        if (kind == P::kDynamicTemplatePackage) {
            destination = XMLPackage_GetDynamicTemplateUserOverrideLocation();
        } else if (kind == P::kAddonPackage) {
            destination = XMLPackage_GetAddonUserOverrideLocation();
        } else {
            return Error::kCommandUnknown;
        }
    }
    const Directory folder(destination);
    (void)folder.CreateAll();
    (void)folder.GetChild(packagePath.GetBasename()).DeleteAll();
    UniversalPath unpacked = folder;
    return PluginHelper::ExtractXarFile(packagePath, unpacked) ? Error::kPackageExtractionFailed : Error();
}

Error IXMLPackageLoader::DecompressFolderPackage(const UniversalPath& packagePath) {
    if (!packagePath.IsValid() || !packagePath.Exists()) return Error::kAPIInvalidValue;
    UniversalPath destination = XMLPackage_GetAddonUserOverrideLocation();
    Error error = PluginHelper::ExtractXarFile(packagePath, destination);
    if (packagePath.GetExtension().CaseInsensitiveEqual(QuadChar::kType_TFAOP.GetFileExtension()) &&
        !AddonXMLPackageLoader().PackageLooksValid(destination)) {
        error = Error::kPackageExtractionFailed;
    }
    return error;
}

// Files of a package

std::unique_ptr<Image2D> IXMLPackageLoader::LoadIconFile(const UniversalPath& folder, CoordSize& size) {
    size = {};
    std::unique_ptr<Image2D> image = Image2D::LoadImage(InFolder(folder, P::s_icon_png_Filename));
    if (image) size = image->GetDimensions();
    return image;
}

unistring IXMLPackageLoader::GetUnicodeFileAsString(const UniversalPath& path) {
    int64_t size = 0;
    if (File::GetFileSize(path, size) || size < 1 || size > kLargestTextFile) return {};
    UnicodeEncodingBOMType mark = UnicodeEncodingBOMType::kNone;
    (void)DataTypeDetector::GuessDataType(path, &mark);
    size_t skip = 0;
    Unicode::Encoding encoding = Unicode::Encoding::kUTF8;
    switch (mark) {
        case UnicodeEncodingBOMType::kUTF32LE:
        case UnicodeEncodingBOMType::kUTF32BE: return {};
        case UnicodeEncodingBOMType::kUTF8: skip = 3; break;
        case UnicodeEncodingBOMType::kUTF16LE:
            skip = 2;
            encoding = Unicode::Encoding::kUTF16LE;
            break;
        case UnicodeEncodingBOMType::kUTF16BE:
            skip = 2;
            encoding = Unicode::Encoding::kUTF16BE;
            break;
        default: break;
    }
    if (static_cast<int64_t>(skip) >= size) return {};
    File file(path);
    if (file.Open(File::Permission::kRead)) return {};
    std::string bytes(static_cast<size_t>(size) - skip, '\0');
    size_t length = bytes.size();
    const Error error = file.Read(bytes.data(), length, static_cast<int64_t>(skip));
    if (error && error != Error::kEndOfFile) return {};
    bytes.resize(length);
    return unistring(bytes, encoding);
}

Error IXMLPackageLoader::LoadJsonFile(const UniversalPath& path, Json::Value& value) const {
    if (!IsExistingFile(path)) return Error::kFileMissing;
    std::string bytes;
    if (Error error = File::ReadAll(path, bytes)) return error;
    const P::TextEncoding encoding = P::GetEncodingBasedOnBOM(path);
    if (encoding >= P::kEncodingUTF32LE) return Error::kXMLParseFailed;
    size_t skip = 0;
    if (encoding == P::kEncodingUTF8) skip = 3;
    if (encoding == P::kEncodingUTF16LE || encoding == P::kEncodingUTF16BE) skip = 2;
    std::string_view text(bytes);
    text.remove_prefix(std::min(skip, text.size()));
    return DBJson::ParseWritten(text, value) ? Error() : Error::kXMLParseFailed;
}

unistring IXMLPackageLoader::GetJSONValueAsUnistring(std::string_view key, const Json::Value& root) {
    if (!root.isObject()) return {};
    const Json::Value* member = root.find(key.data(), key.data() + key.size());
    if (!member || member->isNull()) return {};
    if (member->isString()) return unistring(member->asString());
    if (!member->isArray()) return {};
    std::string joined;
    for (const Json::Value& element : *member) {
        if (!element.isString()) continue;
        joined += element.asString();
        joined += kArraySeparator;
    }
    return unistring(joined);
}

bool IXMLPackageLoader::LoadInfoJson_Common(const UniversalPath& path, XMLPL_Info_JSON_COMMON_t& info) const {
    Json::Value root;
    if (LoadJsonFile(path, root)) return false;
    info.guid = GetJSONValueAsUnistring("GUID", root);
    info.clients = GetJSONValueAsUnistring("Clients", root);
    info.attribution = GetJSONValueAsUnistring("Attribution", root);
    info.url = GetJSONValueAsUnistring("URL", root);
    info.iconColor = GetJSONValueAsUnistring("Icon_Color", root);
    info.creationBuildId = GetJSONValueAsUnistring("Creation_BuildID", root);
    return true;
}

bool IXMLPackageLoader::LoadInfoXXJson_Common(const UniversalPath& path,
                                              IAddonManager::LocalizedAddonMetadata_t& metadata) const {
    Json::Value root;
    if (LoadJsonFile(path, root)) return false;
    metadata.title = GetJSONValueAsUnistring("Title", root);
    metadata.description = GetJSONValueAsUnistring("Description", root);
    metadata.category = GetJSONValueAsUnistring("Category", root);
    metadata.features = GetJSONValueAsUnistring("Features", root);
    metadata.optimized = GetJSONValueAsUnistring("Optimized", root);
    return true;
}

// Add-on packages

bool AddonXMLPackageLoader::PackageLooksValid(const UniversalPath& folder) const {
    const Directory directory(folder);
    if (!directory.Exists()) return false;
    const P::TextEncoding templateEncoding =
        P::GetEncodingBasedOnBOM(InFolder(folder, P::kXMLPC_template_xml_Filename));
    if (templateEncoding > P::kEncodingUTF16LE) return false;
    if (!IsExistingFile(directory.MakeUniversalPath(MainLanguage() + P::kXMLPC_languagefile_Extension))) return false;
    const auto marked = [](P::TextEncoding encoding) {
        return encoding == P::kEncodingUTF8 || encoding == P::kEncodingUTF16LE;
    };
    if (!marked(P::GetEncodingBasedOnBOM(InfoJson(folder)))) return false;
    if (!marked(P::GetEncodingBasedOnBOM(LocalizedInfoJson(folder)))) return false;
    return IsExistingFile(InFolder(folder, P::s_icon_png_Filename));
}

std::unique_ptr<IAddonManager::AvailableAddonEntry_t> AddonXMLPackageLoader::CreateEntryFrom(
    const UniversalPath& folder, IAddonManager::LocalizedMap& localized) {
    localized.clear();
    if (!Directory(folder).Exists() || !PackageLooksValid(folder)) return nullptr;
    auto entry = std::make_unique<IAddonManager::AvailableAddonEntry_t>();
    Load_info_json(folder, entry.get());
    Load_info_xx_json_files(folder, localized);
    return entry;
}

void AddonXMLPackageLoader::Load_info_json(const UniversalPath& folder,
                                           IAddonManager::AvailableAddonEntry_t* entry) const {
    if (!entry) return;
    XMLPL_Info_JSON_COMMON_t info;
    if (!LoadInfoJson_Common(InfoJson(folder), info)) return;
    entry->identifier = info.guid;
    entry->localized.title.clear();
    entry->localized.description.clear();
    entry->localized.category.clear();
    entry->packageFolder = folder;
    entry->properties[u"Clients"] = info.clients;
    entry->properties[u"Attribution"] = info.attribution;
    entry->properties[u"URL"] = info.url;
    entry->properties[u"Icon_Color"] = info.iconColor;
    entry->creationBuildId = info.creationBuildId;
}

void AddonXMLPackageLoader::Load_info_xx_json_files(const UniversalPath& folder,
                                                    IAddonManager::LocalizedMap& localized) const {
    const Directory directory(folder);
    ForEachLanguage([&](const unistring& code) {
        IAddonManager::LocalizedAddonMetadata_t metadata;
        const unistring name = unistring(P::s_info_xx_filename) + code + P::s_info_json_ext;
        if (LoadInfoXXJson_Common(directory.MakeUniversalPath(name), metadata)) localized[code] = metadata;
    });
}

Error AddonXMLPackageLoader::CheckInformationFiles(const UniversalPath& folder) const {
    for (const UniversalPath& path : {InfoJson(folder), LocalizedInfoJson(folder)}) {
        if (!IsExistingFile(path)) continue;
        Json::Value root;
        const Error error = LoadJsonFile(path, root);
        // A limit of the process that the reading reached is told as itself: the file may be whole.
        if (DBFileError::IsLimit(error)) return error;
        if (error || !root.isObject()) return UnreadablePackageFile(path);
    }
    return {};
}

Error UnreadablePackageFile(const UniversalPath& member) {
    return ErrorString(Error::kXMLParseFailed, FormatLocalized(StringId::kAddonMemberUnreadable, {member.GetName()}));
}

}  // namespace Zelto
