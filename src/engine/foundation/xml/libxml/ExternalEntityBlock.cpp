#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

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

}  // namespace

ExternalEntityBlock::ExternalEntityBlock(Allow allow)
    : mAllow(allow),
      mOuter(std::exchange(sInnermost, this)),
      mOuterMessages(xmlGenericError),
      mOuterMessagesContext(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(nullptr, WriteLibxmlMessageToDebug);
    // The loader is process-wide, so it is installed once and asks each thread.
    [[maybe_unused]] static const bool sInstalled = [] {
        xmlInitParser();
        sOrdinaryLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(LoadUnlessBlocked);
        return true;
    }();
}

ExternalEntityBlock::~ExternalEntityBlock() {
    xmlSetGenericErrorFunc(mOuterMessagesContext, mOuterMessages);
    sInnermost = mOuter;
}

bool ExternalEntityBlock::TakePermission() { return std::exchange(mAllow, Allow::kNothing) == Allow::kTheDocument; }

}  // namespace Zelto
