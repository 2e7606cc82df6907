#include "engine/foundation/xml/libxml/Libxml.h"

#include <algorithm>
#include <cstdio>

namespace Zelto {

std::string FormatLibxmlMessage(const char* format, va_list arguments) {
    va_list measuring;
    va_copy(measuring, arguments);
    std::string message(std::max(std::vsnprintf(nullptr, 0, format, measuring), 0), '\0');
    va_end(measuring);
    std::vsnprintf(message.data(), message.size() + 1, format, arguments);
    return message;
}

TF_XML_ParseError MakeCallbackError(std::string_view message) {
    return {.nativeCode = TF_XML_ParseError::kFromCallback,
            .text = unistring::FromUTF8(message),
            .error = Error::kXMLLibraryError};
}

TF_XML_ParseError MakeLocatedCallbackError(std::string_view message) {
    TF_XML_ParseError problem = MakeCallbackError(message);
    if (const xmlError* last = xmlGetLastError()) {
        problem.line = last->line;
        problem.column = last->int2;
    }
    return problem;
}

}  // namespace Zelto
