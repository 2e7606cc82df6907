#include "basekit/crypto/Random.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Zelto::Random {
namespace {

/// A forked child draws afresh, so that it never repeats its parent's bytes.
class Pool {
public:
    void Take(uint8_t* bytes, size_t length) {
        while (length > 0) {
            if (mOwner != getpid() || mUsed == mBytes.size()) {
                Fill(mBytes.data(), mBytes.size());
                mOwner = getpid();
                mUsed = 0;
            }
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
    std::array<uint8_t, 4096> mBytes{};
    size_t mUsed = 0;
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
