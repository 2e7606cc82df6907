#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class Directory;
class DynamicTemplateXML_DirectorInterface;
class IXMLTemplateMetadata;
class Task;
class TFFileUser;
class UniversalPath;
struct XarSameFiles;

/// The writer of add-on and template packages, and the names and formats of their files. A package is a folder
/// with the template document of a file and its describing files; an add-on package is also packed as an archive
/// beside the folder. The creator holds, and owns none of, the director, a task and a metadata source.
class IXMLPackageCreator {
public:
    explicit IXMLPackageCreator(DynamicTemplateXML_DirectorInterface* director = nullptr,
                                IXMLTemplateMetadata* metadata = nullptr)
        : mDirector(director), mMetadata(metadata) {}
    virtual ~IXMLPackageCreator() = default;

    /// Writes the package of `kind` for `file` into a new folder in `path` (the user folder of the kind when `path`
    /// is unset), and for an add-on its archive beside it; `path` then names the package folder. kCommandUnknown for
    /// any other kind; kCommandUnavailable without the template director or when the file cannot be prepared. With a
    /// task, the package shows its progress, and a stopped task ends it with kUserCanceled, leaving a package that is
    /// not whole.
    Error CreatePackage(uint64_t kind, TFFileUser& file, UniversalPath& path, bool createPlaceholders,
                        bool uuidFlag) const;
    /// The task that hears of the package being written and can stop it; none at first. Not owned.
    void SetTask(Task* task) { mTask = task; }

    /// The kinds of package, as passed wherever a kind is asked for; any other value is refused.
    enum PackageKind : uint64_t { kDynamicTemplatePackage = 1, kAddonPackage = 2 };

    /// What the first bytes of a package's text file say it is.
    enum TextEncoding : uint16_t {
        kEncodingUnknown = 0,  ///< Also a missing file, a folder, a file shorter than 4 bytes and a read error.
        kEncodingUTF8 = 1,
        kEncodingUTF16LE = 2,
        kEncodingUTF16BE = 3,
        kEncodingUTF32LE = 4,
        kEncodingUTF32BE = 5,
        kEncodingDatabaseFile = 6,  ///< One of our database files.
    };
    static TextEncoding GetEncodingBasedOnBOM(const UniversalPath& path);

    /// The keys of the information files, compared without regard to case.
    static constexpr std::u16string_view kXMLPC_Property_GUID = u"GUID";
    static constexpr std::u16string_view kXMLPC_Property_Clients = u"Clients";
    static constexpr std::u16string_view kXMLPC_Property_Attribution = u"Attribution";
    static constexpr std::u16string_view kXMLPC_Property_URL = u"URL";
    static constexpr std::u16string_view kXMLPC_Property_Icon_Color = u"Icon_Color";
    static constexpr std::u16string_view kXMLPC_Property_Version = u"Version";
    static constexpr std::u16string_view kXMLPC_Property_Creation_BuildID = u"Creation_BuildID";
    static constexpr std::u16string_view kXMLPC_Property_Title = u"Title";
    static constexpr std::u16string_view kXMLPC_Property_Description = u"Description";
    static constexpr std::u16string_view kXMLPC_Property_Category = u"Category";
    static constexpr std::u16string_view kXMLPC_Property_Features = u"Features";
    static constexpr std::u16string_view kXMLPC_Property_Optimized = u"Optimized";

    /// The describing files of a package: info.json, info_<code>.json and the images.
    static constexpr std::u16string_view s_info_json_filename = u"info";
    static constexpr std::u16string_view s_info_json_ext = u".json";
    static constexpr std::u16string_view s_info_xx_filename = u"info_";
    static constexpr std::u16string_view s_icon_png_Filename = u"icon.png";
    static constexpr std::u16string_view s_icon2x_png_Filename = u"icon@2x.png";
    static constexpr std::u16string_view s_preview_png_Filename = u"preview.png";
    /// A blank of the package name becomes an underline in its folder name.
    static constexpr std::u16string_view s_SpaceStr = u" ";
    static constexpr std::u16string_view s_UnderlineStr = u"_";

