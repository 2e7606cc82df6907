#pragma once

#include "basekit/stream/SwapIStream.h"
#include "datacore/store/HBPosition.h"

#include <climits>

namespace Zelto {

/// Reads one stored value, as it was when the stream was made. The stream starts failed when there is no value, and
/// good when the value is empty.
class HBCharIStream : public SwapIStream {
public:
    HBCharIStream(const HBPosition& position, const HBAbstractKey& key);

    /// Parses the rest of the value as a Protocol Buffers message. False when it is missing or damaged.
    template <class Message>
    bool ReadMessage(Message& message) {
        const BlobProxy bytes = ReadBytes(GetRemaining());
        return IsGood() && bytes.size() <= INT_MAX &&
               message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    }

private:
    std::shared_ptr<const std::string> mValue;
};

}  // namespace Zelto
