#pragma once

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// What went wrong, as a sentence without its full stop; empty for a number that is no error code.
const unistring& GetErrorMessage(const Error& error);

}  // namespace Zelto
