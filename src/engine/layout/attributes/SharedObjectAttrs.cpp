/*
 * Serialises one shared set of attributes on the first request for each extent and answers later
 * requests from the kept bytes; a failed write is remembered and not tried again.
 */
#include "engine/layout/attributes/SharedObjectAttrs.h"

#include "basekit/stream/SwapOStream.h"

namespace Zelto {

const ByteBuffer* SharedObjectAttrs::GetStored(TLayoutBaseObjectAttrs::Extent extent) {
    const auto index = static_cast<size_t>(extent);
    if (index >= kExtents || mFailed[index]) return nullptr;
    if (!mStored[index]) {
        SwapOStream out;
        if (!mAttrs->Write(extent, out)) {
            mFailed[index] = true;
            return nullptr;
        }
        mStored[index] = out.TakeBytes();
    }
    return &*mStored[index];
}

}  // namespace Zelto
