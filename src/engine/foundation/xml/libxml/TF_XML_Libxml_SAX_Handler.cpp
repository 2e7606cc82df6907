#include "engine/foundation/xml/libxml/TF_XML_Libxml_SAX_Handler.h"

#include <libxml/parserInternals.h>

#include <algorithm>
#include <boost/algorithm/string/replace.hpp>
#include <chrono>
#include <vector>

#include "basekit/process/Debug.h"
#include "engine/foundation/xml/libxml/EntityBudget.h"
#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"

namespace Zelto {

namespace {

/// The handler that the bridge calls is the application's code, which libxml2 is the application's for.
using ApplicationTurn = ExternalEntityBlock::ApplicationTurn;

constexpr std::string_view kTooDeepMessage = "Elements are nested too deeply";
constexpr std::string_view kTooLongMessage = "A text is longer than a document of this kind may hold";

/// Adds the milliseconds of its life to a counter, when it is given one.
class Stopwatch {
public:
    explicit Stopwatch(std::atomic<int64_t>* total) : mTotal(total) {
        if (mTotal) mStart = Clock::now();
    }
    ~Stopwatch() {
        if (mTotal) *mTotal += std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mStart).count();
    }

private:
    using Clock = std::chrono::steady_clock;

    std::atomic<int64_t>* const mTotal;
    Clock::time_point mStart;
};

/// The qualified name as a zero-terminated text: the local name itself when there is no prefix, else made in `room`.
const char* QualifiedName(const xmlChar* prefix, const xmlChar* localName, std::string& room) {
    if (!prefix) return AsChars(localName);
    room.assign(AsView(prefix)) += ':';
    return room.append(AsView(localName)).c_str();
}

/// Gives the texts of the next attribute of `attributes`, the first `used` of which are taken, reusing the room of
/// one that an earlier element had.
TF_XML_Libxml_SAX_Handler::Attribute& NextAttribute(std::vector<TF_XML_Libxml_SAX_Handler::Attribute>& attributes,
                                                    size_t& used) {
    if (used == attributes.size()) attributes.emplace_back();
    return attributes[used++];
}

/// The namespace declarations, as the attributes that they are written as.
void CopyNamespaces(const xmlChar** fields, int count, std::vector<TF_XML_Libxml_SAX_Handler::Attribute>& attributes,
                    size_t& used) {
    enum { kPrefix, kURI, kFieldsPerNamespace };
    for (; count > 0; --count, fields += kFieldsPerNamespace) {
        TF_XML_Libxml_SAX_Handler::Attribute& copy = NextAttribute(attributes, used);
        copy.name = "xmlns";
        if (fields[kPrefix]) copy.name.append(":").append(AsView(fields[kPrefix]));
        copy.value.assign(AsView(fields[kURI]));
    }
}

void CopyAttributes(const xmlChar** fields, int count, std::vector<TF_XML_Libxml_SAX_Handler::Attribute>& attributes,
                    size_t& used) {
    enum { kLocalName, kPrefix, kURI, kValue, kValueEnd, kFieldsPerAttribute };
    for (; count > 0; --count, fields += kFieldsPerAttribute) {
        TF_XML_Libxml_SAX_Handler::Attribute& copy = NextAttribute(attributes, used);
        copy.value.assign(AsChars(fields[kValue]), AsChars(fields[kValueEnd]));
        // While it does not substitute entities, libxml2 hands an ampersand over as a reference.
        if (copy.value.find('&') != std::string::npos) boost::replace_all(copy.value, "&#38;", "&");
        if (fields[kPrefix]) {
            copy.name.assign(AsView(fields[kPrefix])) += ':';
            copy.name.append(AsView(fields[kLocalName]));
        } else {
            copy.name.assign(AsView(fields[kLocalName]));
        }
    }
}

}  // namespace

TF_XML_Libxml_SAX_Handler& TF_XML_Libxml_SAX_Handler::Bridge(void* userData) {
    return *static_cast<TF_XML_Libxml_SAX_Handler*>(userData);
}

