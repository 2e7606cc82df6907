#pragma once

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <string_view>

#include "engine/foundation/xml/TF_XML_ParseError.h"

namespace Zelto {

class Task;

// What the classes that sit on libxml2 share.

template <auto Free>
struct LibxmlDeleter {
    template <typename T>
    void operator()(T* object) const {
        Free(object);
    }
};
template <typename T, auto Free>
using LibxmlPtr = std::unique_ptr<T, LibxmlDeleter<Free>>;

using LibxmlDocument = LibxmlPtr<xmlDoc, xmlFreeDoc>;
using LibxmlContext = LibxmlPtr<xmlParserCtxt, xmlFreeParserCtxt>;
using LibxmlReader = LibxmlPtr<xmlTextReader, xmlFreeTextReader>;
using LibxmlInputBuffer = LibxmlPtr<xmlParserInputBuffer, xmlFreeParserInputBuffer>;

/// Frees a context whose handlers build no document. libxml2 makes one of its own all the same, to keep the entities
/// that a document type declares, and freeing the context does not free that.
inline void FreeContextAndItsDocument(xmlParserCtxt* context) {
    if (context->myDoc) xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
    xmlFreeParserCtxt(context);
}
/// A context of handlers that build no document.
using LibxmlEventContext = LibxmlPtr<xmlParserCtxt, FreeContextAndItsDocument>;

inline const char* AsChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }
/// Empty for null.
inline std::string_view AsView(const xmlChar* text) { return text ? AsChars(text) : ""; }

/// Has libxml2 make its global state, its catalogs' among it, once for the process, before a thread's first use of it:
/// libxml2 makes it on a first use too, which two threads may not do at once. Any thread, any number of times.
void StartLibxml();

std::string FormatLibxmlMessage(const char* format, va_list arguments);
/// libxml2 prints what no callback takes on standard error, some of it in pieces. What a parser has to tell its caller
/// reaches it through the parser's own callbacks, so the rest of what the library's parses say goes to the debug stream
/// through this handler (ExternalEntityBlock).
void WriteLibxmlMessageToDebug(void* context, const char* format, ...);

/// The parse options of a reader that takes texts of any length that its input holds, where libxml2 would stop at ten
/// million characters. libxml2 then bounds neither the depth of elements, which such a reader bounds itself
/// (`IsTooDeep`), nor the expansion of entities: such a reader declares no entity, leaves a document with a DTD to a
/// parse within libxml2's limits, and keeps those limits for what it still reads (`KeepLimitsFromHere`).
inline int WithLongTexts(int options) { return options | XML_PARSE_HUGE; }
/// Whether an element that starts below so many open ones lies deeper than libxml2 allows by its own limits.
bool IsTooDeep(size_t openElements);
/// The rest of the parse keeps libxml2's own limits, as a parse without long texts does from its start.
void KeepLimitsFromHere(xmlParserCtxt& context);

/// The record of a message that came through a callback, without a place or at that of libxml2's last error.
TF_XML_ParseError MakeCallbackError(std::string_view message);
TF_XML_ParseError MakeLocatedCallbackError(std::string_view message);

/// Asks a parse's task whether it goes on, at the first of the parse's callbacks and then every so many, so that a
/// stop is heard within a little of the document; never without a task.
class TaskCheck {
public:
    explicit TaskCheck(Task* task) : mTask(task) {}

    /// Counts a callback. True once the task has said stop.
    bool Stopped();
    bool HasStopped() const { return mStopped; }
    bool HasTask() const { return mTask != nullptr; }

private:
    static constexpr unsigned kCallbacksBetweenQuestions = 1024;

    Task* mTask;
    unsigned mCallbacks = 0;
    bool mStopped = false;
};

/// Ends a parse from one of its callbacks, unheard from then on, as a parse that was told to stop. The input stays
/// in place under the code that called.
void HaltAsStopped(xmlParserCtxt& context);

/// The first error that libxml2 reported while a parse read a document: its words, its place and the characters of the
/// input around that place, since a document of ours may be one long line.
struct LibxmlProblem {
    std::string message;
    int line = 0;
    int column = 0;
    std::string around;

    bool IsSet() const { return !message.empty(); }
    /// Keeps the error unless one is kept already, or it is only a warning.
    void Note(const xmlError& error);
    /// The problem as the parse's record of it, with error 718 and the text of `Describe`.
    TF_XML_ParseError AsParseError(int32_t nativeCode) const;
    /// "REASON at line L, column C, near "TEXT"", for the user.
    unistring Describe() const;
};

/// Gathers what the library's parses on this thread report, for as long as it lives: the first error goes to the
/// problem given, or to that of the QuietLibxml that this one lives within, and the rest to the debug stream. A parse
/// reports here through its context's own handler (`HearErrorsOf`), so that the thread's handlers of libxml2's
/// messages, which are the application's, hear nothing of the library's parses and stay as the application set them.
class QuietLibxml {
public:
    explicit QuietLibxml(LibxmlProblem* problem = nullptr) : mOuter(sProblem) { sProblem = problem ? problem : mOuter; }
    QuietLibxml(const QuietLibxml&) = delete;
    QuietLibxml& operator=(const QuietLibxml&) = delete;
    ~QuietLibxml() { sProblem = mOuter; }

    /// A structured handler of libxml2's errors for a context or reader of the library's.
    static void Hear(void* context, xmlError* error);

private:
    static inline thread_local LibxmlProblem* sProblem = nullptr;
    LibxmlProblem* const mOuter;
};

/// Gives a context of the library's `QuietLibxml::Hear` as its handler of errors, unless it has a structured handler
/// of its own. libxml2 tells a context's errors to the thread's handlers only where the context has none; a table of
/// the first kind of handlers (not `XML_SAX2_MAGIC`) has no place for one, and sets one itself.
void HearErrorsOf(xmlParserCtxt& context);

}  // namespace Zelto
