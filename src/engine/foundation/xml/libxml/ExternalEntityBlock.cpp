#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdarg>
#include <string>
#include <utility>

#include "engine/foundation/xml/libxml/Libxml.h"

namespace Zelto {

namespace {

// Every node that a reader parses sets it, so it is reached without a call: the library is linked, not loaded later.
thread_local ExternalEntityBlock* sInnermost [[gnu::tls_model("initial-exec")]] = nullptr;
xmlExternalEntityLoader sOrdinaryLoader = nullptr;

xmlParserInput* LoadUnlessBlocked(const char* url, const char* publicId, xmlParserCtxt* context) {
    return !sInnermost || sInnermost->TakePermission() ? sOrdinaryLoader(url, publicId, context) : nullptr;
}

/// The handler of libxml2's messages that this thread had when the library first parsed on it, and its context. A
/// reader takes a block for each node, so the handler is put in place once and passes on what comes outside blocks.
struct ThreadMessages {
    bool routed = false;
    xmlGenericErrorFunc outer = nullptr;
    void* outerContext = nullptr;
};
thread_local ThreadMessages sMessages [[gnu::tls_model("initial-exec")]];

void RouteMessage(void* context, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string message = FormatLibxmlMessage(format, arguments);
    va_end(arguments);
    if (sInnermost) return WriteLibxmlMessageToDebug(context, "%s", message.c_str());
    if (sMessages.outer) sMessages.outer(sMessages.outerContext, "%s", message.c_str());
}

/// From the first block on this thread, libxml2's messages go to the debug stream inside blocks, and where they went
/// before outside them, so that those of an application on a thread that it shares with the library stay its own.
void RouteThreadMessages() {
    if (sMessages.routed) return;
    sMessages = {true, xmlGenericError, xmlGenericErrorContext};
    xmlSetGenericErrorFunc(nullptr, RouteMessage);
}

}  // namespace

ExternalEntityBlock::ExternalEntityBlock(Allow allow) : mAllow(allow), mOuter(std::exchange(sInnermost, this)) {
    RouteThreadMessages();
    // The loader is process-wide, so it is installed once and asks each thread.
    [[maybe_unused]] static const bool sInstalled = [] {
        xmlInitParser();
        sOrdinaryLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(LoadUnlessBlocked);
        return true;
    }();
}

ExternalEntityBlock::~ExternalEntityBlock() { sInnermost = mOuter; }

bool ExternalEntityBlock::TakePermission() { return std::exchange(mAllow, Allow::kNothing) == Allow::kTheDocument; }

}  // namespace Zelto
