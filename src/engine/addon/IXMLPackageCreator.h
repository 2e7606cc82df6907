#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "basekit/text/unistring.h"

namespace Zelto {

class Directory;
class UniversalPath;

/// The files of an add-on or template package.
// TODO(addon): the package writer itself; these are the names that the readers of transfer documents already need.
class IXMLPackageCreator {
public:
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
};

/// The user's own folders of dynamic templates and of add-ons, below the user data folder in "Tessaform/Extensions";
/// they are made when missing, and a folder that cannot be made is not reported.
Directory XMLPackage_GetDynamicTemplateUserOverrideLocation();
Directory XMLPackage_GetAddonUserOverrideLocation();

}  // namespace Zelto