// After an error the handler hears nothing more.
TF_XML_SAX_Handler& TF_XML_Libxml_SAX_Handler::Handler(void* userData) {
    static TF_XML_SAX_Handler sNobody;
    const TF_XML_Libxml_SAX_Handler& bridge = Bridge(userData);
    return bridge.mHandler && !bridge.mFailed ? *bridge.mHandler : sNobody;
}

void TF_XML_Libxml_SAX_Handler::Attach(xmlParserCtxt& context, PullForm form) {
    mContext = &context;
    mStarted = mFailed = false;
    mForm = form;
    mTimed = Debug::IsPrintable(Debug::kWarnings);
    context.userData = this;

    xmlSAXHandler& table = *context.sax = {};
    table.initialized = XML_SAX2_MAGIC;
    table.startDocument = OnStartDocument;
    table.endDocument = OnEndDocument;
    table.startElementNs = OnStartElement;
    table.endElementNs = OnEndElement;
    table.warning = OnWarning;
    table.error = OnError;
    table.fatalError = OnFatalError;
    // libxml2 tells its errors to the thread's handlers, which are the application's, before these two.
    table.serror = OnStructuredError;
    table.characters = [](void* userData, const xmlChar* text, int length) {
        const ApplicationTurn turn;
        TF_XML_Libxml_SAX_Handler& bridge = Bridge(userData);
        if (bridge.mForm.boundTexts &&
            (bridge.mTextRun += static_cast<size_t>(std::max(length, 0))) > XML_MAX_TEXT_LENGTH)
            return bridge.Stop(kTooLongMessage);
        Handler(userData).characters(AsChars(text), length);
    };
    table.ignorableWhitespace = [](void* userData, const xmlChar* text, int length) {
        const ApplicationTurn turn;
        Handler(userData).ignorableWhitespace(AsChars(text), length);
    };
    if (!form.asNodes) {
        table.processingInstruction = [](void* userData, const xmlChar* target, const xmlChar* data) {
            const ApplicationTurn turn;
            Handler(userData).processingInstruction(AsChars(target), AsChars(data));
        };
    }
    // libxml2 asks for an entity by its name where the document uses one besides those of XML itself, and where its
    // document type declares one: none is read.
    table.getEntity = [](void* userData, const xmlChar* name) -> xmlEntity* {
        TF_XML_Libxml_SAX_Handler& bridge = Bridge(userData);
        if (bridge.mContext->inSubset == 0) bridge.Stop(EntityBudget::UsesEntityMessage(AsView(name)));
        return nullptr;
    };
    table.resolveEntity = [](void* userData, const xmlChar* publicId, const xmlChar* systemId) -> xmlParserInput* {
        const ApplicationTurn turn;
        Handler(userData).resolveEntity(AsChars(publicId), AsChars(systemId));
        return nullptr;
    };
}

void TF_XML_Libxml_SAX_Handler::Stop(std::string_view message) {
    if (mFailed) return;
    const ApplicationTurn turn;
    Handler(this).error(MakeCallbackError(message));
    mFailed = true;
    mContext->disableSAX = 1;
}

void TF_XML_Libxml_SAX_Handler::OnStartDocument(void* userData) {
    const ApplicationTurn turn;
    num = 0;
    duration = 0;
    TF_XML_Libxml_SAX_Handler& bridge = Bridge(userData);
    bridge.mStarted = true;
    bridge.mTimed = Debug::IsPrintable(Debug::kWarnings);
    Handler(userData).startDocument();
}

void TF_XML_Libxml_SAX_Handler::OnEndDocument(void* userData) {
    const ApplicationTurn turn;
    const TF_XML_Libxml_SAX_Handler& bridge = Bridge(userData);
    if (bridge.mForm.asNodes && !bridge.mContext->wellFormed) return;
    Debug::Print(Debug::kWarnings) << "start element cost " << num.load();
    Debug::Print(Debug::kWarnings) << "special block cost " << duration.load();
    Handler(userData).endDocument();
}

