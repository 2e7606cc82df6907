#include "basekit/crypto/Random.h"

#include <openssl/rand.h>

#include <cstdlib>

namespace Zelto::Random {

void Fill(void* buffer, size_t length) {
    if (length > 0 && RAND_bytes_ex(nullptr, static_cast<unsigned char*>(buffer), length, 0) != 1) std::abort();
}

std::string Bytes(size_t length) {
    std::string bytes(length, '\0');
    Fill(bytes.data(), length);
    return bytes;
}

}  // namespace Zelto::Random
