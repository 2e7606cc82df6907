#pragma once

#include <string>

namespace Zelto::Test {

/// The bytes of a PDF document of one page, whose content stream holds the word as it stands.
std::string OnePagePDF(const std::string& word);

}  // namespace Zelto::Test