    static constexpr std::u16string_view kDefaultClients = u"\"Plenum\"";
    static constexpr std::u16string_view kDefaultAttribution = u"Vantor";
    /// The maker's web address.
    static constexpr std::u16string_view kDefaultURL = u"https://www.tessaform.com";
    static constexpr std::u16string_view kDefaultIconColor = u"#7F7F7F";
    static constexpr std::u16string_view kDefaultVersion = u"1.0";
    /// The build of this version; the add-on manager passes over add-ons of a later build.
    static constexpr std::u16string_view kCreationBuildID = u"260030309";
    static constexpr std::u16string_view kDefaultDescription = u"*** DESCRIPTION MISSING *** - DNL";
    static constexpr std::u16string_view kDefaultOptimized = u"\"Desktop\", \"Tablet\", \"Mobile\"\n";

    /// The values of info.json, and their defaults when nothing else is known.
    struct InfoValues {
        unistring guid;
        unistring clients = unistring(kDefaultClients);  ///< Already a list of JSON strings.
        unistring attribution = unistring(kDefaultAttribution);
        unistring url = unistring(kDefaultURL);
        unistring iconColor = unistring(kDefaultIconColor);
        unistring version = unistring(kDefaultVersion);
        unistring creationBuildId = unistring(kCreationBuildID);
    };
    /// The values of one info_<code>.json; the features and optimized lists are already lists of JSON strings.
    struct LocalizedInfoValues {
        unistring title;
        unistring description = unistring(kDefaultDescription);
        unistring category;
        unistring features;
        unistring optimized = unistring(kDefaultOptimized);
    };
    /// The text of info.json and of an info_<code>.json. The single values are escaped as JSON string content, so
    /// that a quote, a backslash or a control character in one cannot break the file; the lists go in as they are.
    static unistring CreateInfoJSONContent(const InfoValues& values);
    static unistring CreateLocalizedInfoJSONContent(const LocalizedInfoValues& values);
    /// Writes a text file with its byte-order mark, UTF-8 or UTF-16 little-endian, unless the file exists, which is
    /// left as it is. An empty text leaves the mark alone in the file and answers kCommandInvalid.
    static Error CreateUTFFile(const UniversalPath& path, const unistring& text, bool utf8);
    /// Writes the archive of a package folder beside it, named after it with `extension` (".tfaddon" for add-ons).
    /// kAPIInvalidValue for a missing folder or an empty extension; an add-on folder that does not look like a package
    /// gives kPackageExtractionFailed, and its archive stays. A task's range becomes the bytes of the folder, and it
    /// hears of them as they are compressed; a stopped task ends the archive with kUserCanceled. Files that `same`
    /// knows to hold the same bytes are read once.
    static Error CompressFolderAsPackage(const UniversalPath& folder, const unistring& extension, Task* task = nullptr,
                                         const XarSameFiles* same = nullptr);

    /// The languages of a package's language files. The first is the package's main language; a walk over the table
    /// stops at the empty entry.
    static constexpr std::array<std::u16string_view, 12> kXMLPC_language_codes_for_filenames = {
        u"en", u"de", u"es", u"fr", u"it", u"ja", u"ko", u"nl", u"pt", u"sv", u"zh", u""};
    static constexpr std::u16string_view kXMLPC_languagefile_Extension = u".xml";
    /// The record data of one language: the wildcard stands for its code.
    static constexpr std::u16string_view kXMLPC_records_xml_Filename = u"records_xx.xml";
    static constexpr std::u16string_view kXMLPC_records_xml_langCodeWildcard = u"xx";
    /// The record data of an older package, in one language.
    static constexpr std::u16string_view kXMLPC_record_xml_Filename = u"record.xml";
    static constexpr std::u16string_view kXMLPC_template_xml_Filename = u"template.xml";

    /// Members that exist only to build packages carry one of these in their names.
    static constexpr std::u16string_view kContextOnlyMarker = u"_^CXT\u23ED_";
    static constexpr std::u16string_view kXMLOmittedMarker = u"_^XML\u23ED_";

    /// Whether a catalog writer of the template director leaves the member of that name out of a document written
    /// in the processing mode: the add-on metadata table, the add-on directive layouts and both markers in templates
    /// and add-on packages, the second marker in a save as XML, nothing otherwise. Case is ignored.
    static bool SkipSerializationBasedOnName(const unistring& name, uint32_t processingMode);

protected:
    DynamicTemplateXML_DirectorInterface* mDirector;
    Task* mTask = nullptr;
    IXMLTemplateMetadata* mMetadata;
};

/// The user's own folders of dynamic templates and of add-ons, below the user data folder in "Tessaform/Extensions";
/// they are made when missing, and a folder that cannot be made is not reported.
Directory XMLPackage_GetDynamicTemplateUserOverrideLocation();
Directory XMLPackage_GetAddonUserOverrideLocation();

}  // namespace Zelto
