#pragma once

#include "basekit/text/unistring.h"

namespace Zelto {

/// The text with its reverse solidi, quotation marks, backspaces, form feeds, tabs, line feeds and carriage returns
/// escaped, so that it can stand between the quotation marks of a JSON string. Other control characters stay.
unistring CleanUpForJSONL(unistring text);

}  // namespace Zelto
