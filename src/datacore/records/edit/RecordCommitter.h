#pragma once

#include "datacore/records/edit/HeldRows.h"
#include "datacore/records/edit/RecordValidator.h"

namespace Zelto {

/// One commit of a transaction.
class RecordCommitter {
public:
    RecordCommitter(DBTransaction& transaction, InteractiveErrorHandler* handler, bool validate, bool skipFailed);

    Error Run();

private:
    using Check = std::function<Error(const DBRecordCursor&, PendingRow&)>;

    Error PrepareRows();
    /// For the rows of a table that are to be stored. Those that fail are taken back when that is allowed.
    Error CheckRows(HeldTable& table, const Check& check);
    unistring MakeReport() const;
    Error Store();
    Error StoreTable(HeldTable& table);

    DBTransaction& mTransaction;
    HeldRows& mHeld;
    RecordValidator mValidator;
    bool mSkipFailed;
    const uint64_t mGeneration;
    /// The version of each table's rows from before it was validated.
    std::map<const DBTableProxy*, uint64_t> mValidatedAt;
};

}  // namespace Zelto
