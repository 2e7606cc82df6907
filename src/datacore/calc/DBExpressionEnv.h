#pragma once

#include <cstdint>

#include "datacore/calc/DBCalcRecord.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBData;
class DBFieldSpec;
class DBFileUser;

/// Where in a file a formula stands.
struct DBCalcContext {
    /// The table occurrence; with `KUnknown`, that of the record.
    HBSerialKey<5> tableKey = KUnknown;
    /// The repetition being calculated, which is the one read of fields that repeat as often.
    int16_t repetition = 1;
    /// Set for a formula that a window evaluates, as opposed to one of the schema.
    bool inWindow = false;
    HBSerialKey<5> layoutKey = KUnknown;
    HBSerialKey<5> objectKey = KUnknown;
};

/// Everything that one evaluation can see. It owns none of it.
struct DBExpressionEnv : DBCalcContext {
    DBExpressionEnv() = default;
    explicit DBExpressionEnv(const DBFileUser& fileUser) : file(&fileUser) {}
    /// Where a formula stands, with nothing to see yet.
    explicit DBExpressionEnv(const DBCalcContext& context) : DBCalcContext(context) {}

    /// Either record may be null; cursors convert to them.
    void Setup(const DBFileUser& fileUser, const HBSerialKey<5>& table, const DBCalcRecord* currentRecord,
               const DBCalcRecord* currentPortalRow = nullptr);

    /// The portal row when the fields of `table` are read from it, else the record.
    const DBCalcRecord* GetRecord(const HBSerialKey<5>& table) const;
    const DBCursor* GetCursor(const HBSerialKey<5>& table) const;
    const DBCursor* GetCursor() const { return record ? record->AsCursor() : nullptr; }

    const DBFileUser* file = nullptr;
    const DBCalcRecord* record = nullptr;
    const DBCalcRecord* portalRow = nullptr;
    /// What Self stands for: this value, or else this field of the record.
    const DBData* self = nullptr;
    const DBFieldSpec* selfField = nullptr;
    uint16_t summaryLevel = DBCalcRecord::kNoSummaryLevel;
};

}  // namespace Zelto
