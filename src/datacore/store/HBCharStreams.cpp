/*
 * Presents stored values as streams: reading shares the stored string, while writing gathers bytes
 * that Close puts in place in a single call.
 */
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {

HBCharIStream::HBCharIStream(const HBPosition& position, const HBAbstractKey& key) : mValue(position.GetShared(key)) {
    if (mValue) {
        Attach(*mValue);
    } else {
        SetFailed();
    }
}

HBCharOStream::HBCharOStream(const HBPosition& position, const HBAbstractKey& key) : mTarget(position.At(key)) {
    if (!mTarget) SetFailed();
}

HBCharOStream::~HBCharOStream() { Close(); }

Error HBCharOStream::Close() {
    // The flag is set first, so the destructor's call after an explicit Close writes nothing.
    if (std::exchange(mClosed, true)) return {};
    const Error error = IsGood() ? mTarget.Put(KNull, GetBytes()) : Error::kShortWrite;
    if (error) SetFailed();
    return error;
}

}  // namespace Zelto
