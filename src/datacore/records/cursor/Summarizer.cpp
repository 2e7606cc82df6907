/*
 * Folds the values of one field over a set of records into a few running sums, from which the
 * summary is worked out only at the end. Add checks the field and the rights, then walks the
 * records and hands each value that is not empty to AddValue, which keeps what the operation
 * needs. GetResult turns that state into a value and changes nothing, so further records can be
 * added and the result asked for again. The sums are never reset, so each new summary needs a new
 * object.
 */
#include "datacore/records/cursor/Summarizer.h"

#include "datacore/records/cursor/RecordReader.h"
#include "datacore/records/find/RecordProgress.h"

namespace Zelto {

using Definition = DBField::SummaryDef;
using Operation = Definition::Operation;

// The definition is copied, so the plan need not outlive the summarizer. The repetition matters
// only to a summary that treats repetitions individually.
Summarizer::Summarizer(const FieldPlan& summary, int16_t repetition)
    : mDefinition(summary.summary), mRepetition(repetition) {}

Error Summarizer::Add(DBRecordCursor& cursor, std::span<const DBRecordId> records) {
    RecordReader& reader = RecordReader::Of(cursor);
    const FieldPlan* field = reader.Plan().Find(mDefinition.field.GetFieldKey());
    if (!field || field->source == FieldPlan::Source::kSummary) return Error::kFieldMissing;
    const bool seesField = reader.Rights().GetLevel(*field) >= DBAccessLevel::kReadOnly;
    // Internal eyes go on without the right to see the field; for an account the whole summary
    // fails before any record is read.
    if (!seesField && reader.GetSight() == RecordReader::Sight::kAccount) return Error::kRecordAccessDenied;
    const bool weighted = mDefinition.operation == Operation::kAverage && mDefinition.Has(Definition::kVariant);
    const FieldPlan* weights = weighted ? reader.Plan().Find(mDefinition.auxField.GetFieldKey()) : nullptr;
    if (weighted && !weights) return Error::kFieldMissing;
    mType = field->type;
    mLocale = reader.View().GetLocale();

    // A field with 3 repetitions gives up to 3 values for each record, unless the summary is
    // individual: then, for repetition 2, the loop runs from 2 to 2.
    const bool individually = mDefinition.Has(Definition::kIndividualRepetitions);
    const int first = individually ? mRepetition : 1;
    const int last = individually ? mRepetition : field->definition.repetitions;
    DBData value, weight;
    RecordProgress progress(records.size());
    for (const DBRecordId id : records) {
        // Canceling leaves the values of the records already walked in the sums, so a result asked
        // for after this error covers only part of the records.
        if (!progress.Step()) return Error::kUserCanceled;
        RecordReader::MoveTo(cursor, id);
        for (int repetition = first; repetition <= last; ++repetition) {
            // A value that fails to read is passed over like an empty one, and the walk goes on.
            if (reader.ReadField(value, *field, repetition) || value.IsEmpty()) continue;
            // When the weight field lacks the repetition, its first one weighs the value, so a
            // single weight can serve every repetition of the value.
            if (weights) reader.ReadField(weight, *weights, weights->HasRepetition(repetition) ? repetition : 1);
            AddValue(value, weights ? weight.GetAsNumber() : FixPt::kOne);
        }
        ++mRecords;
    }
    return {};
}

void Summarizer::AddValue(const DBData& value, const FixPt& weight) {
    const Operation operation = mDefinition.operation;
    if (operation == Operation::kList) {
        if (!mList.empty()) mList += u'\r';
        mList += value.GetAsView();
    } else if (operation == Operation::kMinimum || operation == Operation::kMaximum) {
        // Returning here skips the count at the end, so mValues stays 0 until there is an extreme
        // to compare with. On a tie the earlier value is kept.
        if (!value.IsValid()) return;
        const int direction = operation == Operation::kMinimum ? -1 : 1;
        if (mValues == 0 || value.Compare(mExtreme) * direction > 0) mExtreme = value;
    } else if (operation != Operation::kCount) {
        const FixPt number = value.GetAsNumber();
        if (!number.IsValid() || !weight.IsValid()) return;
        // Every weight is 1 unless the average is weighted, which makes mSum the plain sum.
        // Weighted, 10 with weight 1 and 20 with weight 3 give 70 over 4, an average of 17.5.
        mSum += number * weight;
        mWeights += weight;
        if (operation == Operation::kStandardDeviation) mSquares += number * number;
    }
    ++mValues;
}

// Works from the sums alone, without a second pass over the values. For 2, 4 and 6 the sum is 12
// and the squares add up to 56, so (56 * 3 - 144) / (3 * 2) is 4 and the deviation 2. The variant
// divides by 3 * 3 instead, which gives about 1.63. A single value without the variant would
// divide by zero, and gets a default FixPt instead.
FixPt Summarizer::GetDeviation() const {
    const FixPt count = mValues;
    const FixPt divisor = mDefinition.Has(Definition::kVariant) ? count : count - 1;
    return divisor.IsZero() ? FixPt() : ((mSquares * count - mSum * mSum) / (count * divisor)).Sqrt();
}

void Summarizer::GetResult(DBData& result) const {
    result.Clear(DBDataType::kNumber);
    result.SetLocale(mLocale);
    if (mValues == 0 && mDefinition.operation != Operation::kCount) return;
    switch (mDefinition.operation) {
        case Operation::kCount: return result.SetAsNumber(mValues);
        case Operation::kTotal:
            // A total of times is still a time, but a total of dates is a plain number; an average
            // keeps either type.
            return result.SetAsNumber(mSum, mType == DBDataType::kTime ? mType : DBDataType::kNumber);
        case Operation::kFraction: return result.SetAsNumber(mSum);
        case Operation::kAverage:
            return result.SetAsNumber(mSum / mWeights, IsDateOrTimeType(mType) ? mType : DBDataType::kNumber);
        case Operation::kStandardDeviation: return result.SetAsNumber(GetDeviation());
        case Operation::kMinimum:
        case Operation::kMaximum: result = mExtreme; return;
        case Operation::kList: result.SetAsText(mList, mLocale); return;
        default: return;
    }
}

}  // namespace Zelto
