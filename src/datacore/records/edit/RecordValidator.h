#pragma once

#include "datacore/records/cursor/RecordReader.h"

namespace Zelto {

/// Checks the rules of fields. Each breach is a DBFieldError, about which the handler decides.
class RecordValidator {
public:
    /// Outside data entry, only fields that are always validated are.
    RecordValidator(const DBTransaction& transaction, InteractiveErrorHandler* handler, bool isDataEntry);

    bool HasWork(const TablePlan& plan) const;

    /// The rules that concern a value alone. `overridden` is set when the handler has accepted a breach.
    Error CheckValue(const DBRecordCursor& cursor, const FieldPlan& field, const DBFieldSpec& spec, const DBData& value,
                     bool& overridden) const;
    /// All rules, for the row of an internal cursor. When the handler ends the transaction, that is kUserCanceled, and
    /// the row is gone.
    Error CheckRecord(const DBRecordCursor& cursor, PendingRow& row) const;
    /// The one rule that another session's commit can break; the handler is not asked.
    Error CheckUniqueness(const DBRecordCursor& cursor, const PendingRow& row) const;

private:
    bool Applies(const FieldPlan& field) const;
    Error::Code FindValueBreach(const DBRecordCursor& cursor, const FieldPlan& field, const DBData& value) const;
    Error::Code FindBreach(const DBRecordCursor& cursor, const PendingRow& row, const FieldPlan& field,
                           int16_t& repetition) const;
    /// `unknown` when the records cannot all be searched, say because the search was cancelled.
    bool IsInOtherRecord(const DBRecordCursor& cursor, const FieldPlan& field, const DBData& value, bool unknown) const;
    Error Report(Error::Code code, const DBRecordCursor& cursor, const DBFieldSpec& spec) const;

    const DBTransaction& mTransaction;
    InteractiveErrorHandler* mHandler;
    bool mIsDataEntry;
};

}  // namespace Zelto
