#pragma once

#include <array>
#include <string_view>

namespace Zelto {

/// The files of an add-on or template package.
// TODO(addon): the package writer itself; these are the names that the readers of transfer documents already need.
class IXMLPackageCreator {
public:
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
};

}  // namespace Zelto
