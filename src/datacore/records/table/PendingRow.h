#pragma once

#include <memory>
#include <string>
#include <vector>

#include "datacore/file/DBLockMgr.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/records/storage/RowImage.h"

namespace Zelto {

class TableRights;

/// A record that a transaction has open. Only that transaction's thread changes it, and it changes `image` and
/// `isDeleted`, which others read, through the TableView.
struct PendingRow {
    DBRecordId id = 0;
    uint32_t transaction = 0;
    bool isNew = false;
    bool isDeleted = false;
    bool isWritten = false;
    /// It has the modification count that the commit will give the record.
    std::string image;
    /// As it was opened; empty for a new record.
    std::string original;
    /// With `knowsCells`, each field below 64 whose bit is clear, each above `greatestCellField`, and each repetition
    /// of that field above `greatestCellRepetition` surely has no cell in the image, so that a cell of it is added
    /// with no search: an import writes fields in the order of their ids, and a field's repetitions in theirs. Only
    /// an image that the view built cell by cell knows them.
    uint64_t cellFields = 0;
    FieldId greatestCellField = 0;
    uint16_t greatestCellRepetition = 0;
    bool knowsCells = false;
    /// Changes whenever bytes that the image holds change, and stays while cells are only added to its end: what a
    /// reader copied of the image, and learnt of where its cells lie, then still holds. Unique within the view.
    uint64_t prefixVersion = 0;
    /// A new record needs none, for no other session sees it.
    DBLock lock;

    /// That of the plan under which the stored calculations were solved.
    uint64_t planVersion = 0;
    /// Set while what follows from the written values is still to be done.
    bool isUnsettled = false;
    /// The fields that lookups leave alone then.
    std::shared_ptr<const std::vector<HBAbstractKey>> keptFields;
    /// That of the cursor which wrote last.
    DBAutoEntry autoEntry;
    /// The fields whose present values were accepted although they break a rule.
    std::vector<FieldId> overridden;
    /// Rights that allow creating the record, when it is new, or else editing it, only where their calculation holds:
    /// the commit judges the record by them, with the values that it then holds.
    std::shared_ptr<const TableRights> limit;

    bool IsChanged() const { return isNew || isDeleted || isWritten; }
};

}  // namespace Zelto
