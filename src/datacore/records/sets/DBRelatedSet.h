#pragma once

#include <functional>

#include "datacore/records/sets/DBRecordSet.h"

namespace Zelto {

class DBFilterCalc;
class DBRecordCursor;

/// The records of an occurrence that were related to one record when the set was made or last refreshed, pending
/// changes included. Records that are created through it join it, and deleted ones leave it at once.
class DBRelatedSet final : public DBRecordSet {
public:
    /// Called now and then while a large set is filtered; false cancels.
    using ProgressCallback = std::function<bool()>;

    /// Follows the relationships from the cursor's record to `table`. The sort, which replaces the relationship's, and
    /// the filter are copied. A `limit` above 0 keeps only so many records. Never null: `error` receives the set's
    /// status, which is kRelationshipMissing when no path leads there, as none does to the cursor's own occurrence.
    static std::shared_ptr<DBRelatedSet> Create(const DBCursor& parent, const HBAbstractKey& table,
                                                const DBSortSpec* sort = nullptr, const DBFilterCalc* filter = nullptr,
                                                int16_t limit = 0, Error* error = nullptr,
                                                const ProgressCallback& progress = {});
    /// For the occurrence of a field.
    static std::shared_ptr<DBRelatedSet> Create(const DBCursor& parent, const DBFieldSpec& field,
                                                Error* error = nullptr);
    /// Forgets all that cursors and sets have kept of related records and summaries.
    static void Flush(const DBFileUser& file);
    ~DBRelatedSet() override;

    Error GetStatus() const override;
    bool IsUnusable() const { return !GetStatus().IsOK(); }
    /// Whether the relationship lets records be created here, and the account too. The line for a new record is not
    /// among the rows.
    bool CanCreateRelated() const;
    /// Whether the relationship to the parent lets records be created through it, whoever asks.
    bool RelationshipCreatesRecords() const;
    /// On the record whose related records these are.
    const DBRecordCursor& GetParent() const;

    /// Follows the relationships again. Unless `force` is set, that is skipped when no record has changed anywhere.
    /// With `notify`, the file user hears of it through OnRelationChange when the rows differ.
    Error Refresh(bool force = true, bool notify = false);

private:
    struct Source;

    DBRelatedSet(const DBCursor& parent, const HBAbstractKey& table);
    Error Fill(const ProgressCallback& progress);

    std::unique_ptr<Source> mSource;
};

}  // namespace Zelto
