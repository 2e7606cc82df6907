#pragma once

#include <algorithm>
#include <vector>

#include "datacore/records/table/DBRidList.h"

namespace Zelto {

/// Records in an order, each with the level of the break before it.
struct SortedRows {
    std::vector<DBRecordId> ids;
    std::vector<uint16_t> breaks;

    void Append(DBRecordId id, uint16_t level) {
        ids.push_back(id);
        breaks.push_back(level);
    }

    /// The breaks before the rows that go are handed on to the next one that stays.
    template <class Predicate>
    void RemoveIf(Predicate unwanted) {
        size_t kept = 0;
        uint16_t level = 0;
        for (size_t row = 0; row < ids.size(); ++row) {
            level = std::max(level, breaks[row]);
            if (unwanted(ids[row])) continue;
            ids[kept] = ids[row];
            breaks[kept++] = level;
            level = 0;
        }
        ids.resize(kept);
        breaks.resize(kept);
    }

    bool operator==(const SortedRows&) const = default;
};

}  // namespace Zelto
