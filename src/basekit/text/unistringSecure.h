#pragma once

#include "basekit/text/unistring.h"

namespace Zelto {

/// A string for passwords and keys, which overwrites its characters before it lets go of them. Set it by assignment:
/// growing it in place may leave a copy behind.
class unistringSecure : public unistring {
public:
    unistringSecure() = default;
    template <UnicodeText T>
    unistringSecure(const T& text) : unistring(View(text)) {}
    unistringSecure(const unistringSecure&) = default;
    unistringSecure& operator=(const unistringSecure& other);
    ~unistringSecure() { Wipe(); }

    /// Overwrites the characters and leaves the string empty.
    void Wipe();
};

}  // namespace Zelto
