#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"

#include <libxml/parser.h>

#include <mutex>
#include <utility>

namespace Zelto {

namespace {

thread_local ExternalEntityBlock* sInnermost = nullptr;
xmlExternalEntityLoader sOrdinaryLoader = nullptr;

xmlParserInput* LoadUnlessBlocked(const char* url, const char* publicId, xmlParserCtxt* context) {
    return !sInnermost || sInnermost->TakePermission() ? sOrdinaryLoader(url, publicId, context) : nullptr;
}

}  // namespace

ExternalEntityBlock::ExternalEntityBlock(Allow allow) : mAllow(allow), mOuter(std::exchange(sInnermost, this)) {
    // The loader is process-wide, so it is installed once and asks each thread.
    static std::once_flag sInstalled;
    std::call_once(sInstalled, [] {
        xmlInitParser();
        sOrdinaryLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(LoadUnlessBlocked);
    });
}

ExternalEntityBlock::~ExternalEntityBlock() { sInnermost = mOuter; }

bool ExternalEntityBlock::TakePermission() { return std::exchange(mAllow, Allow::kNothing) == Allow::kTheDocument; }

}  // namespace Zelto
