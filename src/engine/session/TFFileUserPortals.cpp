// The record that a portal shows in one of its rows.

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/session/TFFileUser.h"

namespace Zelto {

// Returns either the given cursor or the one placed in `holder`, so `holder` must live as long as
// the returned reference is used. A row of 0 stands for the portal's initial row.
const DBCursor& TFFileUser::DetermineGetLayoutObjAttrPortalCursor(const DBCursor& cursor,
                                                                  const PortalLayoutObject& portal, int64_t row,
                                                                  std::shared_ptr<DBRelatedSet>& related,
                                                                  std::unique_ptr<DBCursor>& holder,
                                                                  bool evaluate) const {
    if (row == 0) row = portal.GetInitialRow();
    if (cursor.IsSameTableAlias(portal.GetTableAliasKey())) {
        if (cursor.GetRowOffset() == row) return cursor;
        holder = cursor.Clone();
    } else {
        const std::unique_ptr<DBCursor> parent = cursor.Clone();
        // The added flag goes on the clone, so the caller's cursor keeps its own access flags.
        if (evaluate) parent->SetAccessFlags(cursor.GetAccessFlags() | DBCursor::kForDisplay);
        portal.SetupRelatedSet(related, *parent);
        // Without a usable set the caller gets its own cursor back, which stands on a different
        // table alias than the portal.
        if (!related || related->IsUnusable()) return cursor;
        holder = std::make_unique<DBRecordCursor>(related);
        holder->SetAccessFlags(cursor.GetAccessFlags() & DBCursor::kInheritedAccessMask);
    }
    holder->Get(row);
    return *holder;
}

}  // namespace Zelto
