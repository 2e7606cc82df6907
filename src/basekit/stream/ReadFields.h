#pragma once

#include <utility>

#include "basekit/stream/SwapIStream.h"

namespace Zelto {

/// Reads the values in turn. Each is replaced only when it was read whole, so the stream's first failure leaves that
/// value and all after it as they were. Tells whether every one was read.
template <class... Values>
bool ReadFields(SwapIStream& in, Values&... values) {
    const auto read = [&in]<class Value>(Value& target) {
        Value value{};
        if (in >> value) target = std::move(value);
        return in.IsGood();
    };
    return (read(values) && ...);
}

}  // namespace Zelto
