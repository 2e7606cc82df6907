/*
 * Reads the steady clock as a Tick in whole milliseconds.
 */
#include "basekit/thread/Tick.h"

#include <algorithm>
#include <chrono>

namespace Zelto {

Tick Tick::Now() {
    using namespace std::chrono;
    const auto uptime = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
    // The cut to 32 bits wraps after about 49.7 days, and a count of 0 becomes 1.
    return Tick(std::max(static_cast<uint32_t>(uptime.count()), uint32_t{1}));
}

}  // namespace Zelto
