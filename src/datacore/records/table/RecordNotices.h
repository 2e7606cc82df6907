#pragma once

#include "datacore/records/table/DBRidList.h"

namespace Zelto {

class DBTableProxy;
struct FieldPlan;

/// What has happened to the records of one table, and is still to be told to a file user.
struct RecordNotices {
    DBRidList added;
    DBRidList modified;
    DBRidList deleted;
    /// Values of global fields have changed.
    bool globals = false;

    bool IsEmpty() const { return added.IsClear() && modified.IsClear() && deleted.IsClear() && !globals; }
    void Merge(const RecordNotices& later);

    // These call the hooks of the table's user, and of every user in the session that has a relationship to it. No lock
    // may be held.

    /// `settled` is kDBAttnSettled or 0.
    void Deliver(DBTableProxy& table, uint32_t settled) const;
    /// The record 0 stands for all, and no field for any.
    static void Deliver(DBTableProxy& table, uint32_t change, DBRecordId record, const FieldPlan* field);
};

}  // namespace Zelto
