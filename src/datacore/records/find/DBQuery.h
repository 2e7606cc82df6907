#pragma once

#include "basekit/core/Error.h"

namespace Zelto {

class DBCursor;
class DBResultSet;

/// Follows relationships from many records at once.
class DBQuery {
public:
    /// Fills `related` with the records of its occurrence that are related to any record of the cursor's set that the
    /// account may view, and that it may view, in the order of the last relationship. kRelationshipMissing when no path
    /// leads there.
    static Error FullJoin(const DBCursor& records, DBResultSet& related);
};

}  // namespace Zelto
