#pragma once

#include <cstdio>
#include <cstdlib>

namespace Zelto {

/// Stops the process where a step option is reached whose writer or reader does not exist yet, so that no step is
/// written or read with its options silently dropped.
[[noreturn]] inline void AbortOptionNotBuilt(const char* function) {
    std::fprintf(stderr, "TODO(xml/classic/steps): %s is not built\n", function);
    std::abort();
}

}  // namespace Zelto
