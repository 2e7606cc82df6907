#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/foundation/xml/TF_XML_SAX_Handler.h"
#include "engine/foundation/xml/libxml/Libxml.h"

namespace Zelto {

/// What a parse that a bridge passes on reports as a pull reader would, beyond the plain callbacks.
struct LibxmlPullForm {
    /// The document is told of as the nodes of a pull reader tell of it: an element by its qualified name, with its
    /// namespace declarations first among its attributes, its end naming no namespace; no instructions; an error that
    /// leaves the document well-formed (an undeclared prefix) told of while the parse goes on, and no end of a document
    /// that is not well-formed. An element deeper than libxml2 allows by its own limits ends the parse as an error, as
    /// a pushed parse does not bound the depth itself.
    bool asNodes = false;
    /// A run of text longer than libxml2 allows in a node ends the parse as an error, as it would for a reader of
    /// nodes within libxml2's limits.
    bool boundTexts = false;
};

/// Passes the SAX2 callbacks of one parse on to a `TF_XML_SAX_Handler`.
class TF_XML_Libxml_SAX_Handler {
public:
    /// Null is a handler that ignores everything.
    void setTFSaxHandler(TF_XML_SAX_Handler* handler) { mHandler = handler; }

    using PullForm = LibxmlPullForm;

    /// Makes the context call this bridge, and build no document, in its next parse.
    void Attach(xmlParserCtxt& context, PullForm form = {});
    /// Whether that parse found something to read and reported no error.
    bool Succeeded() const { return mStarted && !mFailed; }
    bool Failed() const { return mFailed; }

    /// Diagnostics, in milliseconds: the time of all start tags, and that of the handler for those in the short form.
    /// Kept while the debug stream prints the warnings that tell them at the end of a document.
    static inline std::atomic<int64_t> num = 0;
    static inline std::atomic<int64_t> duration = 0;

    /// An attribute as the handler hears of it, both texts zero-terminated UTF-8.
    struct Attribute {
        std::string name;
        std::string value;
    };

private:
    static TF_XML_Libxml_SAX_Handler& Bridge(void* userData);
    /// Tells the handler why the parse ends, and lets it hear nothing more.
    void Stop(std::string_view message);
    static TF_XML_SAX_Handler& Handler(void* userData);

    static void OnStartDocument(void* userData);
    static void OnEndDocument(void* userData);
    static void OnStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                               const xmlChar** attributes);
    static void OnEndElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri);
    static void OnWarning(void* userData, const char* format, ...);
    static void OnError(void* userData, const char* format, ...);
    static void OnFatalError(void* userData, const char* format, ...);
    static void OnStructuredError(void* userData, xmlError* error);

    TF_XML_SAX_Handler* mHandler = nullptr;
    xmlParserCtxt* mContext = nullptr;
    bool mStarted = false;
    bool mFailed = false;
    PullForm mForm;
    /// The length of the text since the last tag, under `boundTexts`.
    size_t mTextRun = 0;
    /// Whether the start tags are timed for the diagnostics.
    bool mTimed = false;
    /// Room for the copies of an element's attributes and for its qualified name, kept from one element to the next.
    std::vector<Attribute> mAttributes;
    std::string mName;
};

}  // namespace Zelto
