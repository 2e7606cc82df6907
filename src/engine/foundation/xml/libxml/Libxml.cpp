#include "engine/foundation/xml/libxml/Libxml.h"

#include <libxml/catalog.h>
#include <libxml/dict.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "basekit/process/Debug.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "datacore/resource/DBResource.h"
#include "strings/common.h"

namespace Zelto {

void StartLibxml() {
    static std::once_flag sStarted;
    std::call_once(sStarted, [] {
        xmlInitParser();
        // The catalogs are made on the first lookup of an entity through them, and their lock with them.
        xmlInitializeCatalog();
    });
}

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

void QuietLibxml::Hear(void*, xmlError* error) {
    if (!error) return;
    if (sProblem && error->level >= XML_ERR_ERROR && !sProblem->IsSet()) return sProblem->Note(*error);
    if (error->message) WriteLibxmlMessageToDebug(nullptr, "%s", error->message);
}

void HearErrorsOf(xmlParserCtxt& context) {
    if (context.sax && context.sax->initialized == XML_SAX2_MAGIC && !context.sax->serror)
        context.sax->serror = QuietLibxml::Hear;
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
    // The parser's words hold the document's names, of any length.
    problem.text = Unicode::QuotedInPart(problem.text);
    if (const xmlError* last = xmlGetLastError()) {
        problem.line = last->line;
        problem.column = last->int2;
    }
    return problem;
}

namespace {

/// How many characters on each side of a problem's place its description shows.
constexpr size_t kCharactersAround = 40;

bool IsContinuationByte(xmlChar byte) { return (byte & 0xC0) == 0x80; }

/// The characters of the input on both sides of where the parser stands, on one line.
std::string TextAround(const xmlParserInput& input) {
    if (!input.base || !input.cur || !input.end || input.cur < input.base || input.cur > input.end) return {};
    const xmlChar* from = input.cur;
    for (size_t characters = 0; from > input.base && characters < kCharactersAround; ++characters) {
        do --from;
        while (from > input.base && IsContinuationByte(*from));
    }
    const xmlChar* to = input.cur;
    for (size_t characters = 0; to < input.end && characters < kCharactersAround; ++characters) {
        do ++to;
        while (to < input.end && IsContinuationByte(*to));
    }
    std::string text(AsChars(from), static_cast<size_t>(to - from));
    std::ranges::replace_if(
        text, [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return text;
}

}  // namespace

void LibxmlProblem::Note(const xmlError& error) {
    if (IsSet() || error.level < XML_ERR_ERROR || !error.message) return;
    message = error.message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    if (message.empty()) message = "?";
    line = error.line;
    column = error.int2;
    // The parser's own errors carry the parser, which still stands where it found the fault.
    const bool fromParser = error.domain == XML_FROM_PARSER || error.domain == XML_FROM_NAMESPACE;
    if (const auto* context = static_cast<const xmlParserCtxt*>(error.ctxt); fromParser && context && context->input) {
        around = TextAround(*context->input);
    }
}

unistring LibxmlProblem::Describe() const {
    // The parser's words and the characters around quote the document, whose controls are shown as escapes; the
    // words hold its names, of any length, and are quoted in part.
    return FormatLocalized(
        StringId::kXMLParseProblem,
        {unistring::ShowingControls(Unicode::QuotedInPart(unistring::FromUTF8(message))), unistring::NumToString(line),
         unistring::NumToString(column), unistring::ShowingControls(unistring::FromUTF8(around))});
}

TF_XML_ParseError LibxmlProblem::AsParseError(int32_t nativeCode) const {
    return {
        .nativeCode = nativeCode, .line = line, .column = column, .text = Describe(), .error = Error::kXMLParseFailed};
}

}  // namespace Zelto
