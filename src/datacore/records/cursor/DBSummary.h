#pragma once

#include "datacore/records/cursor/DBCursor.h"

namespace Zelto {

/// Computes summary fields. Results are kept with the set until it or any record changes.
class DBSummary {
public:
    static constexpr uint16_t kGrandTotal = 0;
    static constexpr uint16_t kNoLevel = DBCursor::kNoSummaryLevel;

    /// The summary over the cursor's set (kGrandTotal), or over the group that holds its record at a break level. With
    /// kNoLevel it is the value in the record itself: a running summary up to there, a fraction, or else the grand
    /// total. A field of another occurrence is summarized over the related records.
    ///
    /// With `mayPostpone`, a summary that is not known yet is left empty while the session has summaries disabled. With
    /// `recompute`, what is kept is not used.
    static Error GetData(DBData& value, const DBCursor& cursor, const DBFieldSpec& spec, uint16_t level = kNoLevel,
                         bool mayPostpone = false, bool recompute = false);
    static Error GetData(DBData& value, const DBCursor& cursor, const DBFieldSpec& spec, const DBField& /*field*/,
                         uint16_t level = kNoLevel, bool mayPostpone = false, bool recompute = false) {
        return GetData(value, cursor, spec, level, mayPostpone, recompute);
    }
};

}  // namespace Zelto
