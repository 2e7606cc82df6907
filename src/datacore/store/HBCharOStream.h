#pragma once

#include "basekit/stream/SwapOStream.h"
#include "datacore/store/HBPosition.h"

namespace Zelto {

/// Replaces one stored value with all that was written, when it is closed or destroyed. A stream that has failed
/// leaves the stored value as it was.
class HBCharOStream : public SwapOStream {
public:
    HBCharOStream(const HBPosition& position, const HBAbstractKey& key);
    ~HBCharOStream() override;

    /// Stores the value now. Later calls do nothing.
    Error Close();

    /// Appends a Protocol Buffers message, and tells whether the stream is good.
    template <class Message>
    bool WriteMessage(const Message& message) {
        std::string bytes;
        if (!message.SerializeToString(&bytes)) SetFailed();
        return WriteBytes(bytes).IsGood();
    }

private:
    HBPosition mTarget;
    bool mClosed = false;
};

}  // namespace Zelto
