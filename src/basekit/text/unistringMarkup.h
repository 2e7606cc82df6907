#pragma once

// What a writer of XML asks of a text beside the conversions of unistring, which are defined with it.

#include <string_view>

namespace Zelto::XMLMarkup {

/// Whether the text is one CDATA section that a parser reads back as it stands, as unistring::WrapWithCDATAIfSafe
/// makes it: unistring::ConvertToXMLEntities passes such a text unchanged.
bool IsCDATASection(std::u16string_view text);

}  // namespace Zelto::XMLMarkup
