#include "engine/foundation/xml/libxml/Libxml.h"

#include <libxml/dict.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdio>

#include "basekit/process/Debug.h"
#include "basekit/thread/Task.h"

namespace Zelto {

void WriteLibxmlMessageToDebug(void*, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string message = FormatLibxmlMessage(format, arguments);
    va_end(arguments);
    if (message.find_first_not_of(" \n") != std::string::npos)
        Debug::Print(Debug::kDiagnostics) << "libxml2: " << message;
}

std::string FormatLibxmlMessage(const char* format, va_list arguments) {
    va_list measuring;
    va_copy(measuring, arguments);
    std::string message(std::max(std::vsnprintf(nullptr, 0, format, measuring), 0), '\0');
    va_end(measuring);
    std::vsnprintf(message.data(), message.size() + 1, format, arguments);
    return message;
}

bool IsTooDeep(size_t openElements) { return openElements > xmlParserMaxDepth; }

void KeepLimitsFromHere(xmlParserCtxt& context) {
    context.options &= ~XML_PARSE_HUGE;
    if (context.dict) (void)xmlDictSetLimit(context.dict, XML_MAX_DICTIONARY_LIMIT);
}

bool TaskCheck::Stopped() {
    if (!mStopped && mTask && mCallbacks++ % kCallbacksBetweenQuestions == 0) mStopped = !mTask->Continue();
    return mStopped;
}

// xmlStopParser would free the input, which the code that called may still read.
void HaltAsStopped(xmlParserCtxt& context) {
    context.errNo = XML_ERR_USER_STOP;
    context.wellFormed = 0;
    context.instate = XML_PARSER_EOF;
    context.disableSAX = 1;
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
