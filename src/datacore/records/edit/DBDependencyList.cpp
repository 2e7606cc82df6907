/*
 * Redoes what depends on one field by opening the cursor's record in a transaction and leaving the
 * work to RecordWriter. Missing tables and fields are turned away before the record is opened, so
 * those failures leave nothing held.
 */
#include "datacore/records/edit/DBDependencyList.h"

#include <algorithm>

#include "datacore/file/DBFileUser.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/edit/HeldRows.h"
#include "datacore/records/edit/RecordWriter.h"

namespace Zelto {

bool DBDependencyList::IsLookupTrigger(const DBField& field) {
    const auto plan = field.GetFileUser().GetTableProxy(field.GetTableKey()).GetView().GetPlan();
    const FieldPlan* trigger = plan->Find(field.GetKey());
    return trigger && std::ranges::any_of(plan->GetDerived(), [&](const FieldPlan* derived) {
               // The binary search relies on lookupInputs being sorted by field index.
               return std::ranges::binary_search(derived->lookupInputs, trigger->index);
           });
}

Error DBDependencyList::Eval(DBTransaction& transaction, int kinds, int16_t) const {
    PendingRow* row = nullptr;
    if (!mCursor.HasTable()) return Error::kRecordMissing;
    if (!RecordReader::Of(mCursor).Plan().Find(mField)) return Error::kFieldMissing;
    if (Error error = RecordWriter::Open(transaction, mCursor, DBAccess::Selector::kEdit, row)) return error;
    // Each kind is passed as its own flag, so 0x11 redoes both calculations and lookups.
    RecordWriter(transaction, mCursor, *row).Redo(mField, kinds & kCalculations, kinds & kLookups);
    transaction.GetHeldRows().DeliverNotices();
    return {};
}

}  // namespace Zelto
