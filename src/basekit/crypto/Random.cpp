#include "basekit/crypto/Random.h"

#include <openssl/rand.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Zelto::Random {
namespace {

/// Goes up in the child of each fork, whose pools then draw afresh, so that it never repeats its parent's bytes. Asking
/// for the process id at each draw instead would be a system call each time.
std::atomic<uint64_t> gForks = 0;

void CountFork() { gForks.fetch_add(1, std::memory_order_relaxed); }

class Pool {
public:
    void Take(uint8_t* bytes, size_t length) {
        while (length > 0) {
            if (!IsOwn() || mUsed == mBytes.size()) Refill();
            const size_t taken = std::min(length, mBytes.size() - mUsed);
            std::memcpy(bytes, mBytes.data() + mUsed, taken);
            // What is handed out is not kept.
            std::memset(mBytes.data() + mUsed, 0, taken);
            mUsed += taken;
            bytes += taken;
            length -= taken;
        }
    }

private:
    /// Without a count of forks, the process id tells.
    static bool CountsForks() {
        static const bool counts = pthread_atfork(nullptr, nullptr, CountFork) == 0;
        return counts;
    }
    bool IsOwn() const {
        return CountsForks() ? mFilled && mForks == gForks.load(std::memory_order_relaxed) : mOwner == getpid();
    }
    void Refill() {
        Fill(mBytes.data(), mBytes.size());
        mFilled = true;
        mForks = gForks.load(std::memory_order_relaxed);
        mOwner = getpid();
        mUsed = 0;
    }

    std::array<uint8_t, 4096> mBytes{};
    size_t mUsed = 0;
    bool mFilled = false;
    uint64_t mForks = 0;
    pid_t mOwner = 0;
};

}  // namespace

void Fill(void* buffer, size_t length) {
    if (length > 0 && RAND_bytes_ex(nullptr, static_cast<unsigned char*>(buffer), length, 0) != 1) std::abort();
}

std::string Bytes(size_t length) {
    std::string bytes(length, '\0');
    Fill(bytes.data(), length);
    return bytes;
}

void FillFromPool(void* buffer, size_t length) {
    static thread_local Pool pool;
    pool.Take(static_cast<uint8_t*>(buffer), length);
}

}  // namespace Zelto::Random
