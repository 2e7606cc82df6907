#pragma once

#include <atomic>

#include "engine/foundation/xml/TF_XML_SAX_Handler.h"
#include "engine/foundation/xml/libxml/Libxml.h"

namespace Zelto {

/// Passes the SAX2 callbacks of one whole-document parse on to a `TF_XML_SAX_Handler`.
class TF_XML_Libxml_SAX_Handler {
public:
    /// Null is a handler that ignores everything.
    void setTFSaxHandler(TF_XML_SAX_Handler* handler) { mHandler = handler; }

    /// Makes the context call this bridge, and build no document, in its next parse.
    void Attach(xmlParserCtxt& context);
    /// Whether that parse found something to read and reported no error.
    bool Succeeded() const { return mStarted && !mFailed; }

    /// Diagnostics, in milliseconds: the time of all start tags, and that of the handler for those in the short form.
    static inline std::atomic<int64_t> num = 0;
    static inline std::atomic<int64_t> duration = 0;

private:
    static TF_XML_Libxml_SAX_Handler& Bridge(void* userData);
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

    TF_XML_SAX_Handler* mHandler = nullptr;
    xmlParserCtxt* mContext = nullptr;
    bool mStarted = false;
    bool mFailed = false;
};

}  // namespace Zelto
