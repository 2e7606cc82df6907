#include "basekit/core/Error.h"

#include "basekit/text/unistring.h"

#include <ostream>
#include <string>

namespace Zelto {

unistring ExtendedError::GetText() const { return {}; }

std::ostream& operator<<(std::ostream& out, const Error& error) { return out << std::to_string(error.GetNumber()); }

}  // namespace Zelto
