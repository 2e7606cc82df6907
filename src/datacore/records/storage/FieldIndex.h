#pragma once

#include <string>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/locale/Locale.h"
#include "datacore/records/storage/DBMetaTree.h"
#include "datacore/records/storage/RowImage.h"
#include "datacore/records/table/DBRidList.h"

namespace Zelto {

class SqlDatabase;

/// All that decides which keys a row has in an index.
struct IndexSpec {
    FieldId field = 0;
    IndexKind kind = IndexKind::kValues;
    uint16_t repetitions = 1;
    DBMetaTree tree;

    /// Sorted, and each once.
    std::vector<std::string> GetKeys(std::string_view image, const Locale& locale) const;
    void ForEachKey(std::string_view image, const Locale& locale,
                    const std::function<void(std::string_view)>& visit) const;
    bool operator==(const IndexSpec&) const = default;
};

/// The SQL table of one index: a row for each key of each record. It is written inside a transaction.
class FieldIndex {
public:
    enum class Place {
        kFile,
        /// In the connection's temporary database, for a run that may not write the file: it lasts as long as the
        /// connection, and the file never holds it.
        kRun,
    };

    FieldIndex(SqlDatabase& database, uint64_t table, const IndexSpec& spec, Place place = Place::kFile);

    /// The definition of the SQL table of an index of that name; empty for any other name.
    static std::string GetOwnDefinition(std::string_view table);

    const IndexSpec& GetSpec() const { return mSpec; }
    Place GetPlace() const { return mPlace; }
    /// Whether a view or a virtual table stands where the index's table would be, which is damage.
    bool IsDisplaced() const;

    /// Makes the table afresh, from the rows that `selectRows` gives as id and image. A stop of the thread's task ends
    /// it with kUserCanceled, for the caller to drop what it made.
    Error Build(const std::string& selectRows, const Locale& locale) const;
    Error Drop() const;
    /// A row that does not exist is the empty image.
    Error Update(DBRecordId id, std::string_view before, std::string_view after, const Locale& locale) const;
    /// Adds the records that have a key in the range.
    Error Collect(const KeyRange& range, DBRidList& records) const;

private:
    SqlDatabase* mDatabase;
    IndexSpec mSpec;
    Place mPlace;
    std::string mName;
    std::string mInsert;
    std::string mDelete;
    std::string mSelectFrom;
    std::string mSelectBetween;
};

}  // namespace Zelto
