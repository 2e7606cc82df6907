#pragma once

#include <cstdint>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// One problem that a parser found.
struct TF_XML_ParseError {
    /// The `nativeCode` of the problems that reach an event handler.
    static constexpr int32_t kFromCallback = -1;

    int32_t nativeCode = 0;  ///< libxml2's error number; 0 when no document came back.
    int32_t line = 0;
    int32_t column = 0;
    unistring text;
    Error error;
};

}  // namespace Zelto
