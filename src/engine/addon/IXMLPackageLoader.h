#pragma once

#include <memory>

#include "basekit/core/Error.h"
#include "basekit/geometry/CoordSize.h"
#include "basekit/text/unistring.h"
#include "engine/addon/IAddonManager.h"

namespace Json {
class Value;
}

namespace Zelto {

class Image2D;
class UniversalPath;

/// Reads package folders and archives back: unpacks archives into the user folders and reads the information files,
/// the icon and small text files of a package. A package is outside input: its archive is unpacked by
/// `PluginHelper::ExtractXarFile`, and its files are read within bounds.
class IXMLPackageLoader {
public:
    virtual ~IXMLPackageLoader() = default;

    /// The common values of info.json.
    struct XMLPL_Info_JSON_COMMON_t {
        unistring guid;
        unistring clients;
        unistring attribution;
        unistring url;
        unistring iconColor;
        unistring creationBuildId;
    };

    /// Unpacks a package archive into `destination` or, when that path is not valid, into the user folder of the
    /// kind (1 dynamic templates, 2 add-ons; any other kind is kCommandUnknown). An earlier unpacking of the same
    /// package is removed first. Any failure of the unpacking is kPackageExtractionFailed.
    static Error UncompressPackageAsFolder(uint64_t kind, const UniversalPath& packagePath, UniversalPath destination);
    /// Unpacks an add-on archive into the add-on user folder. kAPIInvalidValue for a missing archive;
    /// kPackageExtractionFailed when an add-on archive's folder does not look like a package.
    static Error DecompressFolderPackage(const UniversalPath& packagePath);
    /// The folder's "icon.png"; null when it cannot be loaded. `size` is its size, or 0 by 0.
    static std::unique_ptr<Image2D> LoadIconFile(const UniversalPath& folder, CoordSize& size);
    /// The text of a file of 1 to 10,241,023 bytes, after its byte-order mark; empty for any other and for UTF-32.
    static unistring GetUnicodeFileAsString(const UniversalPath& path);

    /// Parses a UTF-8 or UTF-16 file (after its mark) as JSON. kFileMissing for a missing file, the error of a read
    /// that failed, as for too many open files, and kXMLParseFailed for a UTF-32 or database file and what does not
    /// parse.
    Error LoadJsonFile(const UniversalPath& path, Json::Value& value) const;
    /// These leave their output alone when the file cannot be read.
    bool LoadInfoJson_Common(const UniversalPath& path, XMLPL_Info_JSON_COMMON_t& info) const;
    bool LoadInfoXXJson_Common(const UniversalPath& path, IAddonManager::LocalizedAddonMetadata_t& metadata) const;
    /// A string member's text; for an array, each string element followed by "; "; empty for anything else.
    static unistring GetJSONValueAsUnistring(std::string_view key, const Json::Value& root);
};

/// The add-on side of the reader: the package validity test and the entries of the add-on manager.
class AddonXMLPackageLoader : public IXMLPackageLoader {
public:
    /// Whether the folder holds what an add-on package needs: a template document that is not UTF-16 big-endian,
    /// UTF-32 or a database file (or none), en.xml, info.json and info_en.json with a UTF-8 or UTF-16 mark, and
    /// icon.png.
    virtual bool PackageLooksValid(const UniversalPath& folder) const;
    /// The entry of a package folder that looks valid, with its languages in `localized`; null for any other. An
    /// entry whose information file cannot be read has an empty identifier.
    std::unique_ptr<IAddonManager::AvailableAddonEntry_t> CreateEntryFrom(const UniversalPath& folder,
                                                                          IAddonManager::LocalizedMap& localized);
    void Load_info_json(const UniversalPath& folder, IAddonManager::AvailableAddonEntry_t* entry) const;
    void Load_info_xx_json_files(const UniversalPath& folder, IAddonManager::LocalizedMap& localized) const;
    /// As UnreadablePackageFile when info.json or the main language's information file is there but does not read as
    /// a JSON object, as one that is empty or cut short: the package would install without its identifier, or under
    /// an empty name that nothing could uninstall it by.
    Error CheckInformationFiles(const UniversalPath& folder) const;
};

/// kXMLParseFailed, with a text that names the package's file that is there but does not read.
Error UnreadablePackageFile(const UniversalPath& member);

}  // namespace Zelto