void TF_XML_Libxml_SAX_Handler::OnStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix,
                                               const xmlChar*, int namespaceCount, const xmlChar** namespaces,
                                               int attributeCount, int, const xmlChar** attributes) {
    const ApplicationTurn turn;
    TF_XML_Libxml_SAX_Handler& bridge = Bridge(userData);
    // The times are only ever read at the end of the document, where they are printed.
    const Stopwatch whole(bridge.mTimed ? &num : nullptr);
    bridge.mTextRun = 0;
    if (bridge.mForm.asNodes && IsTooDeep(static_cast<size_t>(std::max(bridge.mContext->nameNr, 0)))) {
        return bridge.Stop(kTooDeepMessage);
    }
    TF_XML_SAX_Handler& handler = Handler(userData);
    if (!handler.needProcessStartElement()) return;
    if (!handler.needProcessStartElementExt()) {
        const Stopwatch shortForm(bridge.mTimed ? &duration : nullptr);
        const char* name = bridge.mForm.asNodes ? QualifiedName(prefix, localName, bridge.mName) : AsChars(localName);
        handler.processStartElementCount(name);
        return;
    }

    if (bridge.mTimed) Debug::Print(Debug::kWarnings) << "should not show this";
    // Copied first: the values lie in the input, which is gone once the handler stops the parse. The copies are the
    // bridge's own, and stay as they are, until the handler has heard of the whole tag; they keep their room for the
    // next element.
    std::vector<Attribute> copies = std::move(bridge.mAttributes);
    size_t used = 0;
    if (bridge.mForm.asNodes) CopyNamespaces(namespaces, namespaceCount, copies, used);
    CopyAttributes(attributes, attributeCount, copies, used);
    std::string name = std::move(bridge.mName);
    const char* qualified = QualifiedName(prefix, localName, name);
    handler.processStartElement(bridge.mForm.asNodes ? qualified : AsChars(localName), qualified);
    for (size_t i = 0; i < used; ++i) handler.processStartElementSub(copies[i].name.c_str(), copies[i].value.c_str());
    handler.processStartElementSub(nullptr, nullptr);
    bridge.mAttributes = std::move(copies);
    bridge.mName = std::move(name);
}

void TF_XML_Libxml_SAX_Handler::OnEndElement(void* userData, const xmlChar* localName, const xmlChar* prefix,
                                             const xmlChar* uri) {
    const ApplicationTurn turn;
    TF_XML_Libxml_SAX_Handler& bridge = Bridge(userData);
    bridge.mTextRun = 0;
    const char* space = bridge.mForm.asNodes ? nullptr : AsChars(uri);
    std::string name = std::move(bridge.mName);
    Handler(userData).endElement(space, AsChars(localName), QualifiedName(prefix, localName, name));
    bridge.mName = std::move(name);
}

void TF_XML_Libxml_SAX_Handler::OnWarning(void* userData, const char* format, ...) {
    const ApplicationTurn turn;
    va_list arguments;
    va_start(arguments, format);
    const std::string message = FormatLibxmlMessage(format, arguments);
    va_end(arguments);
    Handler(userData).warning(MakeCallbackError(message));
}

void TF_XML_Libxml_SAX_Handler::OnError(void* userData, const char* format, ...) {
    const ApplicationTurn turn;
    TF_XML_Libxml_SAX_Handler& bridge = Bridge(userData);
    if (bridge.mFailed) return;
    va_list arguments;
    va_start(arguments, format);
    const std::string message = FormatLibxmlMessage(format, arguments);
    va_end(arguments);

    Handler(userData).error(MakeLocatedCallbackError(message));
    // libxml2 itself stops at an error that leaves the document malformed.
    if (bridge.mForm.asNodes) return;
    // xmlStopParser would free the input under the code that is reporting the error, so the parser runs on, unheard.
    bridge.mFailed = true;
    bridge.mContext->disableSAX = 1;
}

void TF_XML_Libxml_SAX_Handler::OnStructuredError(void* userData, xmlError* error) {
    if (!error) return;
    // The handler hears nothing of the document's validity, which the parse's answer tells.
    if (error->domain == XML_FROM_VALID) return QuietLibxml::Hear(nullptr, error);
    const char* message = error->message ? error->message : "";
    if (error->level == XML_ERR_WARNING) return OnWarning(userData, "%s", message);
    OnError(userData, "%s", message);
}

void TF_XML_Libxml_SAX_Handler::OnFatalError(void* userData, const char* format, ...) {
    const ApplicationTurn turn;
    Handler(userData).error(unistring::FromUTF8(format));
}

}  // namespace Zelto
