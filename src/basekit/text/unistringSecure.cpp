/*
 * Overwrites the string's whole buffer before new text replaces it.
 */
#include "basekit/text/unistringSecure.h"

#include <cstring>

namespace Zelto {

unistringSecure& unistringSecure::operator=(const unistringSecure& other) {
    if (this != &other) {
        Wipe();
        assign(other);
    }
    return *this;
}

void unistringSecure::Wipe() {
    // Stretched to capacity so that leftovers beyond the current length are overwritten too.
    resize(str().capacity());
    explicit_bzero(data(), size() * sizeof(unichar));
    clear();
}

}  // namespace Zelto
