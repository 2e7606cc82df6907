#pragma once

#include "basekit/core/Error.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBField;
class DBRecordCursor;
class DBTransaction;

/// What follows from one field of whichever record a cursor is on. The cursor must outlive it.
class DBDependencyList {
public:
    enum Kind : int {
        kCalculations = 0x1,
        kLookups = 0x10,
    };

    DBDependencyList(const DBRecordCursor& cursor, const HBAbstractKey& field) : mCursor(cursor), mField(field) {}

    /// Whether some lookup of the field's table goes through it.
    static bool IsLookupTrigger(const DBField& field);

    /// Opens the record and does the field's dependents of the given kinds again, with all that follows from them.
    /// Every repetition is done, whichever is named.
    Error Eval(DBTransaction& transaction, int kinds = kLookups, int16_t repetition = 1) const;

private:
    const DBRecordCursor& mCursor;
    HBAbstractKey mField;
};

}  // namespace Zelto
