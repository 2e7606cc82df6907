#pragma once

#include <cstdint>

#include "basekit/text/unistring.h"
#include "datacore/calc/DBDataType.h"

namespace Zelto {

/// A value of an import that does not read as its field's type, which the field keeps as the text that it is: where it
/// came from, and what it is.
struct ValueKeptAsText {
    /// The source's record, as its reader counts them.
    int64_t row = 0;
    unistring field;
    DBDataType type = DBDataType::kNone;
    unistring text;
};

/// A field of an import that holds fewer repetitions than values of the source have: the further ones are left out.
struct RepetitionsLeftOut {
    unistring field;
    /// The field's repetitions, which were kept.
    int16_t kept = 1;
    /// The values whose further repetitions, not empty, were left out.
    int64_t values = 0;
};

/// A row of an import that no record took: where it came from, the field that it is refused for and why.
struct RowRefused {
    /// The source's record, as its reader counts them.
    int64_t row = 0;
    unistring field;
    /// Words that end in the code of the error where there is one.
    unistring reason;
};

}  // namespace Zelto
