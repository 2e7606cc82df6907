// Stylesheets, as an import or an export with --xslt applies them: the input is the stylesheet, and after a line
// "--document--" the document that it transforms (a small one where there is none). Beside not failing, a transform
// leaves libxml2's handler of the thread's messages and libxslt's hook for messages as the application set them.

#include <libxml/globals.h>
#include <libxslt/xsltutils.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "engine/foundation/xml/TF_XSL.h"

namespace {

constexpr std::string_view kDocumentLine = "\n--document--\n";
constexpr std::string_view kSmallDocument = "<a b='1'><c>x</c><c>y</c></a>";

/// The application's own handlers, which hear what libxslt tells nobody else.
void Ignore(void*, const char*, ...) {}
int sApplications = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    xsltSetGenericErrorFunc(&sApplications, Ignore);
    xmlSetGenericErrorFunc(&sApplications, Ignore);
    const std::vector<std::string_view> parts = Fuzz::Input(data, size).Parts(kDocumentLine, 2);
    const UniversalPath stylesheet = Fuzz::WriteInput("input.xsl", parts[0]);
    const UniversalPath document = Fuzz::WriteInput("input.xml", parts.size() > 1 ? parts[1] : kSmallDocument);
    TF_XSL xsl;
    (void)xsl.transform(document.GetCommandLineFormat(), stylesheet.GetCommandLineFormat(),
                        unistring((Fuzz::Folder() / "output").string()));
    const bool handlersInPlace = xsltGenericError == Ignore && xsltGenericErrorContext == &sApplications &&
                                 xmlGenericError == Ignore && xmlGenericErrorContext == &sApplications;
    if (!handlersInPlace) std::abort();
    return 0;
}
