/*
 * Gets the change key by having the virtual Write fill a temporary stream and taking the common
 * record back out of it, and does so on request only while the key is stale.
 */
#include "engine/script/options/CommonPrintData.h"

#include "basekit/stream/StringSwapStream.h"
#include "engine/script/options/TaggedData.h"

namespace Zelto {

const CommonPrintDataModKey& CommonPrintData::GetCommonModKey() {
    if (mKeyIsStale) RecalcCommonModKey();
    return mModKey;
}

void CommonPrintData::RecalcCommonModKey() {
    // Write clears the modified mark, so it is put back: asking for a key must not count as
    // saving.
    const bool wasModified = mModified;
    StringSwapStream stream;
    Write(stream);
    mModified = wasModified;
    TakeModKey(stream);
}

bool CommonPrintData::ScanForTag(SwapIStream& stream, QuadChar wanted, int32_t& length) {
    return Zelto::ScanForTag(stream, wanted, length);
}

void CommonPrintData::TakeModKey(SwapIStream& stream) {
    mModKey.Set(stream, kCommonPrintDataTag);
    mKeyIsStale = false;
}

}  // namespace Zelto
