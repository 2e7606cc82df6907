#pragma once

#include <map>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/calc/DBDataType.h"

namespace Zelto {

class HostSession;
class TFFileUser;
struct NamedCharacterSet;

/// One import from a file or, when there is a data source, from the rows of a query.
struct ImportCommand {
    /// A table that is missing, or has no fields yet, gets one for each column and a layout that shows them. In any
    /// other, columns go by name, or by position when they have none. The session is told what was imported, also after
    /// a failure that left records stored; refused records or values are ImportError::kIncomplete.
    Error Run(HostSession& session, TFFileUser& file) const;

    UniversalPath source;
    unistring dataSource;
    unistring query;
    /// An occurrence; by default the source's name without its extension.
    unistring table;
    /// For the fields that are made, in place of the source's own types.
    std::map<unistring, DBDataType, CaseInsensitiveLess> types;
    /// A row updates the records that agree with it in these fields, and is added when there are none.
    std::vector<unistring> matchFields;
    /// By default the first.
    unistring sheet;
    bool hasHeader = true;
    /// Null for UTF-8.
    const NamedCharacterSet* characterSet = nullptr;
    UniversalPath stylesheet;
};

}  // namespace Zelto
