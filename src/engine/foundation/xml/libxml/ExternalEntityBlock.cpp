#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "basekit/text/ASCIICase.h"
#include "datacore/net/DBPermittedListManager.h"
#include "datacore/net/DocumentBound.h"
#include "datacore/net/TFURLParser.h"
#include "datacore/net/TFURLRequest.h"
#include "datacore/net/URLDataReceiver.h"
#include "datacore/store/DBError.h"
#include "engine/foundation/xml/libxml/Libxml.h"
#include "engine/foundation/xml/libxml/LibxmlFile.h"

namespace Zelto {

namespace {

constexpr const char* kSchemeCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.";

/// The schemes of the URL layer by the scheme of the server that they reach, and the port that a URL of theirs
/// without one names: a request by POST reaches the server that one by GET does.
struct SchemeServer {
    std::string_view scheme;
    std::string_view server;
    int port;
};
constexpr SchemeServer kSchemeServers[] = {
    {"http", "http", 80},        {"httppost", "http", 80}, {"https", "https", 443},
    {"httpspost", "https", 443}, {"ftp", "ftp", 21},       {"ftps", "ftps", 990},
};

std::string LowerCase(std::string text) {
    for (char& character : text) character = ASCIICase::ToLower(character);
    return text;
}

// Every node that a reader parses sets it, so it is reached without a call: the library is linked, not loaded later.
thread_local ExternalEntityBlock* sInnermost [[gnu::tls_model("initial-exec")]] = nullptr;

/// The handlers of libxml2's messages that the application gave this thread, held while the library works on it.
struct ThreadHandlers {
    xmlGenericErrorFunc generic = nullptr;
    void* genericContext = nullptr;
    xmlStructuredErrorFunc structured = nullptr;
    void* structuredContext = nullptr;
};
thread_local ThreadHandlers sApplicationHandlers [[gnu::tls_model("initial-exec")]];

// What comes outside the library's blocks, as while an application's code that the library calls back runs, goes to the
// application's handlers.
void HearGenerically(void* context, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string message = FormatLibxmlMessage(format, arguments);
    va_end(arguments);
    if (sInnermost) return WriteLibxmlMessageToDebug(context, "%s", message.c_str());
    const ThreadHandlers& application = sApplicationHandlers;
    if (application.generic) application.generic(application.genericContext, "%s", message.c_str());
}

/// Tells a parse's error to the context's own handlers of the first kind, as libxml2 does where the thread has no
/// structured handler; false where the error comes from no parse, or the context has no such handler.
bool TellContext(const xmlError& error, bool onlyOfTheFirstKind) {
    constexpr int kFromParsers[] = {XML_FROM_PARSER,    XML_FROM_HTML, XML_FROM_DTD,
                                    XML_FROM_NAMESPACE, XML_FROM_IO,   XML_FROM_VALID};
    if (!error.ctxt || std::ranges::find(kFromParsers, error.domain) == std::end(kFromParsers)) return false;
    const auto* context = static_cast<const xmlParserCtxt*>(error.ctxt);
    if (!context->sax || (onlyOfTheFirstKind && context->sax->initialized == XML_SAX2_MAGIC)) return false;
    const xmlGenericErrorFunc tell = error.level == XML_ERR_WARNING ? context->sax->warning : context->sax->error;
    if (!tell) return false;
    tell(context->userData, "%s", error.message ? error.message : "");
    return true;
}

// A context of the library's whose handlers are of the first kind has no place for a structured handler, and hears
// its errors through its own.
void HearStructured(void* context, xmlError* error) {
    if (!error) return;
    if (sInnermost) {
        if (TellContext(*error, true)) return;
        return QuietLibxml::Hear(context, error);
    }
    const ThreadHandlers& application = sApplicationHandlers;
    if (application.structured) return application.structured(application.structuredContext, error);
    if (TellContext(*error, false)) return;
    if (application.generic && error->message) application.generic(application.genericContext, "%s", error->message);
}

/// Where libxml2 keeps this thread's handlers, found once: a reader takes a block for each node, and each look through
/// libxml2's own names asks for the thread's state anew.
struct HandlerSlots {
    xmlGenericErrorFunc* generic = nullptr;
    void** genericContext = nullptr;
    xmlStructuredErrorFunc* structured = nullptr;
    void** structuredContext = nullptr;
};
thread_local HandlerSlots sSlots [[gnu::tls_model("initial-exec")]];

const HandlerSlots& Slots() {
    if (!sSlots.generic) {
        // libxml2 tells its first thread from the others by a state that it makes on a first use.
        StartLibxml();
        sSlots = {__xmlGenericError(), __xmlGenericErrorContext(), __xmlStructuredError(),
                  __xmlStructuredErrorContext()};
    }
    return sSlots;
}

/// Whether the library's handlers are the thread's, as inside its blocks.
bool HandlersHeld() { return *Slots().generic == HearGenerically; }

// As xmlSetGenericErrorFunc and xmlSetStructuredErrorFunc do, neither of which is given a null handler here.
void HoldThreadHandlers() {
    const HandlerSlots& slots = Slots();
    sApplicationHandlers = {*slots.generic, *slots.genericContext, *slots.structured, *slots.structuredContext};
    *slots.generic = HearGenerically;
    *slots.genericContext = nullptr;
    *slots.structured = HearStructured;
    *slots.structuredContext = nullptr;
}

/// Each unless the application set one of its own meanwhile.
void GiveBackThreadHandlers() {
    const HandlerSlots& slots = Slots();
    const ThreadHandlers& application = sApplicationHandlers;
    if (*slots.generic == HearGenerically) {
        *slots.generic = application.generic;
        *slots.genericContext = application.genericContext;
    }
    if (*slots.structured == HearStructured) {
        *slots.structured = application.structured;
        *slots.structuredContext = application.structuredContext;
    }
}

/// libxml2's entity loader is the process's, so the library's is put in place once and asks each thread, and passes
/// on what it lets through to the one that was there before.
std::mutex sLoaderLock;
std::atomic<bool> sLoaderInstalled{false};
std::atomic<xmlExternalEntityLoader> sOrdinaryLoader{nullptr};

xmlParserInput* OpenLocalFile(const char* url, xmlParserCtxt* context, const ExternalEntityBlock& block);
xmlParserInput* FetchFromServer(const char* url, xmlParserCtxt* context, const ExternalEntityBlock& block);

// Inside a block nothing is left to libxml2's own fetching from a server, which would take an answer without end.
xmlParserInput* Load(const char* url, const char* publicId, xmlParserCtxt* context) {
    const xmlExternalEntityLoader ordinary = sOrdinaryLoader.load();
    if (!ordinary || (sInnermost && !sInnermost->TakePermission(context, url))) return nullptr;
    if (sInnermost && url && !ExternalEntityBlock::ServerOf(url).empty()) {
        return context ? FetchFromServer(url, context, *sInnermost) : nullptr;
    }
    if (sInnermost && url && context) {
        if (xmlParserInput* input = OpenLocalFile(url, context, *sInnermost)) return input;
    }
    return ordinary(url, publicId, context);
}

// libxslt reads what a stylesheet imports, includes and opens with document() into contexts of its own, which the
// library's work hears too.
xmlParserInput* LoadUnlessBlocked(const char* url, const char* publicId, xmlParserCtxt* context) {
    if (sInnermost && context) HearErrorsOf(*context);
    xmlParserInput* input = Load(url, publicId, context);
    if (!input && sInnermost && url) sInnermost->NoteUnloaded(url);
    return input;
}

void InstallLoader() {
    const std::lock_guard lock(sLoaderLock);
    if (sLoaderInstalled) return;
    StartLibxml();
    sOrdinaryLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(LoadUnlessBlocked);
    sLoaderInstalled = true;
}

/// Whether a local name, as libxml2 opens it (with or without "file:", escaped or not), is a device, a pipe or a
/// folder, whose reading could wait for ever. A name that names nothing is left to libxml2 to refuse.
/// A local name as libxml2 opens it: with or without "file:", and as written or unescaped.
std::pair<std::string, std::string> LocalPaths(const char* url) {
    std::string path(url);
    for (const std::string_view prefix : {"file://localhost/", "file:///", "file:/"}) {
        if (ASCIICase::Equal(std::string_view(path).substr(0, prefix.size()), prefix)) {
            path.erase(0, prefix.size() - 1);
            break;
        }
    }
    char* unescaped = xmlURIUnescapeString(path.c_str(), 0, nullptr);
    std::string second = unescaped ? unescaped : "";
    xmlFree(unescaped);
    return {std::move(path), std::move(second)};
}

bool IsPlainFile(const std::string& path) {
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool NamesAnythingButAFile(const char* url) {
    const auto isNoFile = [](const std::string& candidate) {
        struct stat status;
        return !candidate.empty() && stat(candidate.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
    };
    const auto [path, unescaped] = LocalPaths(url);
    return isNoFile(path) || isNoFile(unescaped);
}

/// An input of the context that takes the buffer, and the name, by which libxml2 finds what it names in turn.
xmlParserInput* NamedInput(xmlParserCtxt* context, LibxmlInputBuffer buffer, xmlChar* name, const char* url) {
    xmlParserInput* input = xmlNewIOInputStream(context, buffer.get(), XML_CHAR_ENCODING_NONE);
    if (!input) {
        xmlFree(name);
        return nullptr;
    }
    buffer.release();
    input->filename = reinterpret_cast<char*>(name);
    input->directory = xmlParserGetDirectory(url);
    return input;
}

/// An input that asks its block before each read, which fails once the block is stopped: a parse that is under way
/// ends there, within a read's worth of bytes, as a stylesheet's import does once its nodes pass their bound.
class StoppableInput {
public:
    /// A buffer over the source, which closes it as it goes, and on failure at once.
    static LibxmlInputBuffer Open(xmlInputReadCallback read, xmlInputCloseCallback close, void* source,
                                  const ExternalEntityBlock& block) {
        if (!block.CanStop()) return Buffer(read, close, source);
        auto* input = new (std::nothrow) StoppableInput{read, close, source, block.GetStopped()};
        if (!input) {
            close(source);
            return nullptr;
        }
        return Buffer(&Read, &Close, input);
    }

private:
    StoppableInput(xmlInputReadCallback read, xmlInputCloseCallback close, void* source, std::function<bool()> stopped)
        : mRead(read), mClose(close), mSource(source), mStopped(std::move(stopped)) {}

    static LibxmlInputBuffer Buffer(xmlInputReadCallback read, xmlInputCloseCallback close, void* source) {
        LibxmlInputBuffer buffer(xmlParserInputBufferCreateIO(read, close, source, XML_CHAR_ENCODING_NONE));
        if (!buffer) close(source);
        return buffer;
    }
    static int Read(void* context, char* bytes, int length) {
        auto& input = *static_cast<StoppableInput*>(context);
        return input.mStopped() ? -1 : input.mRead(input.mSource, bytes, length);
    }
    static int Close(void* context) {
        const std::unique_ptr<StoppableInput> input(static_cast<StoppableInput*>(context));
        return input->mClose(input->mSource);
    }

    const xmlInputReadCallback mRead;
    const xmlInputCloseCallback mClose;
    void* const mSource;
    // A copy: a reader may go on with an input after the block that opened it has ended.
    const std::function<bool()> mStopped;
};

/// A local plain file that the library lets load is read on a descriptor that closes on exec, where libxml2's own
/// opening would leave it to every program that the host starts meanwhile. It keeps the name by which libxml2 finds
/// what it names in turn. Null for anything else, which libxml2 loads itself.
xmlParserInput* OpenLocalFile(const char* url, xmlParserCtxt* context, const ExternalEntityBlock& block) {
    if (!ExternalEntityBlock::ServerOf(url).empty()) return nullptr;
    const auto [path, unescaped] = LocalPaths(url);
    const std::string& found = IsPlainFile(path) ? path : unescaped;
    if (!IsPlainFile(found)) return nullptr;
    void* file = LibxmlFile::Open(found);
    if (!file) return nullptr;
    LibxmlInputBuffer buffer = StoppableInput::Open(&LibxmlFile::Read, &LibxmlFile::Close, file, block);
    return buffer ? NamedInput(context, std::move(buffer), xmlCanonicPath(BAD_CAST url), url) : nullptr;
}

/// The whole answer of a server, which libxml2 reads a piece at a time and frees as it ends.
struct FetchedDocument {
    std::string bytes;
    size_t offset = 0;

    static int Read(void* context, char* buffer, int length) {
        auto& document = *static_cast<FetchedDocument*>(context);
        const size_t count =
            std::min(document.bytes.size() - document.offset, static_cast<size_t>(std::max(length, 0)));
        std::memcpy(buffer, document.bytes.data() + document.offset, count);
        document.offset += count;
        return static_cast<int>(count);
    }
    static int Close(void* context) {
        delete static_cast<FetchedDocument*>(context);
        return 0;
    }
};

/// A document on a server, fetched through the library's URL layer with its certificate checked, within the thread's
/// `DocumentBound`; the block keeps the reason where the fetch fails or the server does not answer with success.
xmlParserInput* FetchFromServer(const char* url, xmlParserCtxt* context, const ExternalEntityBlock& block) {
    auto document = std::make_unique<FetchedDocument>();
    if (!block.NoteFetch(ExternalEntityBlock::Fetch(url, document->bytes))) return nullptr;
    LibxmlInputBuffer buffer =
        StoppableInput::Open(&FetchedDocument::Read, &FetchedDocument::Close, document.release(), block);
    if (!buffer) return nullptr;
    return NamedInput(context, std::move(buffer), xmlStrdup(BAD_CAST url), url);
}

}  // namespace

Error ExternalEntityBlock::Fetch(const char* url, std::string& bytes) {
    const TFURLRequest request{unistring::FromUTF8(url)};
    const auto send = [&](bool verify) {
        URLDataReceiver receiver(request.GetURL(), DocumentBound::Get());
        const Error error = TFURLConnection::SendSynchronousRequest(request, receiver, verify);
        // A server that refuses the credentials answers without success as any other does, and is told so alike.
        if (!error || error == Error::kURLAuthenticationFailed) {
            if (Error refused = TFURLConnection::CheckAnswerStatus(receiver.GetStatusCode(), request.GetURL())) {
                return refused;
            }
        }
        if (error) return error;
        bytes = receiver.TakeBytes();
        return Error();
    };
    const DBError error = send(true);
    // A server whose certificate the user trusts in spite of this very problem is reached without the check.
    const bool permitted =
        error.IsConnectionEncryptionError() &&
        DBPermittedListManager::TheManager().IsPermitted(TFURLParser(request.GetURL()).GetHostAddress(), error);
    return permitted ? send(false) : Error(error);
}

void ExternalEntityBlock::NoteUnloaded(const char* url) const {
    if (mUnloaded.size() < kUnloadedKept) mUnloaded.emplace_back(url);
}

bool ExternalEntityBlock::NoteFetch(const Error& error) const {
    mFetchError.KeepFirst(error);
    return !error;
}

ExternalEntityBlock::ExternalEntityBlock(Allow allow, std::string server, std::function<bool()> stopped)
    : mAllow(allow), mServer(std::move(server)), mStopped(std::move(stopped)), mOuter(std::exchange(sInnermost, this)) {
    if (!mOuter && !HandlersHeld()) {
        HoldThreadHandlers();
        mHolds = true;
    }
    if (!sLoaderInstalled.load(std::memory_order_acquire)) InstallLoader();
}

ExternalEntityBlock::~ExternalEntityBlock() {
    sInnermost = mOuter;
    if (mHolds) GiveBackThreadHandlers();
}

ExternalEntityBlock::ApplicationTurn::ApplicationTurn() : mBlock(std::exchange(sInnermost, nullptr)) {}

ExternalEntityBlock::ApplicationTurn::~ApplicationTurn() { sInnermost = mBlock; }

// A parse fetches its document into a context that has no input yet; libxml2 reads an external entity into a context
// of its own too, but one that counts the inputs of the parse that it serves.
bool ExternalEntityBlock::TakePermission(const xmlParserCtxt* context, const char* url) {
    if (mAllow == Allow::kEachDocument) {
        if (!context || context->inputNr != 0 || context->input_id != 1 || (mStopped && mStopped())) return false;
        const std::string server = ServerOf(url);
        return server.empty() ? !NamesAnythingButAFile(url) : server == mServer;
    }
    return std::exchange(mAllow, Allow::kNothing) == Allow::kTheDocument;
}

// libxml2 hands a name that begins with a scheme to the handler of that scheme, whether or not the rest of it parses.
std::string ExternalEntityBlock::ServerOf(const char* url) {
    if (!url) return {};
    const std::string_view name(url);
    const size_t colon = name.find(':');
    const bool hasScheme = colon != std::string_view::npos && colon > 0 && std::isalpha(uint8_t(name[0])) &&
                           name.find_first_not_of(kSchemeCharacters) == colon;
    if (!hasScheme || (colon == 4 && ASCIICase::Equal(name.substr(0, 4), "file"))) return {};
    const LibxmlPtr<xmlURI, xmlFreeURI> uri(xmlParseURI(url));
    if (!uri || !uri->scheme) return std::string(name);
    std::string scheme = LowerCase(uri->scheme);
    int port = uri->port;
    const auto known = std::ranges::find(kSchemeServers, std::string_view(scheme), &SchemeServer::scheme);
    if (known != std::end(kSchemeServers)) {
        scheme = known->server;
        if (port <= 0) port = known->port;
    }
    return scheme + "://" + LowerCase(uri->server ? uri->server : "") + ":" + std::to_string(port);
}

void ExternalEntityBlock::GiveBackHooks() {
    // A loader that took the place of the library's may pass loads on to it, which then go on as before.
    const std::lock_guard lock(sLoaderLock);
    if (sLoaderInstalled && xmlGetExternalEntityLoader() == LoadUnlessBlocked) {
        xmlSetExternalEntityLoader(sOrdinaryLoader);
        sLoaderInstalled = false;
    }
}

}  // namespace Zelto
