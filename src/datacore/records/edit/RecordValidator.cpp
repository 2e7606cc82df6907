#include "datacore/records/edit/RecordValidator.h"

#include <algorithm>

#include "basekit/text/TextIterator.h"
#include "datacore/catalog/InteractiveErrorHandler.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/edit/DBFieldError.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/edit/HeldRows.h"
#include "datacore/records/find/DBFindCriterion.h"
#include "datacore/records/find/TableSearch.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListIterPtr.h"

namespace Zelto {
namespace {

/// The limit of a container counts in these.
constexpr uint64_t kBytesPerLengthUnit = 1000;

bool IsChanged(const PendingRow& row, const FieldPlan& field, int16_t repetition) {
    return RowImage::Find(row.image, field.id, repetition) != RowImage::Find(row.original, field.id, repetition);
}

bool IsOverridden(const PendingRow& row, const FieldPlan& field) {
    return std::ranges::find(row.overridden, field.id) != row.overridden.end();
}

Error::Code FindTypeBreach(const FieldPlan& field, const DBData& value, bool isDataEntry) {
    const DBFieldDefinition& rules = field.definition;
    if (isDataEntry && IsDateOrTimeType(field.type) && !value.IsValid()) {
        return field.type == DBDataType::kTime ? Error::kTimeInvalid : Error::kDateInvalid;
    }
    if (rules.Has(DBField::kStrictNumber) && value.GetAsNumber().GetState() != FixPt::State::kValid) {
        return Error::kNumberInvalid;
    }
    if (rules.Has(DBField::kStrictFourDigitYear)) {
        const DateTime date = value.GetAsDate();
        if (!date.IsValid() || !date.HasFourDigitYear()) return Error::kDateInvalid;
    }
    if (rules.Has(DBField::kStrictTimeOfDay)) {
        const DateTime time = value.GetAsTime();
        const int64_t micros = time.GetMicrosSinceEpoch();
        if (!time.IsValid() || micros < 0 || micros >= DateTime::kMicrosPerDay) return Error::kTimeInvalid;
    }
    return Error::kNone;
}

bool IsInRange(const FieldPlan& field, const DBData& value) {
    const auto compareWith = [&](const HBAbstractKey& limit) {
        DBData bound;
        bound.SetAsText(field.member.GetMemberText(limit), value.GetLocale(), field.type);
        return bound.IsEmpty() ? 0 : value.Compare(bound);
    };
    return value.IsValid() && compareWith(KMinValue) >= 0 && compareWith(KMaxValue) <= 0;
}

bool IsTooLong(const FieldPlan& field, const DBData& value) {
    const uint64_t limit = field.definition.maxDataLength;
    if (limit == 0) return false;
    if (value.HasBinaryData())
        return value.GetBinaryData().GetData(QuadChar::kType_MAIN).size() > limit * kBytesPerLengthUnit;
    // The second half of a pair of surrogates is no character of its own.
    const auto startsCharacter = [](char16_t unit) { return (unit & 0xFC00) != 0xDC00; };
    return !field.definition.IsContainer() &&
           static_cast<uint64_t>(std::ranges::count_if(value.GetAsView(), startsCharacter)) > limit;
}

/// Check boxes keep several items, one to a line.
bool IsInValueList(const DBRecordCursor& cursor, const FieldPlan& field, const DBData& value) {
    const DBRecordCursor record = RecordReader::MakeInternal(cursor);
    const DBValueList list(record.GetFileUser(), field.member.GetValidValueListKey());
    DBValueListIterPtr items;
    if (const Error error = items.Setup(list, &record, record.GetTableKey(), field.type, value.GetLocale())) {
        return error == Error::kValueListMissing;
    }
    DBData item;
    return std::ranges::all_of(TextIterator::GetValues(value.GetAsView()), [&](std::u16string_view line) {
        item.SetAsText(line, value.GetLocale(), field.type);
        return line.empty() || items.GetIndexOfValue(item) != DBValueListIterPtr::kNotFound;
    });
}

bool MeetsFormula(const DBRecordCursor& cursor, const FieldPlan& field, int16_t repetition) {
    const DBRecordCursor record = RecordReader::MakeInternal(cursor);
    const DBFieldSpec self(record.GetTableProxy().GetTableKey(), field.GetKey(), repetition);
    const DBData::Temp result = DBData::GetTempDBData();
    return !field.validation->Solve(*result, &record, nullptr, nullptr, &self) && result->GetAsBoolean();
}

}  // namespace

RecordValidator::RecordValidator(const DBTransaction& transaction, InteractiveErrorHandler* handler, bool isDataEntry)
    : mTransaction(transaction),
      mHandler(handler),
      mIsDataEntry(isDataEntry && !(handler && handler->ShouldSkipValidate())) {}

bool RecordValidator::HasWork(const TablePlan& plan) const {
    return !mTransaction.GetSkipValidation() &&
           (mIsDataEntry ? !plan.GetValidated().empty() : plan.IsAlwaysValidated());
}

bool RecordValidator::Applies(const FieldPlan& field) const {
    return !mTransaction.GetSkipValidation() && (mIsDataEntry || field.definition.Has(DBField::kValidateAlways));
}

Error RecordValidator::Report(Error::Code code, const DBRecordCursor& cursor, const DBFieldSpec& spec) const {
    Error error = DBFieldError(code, cursor.GetFileUser(), spec, cursor.GetRowKey());
    if (mHandler) mHandler->Process(error);
    return error;
}

Error::Code RecordValidator::FindValueBreach(const DBRecordCursor& cursor, const FieldPlan& field,
                                             const DBData& value) const {
    if (value.IsEmpty()) return Error::kNone;
    const DBFieldDefinition& rules = field.definition;
    if (const Error::Code breach = FindTypeBreach(field, value, mIsDataEntry)) return breach;
    if (rules.Has(DBField::kMaxLength) && IsTooLong(field, value)) return Error::kValueTooLong;
    if (rules.Has(DBField::kInRange) && !IsInRange(field, value)) return Error::kValueOutOfRange;
    if (rules.Has(DBField::kInValueList) && !IsInValueList(cursor, field, value)) return Error::kValueNotInList;
    return Error::kNone;
}

Error RecordValidator::CheckValue(const DBRecordCursor& cursor, const FieldPlan& field, const DBFieldSpec& spec,
                                  const DBData& value, bool& overridden) const {
    const Error::Code breach = Applies(field) ? FindValueBreach(cursor, field, value) : Error::kNone;
    if (!breach) return {};
    const Error error = Report(breach, cursor, spec);
    overridden = !error;
    return error;
}

bool RecordValidator::IsInOtherRecord(const DBRecordCursor& cursor, const FieldPlan& field, const DBData& value,
                                      bool unknown) const {
    TableSearch search(cursor.GetFileUser(), cursor.GetTableKey(), RecordReader::Sight::kInternal);
    DBRidList records = search.GetRecords();
    // A rule that could not be checked counts as broken.
    if (search.Narrow(field, DBFindCriterion::MatchValue(value, field.tree), records)) return unknown;
    return std::ranges::any_of(records.ToVector(), [&](DBRecordId id) {
        // Of the new records of one commit the first keeps a value, and the later ones are refused.
        const PendingRow* other = cursor.GetTableProxy().GetView().FindPending(id, mTransaction.GetID());
        return id != cursor.GetRecordId() && !(other && other->isNew && id > cursor.GetRecordId());
    });
}

Error::Code RecordValidator::FindBreach(const DBRecordCursor& cursor, const PendingRow& row, const FieldPlan& field,
                                        int16_t& repetition) const {
    const DBFieldDefinition& rules = field.definition;
    const DBData::Temp value = DBData::GetTempDBData();
    bool hasValue = false;
    for (repetition = 1; field.HasRepetition(repetition); ++repetition) {
        hasValue = hasValue || !RowImage::Find(row.image, field.id, repetition).empty();
        const bool changed = IsChanged(row, field, repetition);
        if (changed && !RecordReader::Of(cursor).ReadField(*value, field, repetition) && !value->IsEmpty()) {
            if (const Error::Code breach = FindValueBreach(cursor, field, *value)) return breach;
            if (rules.Has(DBField::kUnique) && IsInOtherRecord(cursor, field, *value, true))
                return Error::kValueNotUnique;
            if (rules.Has(DBField::kExisting) && !IsInOtherRecord(cursor, field, *value, false))
                return Error::kValueNotExisting;
        }
        const bool solves =
            field.validation && (changed || (repetition == 1 && rules.Has(DBField::kValidateCalculationAlways)));
        if (solves && !MeetsFormula(cursor, field, repetition)) return Error::kValidationCalcFailed;
    }
    repetition = 1;
    return rules.Has(DBField::kNotEmpty) && !hasValue ? Error::kValueRequired : Error::kNone;
}

Error RecordValidator::CheckRecord(const DBRecordCursor& cursor, PendingRow& row) const {
    const uint64_t generation = mTransaction.GetHeldRows().generation;
    for (const FieldPlan* field : RecordReader::Of(cursor).Plan().GetValidated()) {
        if (!Applies(*field) || IsOverridden(row, *field)) continue;
        int16_t repetition = 1;
        const Error::Code breach = FindBreach(cursor, row, *field, repetition);
        if (!breach) continue;
        const Error error = Report(breach, cursor, {cursor.GetTableKey(), field->GetKey(), repetition});
        if (mTransaction.GetHeldRows().generation != generation) return Error::kUserCanceled;
        if (error) return error;
        row.overridden.push_back(field->id);
    }
    return {};
}

Error RecordValidator::CheckUniqueness(const DBRecordCursor& cursor, const PendingRow& row) const {
    DBData value;
    for (const FieldPlan* field : RecordReader::Of(cursor).Plan().GetValidated()) {
        if (!field->definition.Has(DBField::kUnique) || !Applies(*field) || IsOverridden(row, *field)) continue;
        for (int16_t repetition = 1; field->HasRepetition(repetition); ++repetition) {
            if (!IsChanged(row, *field, repetition) || RecordReader::Of(cursor).ReadField(value, *field, repetition))
                continue;
            if (value.IsEmpty() || !IsInOtherRecord(cursor, *field, value, true)) continue;
            return DBFieldError(Error::kValueNotUnique, cursor.GetFileUser(),
                                {cursor.GetTableKey(), field->GetKey(), repetition}, cursor.GetRowKey());
        }
    }
    return {};
}

}  // namespace Zelto
