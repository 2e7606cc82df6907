#include "support/basekit/SamplePDF.h"

namespace Zelto::Test {

std::string OnePagePDF(const std::string& word) {
    return "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
           "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1/MediaBox[0 0 99 99]>> endobj\n"
           "3 0 obj <</Type/Page/Parent 2 0 R/Contents 4 0 R>> endobj\n4 0 obj <</Length " +
           std::to_string(word.size()) + ">> stream\n" + word +
           "\nendstream endobj\ntrailer <</Root 1 0 R/Size 5>>\n%%EOF\n";
}

}  // namespace Zelto::Test
