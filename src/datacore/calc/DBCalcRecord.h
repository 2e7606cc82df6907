#pragma once

#include <cstdint>
#include <functional>

#include "basekit/core/Error.h"
#include "datacore/calc/DBGetId.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBCursor;
class DBData;
class DBFieldSpec;

/// What a formula sees of the record for which it is solved. `DBCursor` implements it.
///
/// `context` is the table occurrence (or base table) that the formula was written for, or `KUnknown`. When it belongs
/// to this record's base table, its fields are this record's own and relationships are followed from there; otherwise
/// they are followed from `GetCalcTableKey`.
class DBCalcRecord {
public:
    static constexpr uint16_t kNoSummaryLevel = 0xFFFF;

    /// For the hooks of the file user; null when the record is no cursor.
    virtual const DBCursor* AsCursor() const = 0;
    /// The table occurrence in which the record stands.
    virtual HBSerialKey<5> GetCalcTableKey() const = 0;

    /// One repetition of a field of this record or of the first related one, with the text being typed into it. Having
    /// no such record or repetition gives the empty value, as do `kRecordMissing` and `kRepetitionInvalid`.
    virtual Error ReadCalcField(const HBSerialKey<5>& context, const DBFieldSpec& field, uint16_t summaryLevel,
                                DBData& value) const = 0;
    /// Visits every repetition of a field (the spec's own is ignored): of this record, or of each related one in order.
    virtual Error ForEachCalcValue(const HBSerialKey<5>& context, const DBFieldSpec& field,
                                   const std::function<void(const DBData&)>& visit) const = 0;

    /// Asked of a portal row: whether `table` is the row's occurrence or lies beyond it as seen from `parent`, so that
    /// its fields are read from the row.
    virtual bool LeadsToTable(const DBCalcRecord& parent, const HBSerialKey<5>& table) const = 0;

    /// Answers `kFoundCount`, `kTableRecordCount`, `kRecordNumber`, `kSortState`, `kRecordID`,
    /// `kRecordModificationCount` and `kRecordAccess`.
    virtual Error GetRecordValue(DBGetId id, DBData& value) const = 0;

protected:
    ~DBCalcRecord() = default;
};

}  // namespace Zelto
