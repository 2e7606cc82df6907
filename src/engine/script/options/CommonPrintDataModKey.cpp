/*
 * Copies the payload of a tagged record to serve as a key; each Set replaces the earlier key, even
 * with an empty one.
 */
#include "engine/script/options/CommonPrintDataModKey.h"

#include "basekit/stream/SwapIStream.h"
#include "engine/script/options/TaggedData.h"

namespace Zelto {

void CommonPrintDataModKey::Set(SwapIStream& stream, QuadChar tag) {
    int32_t length = 0;
    mBytes = ScanForTag(stream, tag, length) ? ByteBuffer(stream.ReadBytes(length)) : ByteBuffer();
}

void CommonPrintDataModKey::Write(SwapOStream& stream, QuadChar tag) const { WriteTaggedRecord(stream, tag, mBytes); }

}  // namespace Zelto
