#pragma once

#include <vector>

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

class HostSession;
class TFFileUser;
struct NamedCharacterSet;

/// One export of the records of a layout. Fields are named as in a formula on that layout.
struct ExportCommand {
    struct Criterion {
        unistring field;
        unistring text;
    };
    struct SortKey {
        unistring field;
        bool descending = false;
    };

    /// A failure leaves what stood at the target as it was. The session is told of warnings, and what was exported.
    Error Run(HostSession& session, TFFileUser& file) const;

    /// Its extension gives the format.
    UniversalPath target;
    unistring layout;
    /// A record must meet them all.
    std::vector<Criterion> criteria;
    std::vector<SortKey> sort;
    /// By default those of the layout, in their order.
    std::vector<unistring> fields;
    bool withHeader = true;
    /// Null for UTF-8.
    const NamedCharacterSet* characterSet = nullptr;
    UniversalPath stylesheet;
};

}  // namespace Zelto
