#include "engine/xml/transfer/TransferNotBuilt.h"

#include <cstdio>
#include <cstdlib>

namespace Zelto {

void TransferNotBuilt(const char* operation) {
    std::fprintf(stderr, "%s is not built yet\n", operation);
    std::abort();
}

}  // namespace Zelto
