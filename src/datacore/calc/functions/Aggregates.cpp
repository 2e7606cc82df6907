// Functions over many values: their arguments, where a field stands for all its repetitions and related records.

#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/functions/Builtins.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBSortSpec.h"

namespace Zelto::Builtins {

namespace {

using Type = DBDataType;

/// The summary level of a whole set, below the levels of its sort's fields.
constexpr uint16_t kWholeSetLevel = 0;

/// Visits the values that are not empty.
Error ForEachValue(Call call, const std::function<void(const DBData&)>& visit) {
    const std::function<void(const DBData&)> visitFilled = [&visit](const DBData& value) {
        if (!value.IsEmpty()) visit(value);
    };
    const DBData::Temp value = DBData::GetTempDBData();
    for (const DBCalcPtr& operand : call.operands) {
        if (const auto* field = dynamic_cast<const DBFieldRefArg*>(operand.get())) {
            if (Error error = call.solver.ForEachFieldValue(field->GetFieldSpec(), visitFilled)) return error;
        } else {
            if (Error error = call.solver.Evaluate(*operand, *value)) return error;
            visitFilled(*value);
        }
    }
    return {};
}

Error Total(Call call, bool average) {
    FixPt sum;
    int64_t count = 0;
    Type common = Type::kNumber;
    Error error = ForEachValue(call, [&](const DBData& value) {
        const FixPt number = value.GetAsNumber();
        if (number.GetState() == FixPt::State::kNoNumber) return;
        common = count++ == 0 || common == value.GetDataType() ? value.GetDataType() : Type::kNumber;
        sum += number;
    });
    if (average && count != 0) sum /= count;

    if (count == 0) {
        call.result.Clear(Type::kNumber);
    } else if (common == Type::kTime) {
        DateTime duration = DateTime::FromTimeSeconds(sum);
        duration.SetTimeStyle(DateTime::TimeStyle::kTwentyFourHour);
        call.result.SetDateTime(duration, common);
    } else {
        call.result.SetAsNumber(sum, average && IsDateOrTimeType(common) ? common : Type::kNumber);
    }
    return error;
}

/// Returns the value that lies furthest in the direction of `sign`.
Error Extreme(Call call, int sign) {
    DBData& best = call.result;
    best.Clear();
    return ForEachValue(call, [&best, sign](const DBData& value) {
        if (best.IsFailure() || (!value.IsValid() && !value.IsFailure())) return;
        if (best.IsEmpty() || value.IsFailure() || value.Compare(best) * sign > 0) best = value;
    });
}

}  // namespace

Error Sum(Call call) { return Total(call, false); }

Error Average(Call call) { return Total(call, true); }

Error Min(Call call) { return Extreme(call, -1); }

Error Max(Call call) { return Extreme(call, 1); }

Error Count(Call call) {
    int64_t count = 0;
    Error error = ForEachValue(call, [&count](const DBData&) { ++count; });
    call.Return(count);
    return error;
}

Error List(Call call) {
    call.ReturnText({});
    Text& list = call.result.GetWritableText();
    bool tooLong = false;
    Error error = ForEachValue(call, [&](const DBData& value) {
        tooLong |= list.size() + value.GetAsView().size() >= DBCalcSolver::kMaxTextLength;
        if (tooLong) return;
        if (!list.empty()) list.Append(Unicode::kReturn);
        list.Append(value.GetAsText());
    });
    return tooLong ? Error::kOutOfMemory : error;
}

Error GetSummary(Call call) {
    call.result.Clear();
    const DBFieldSpec& summary = static_cast<const DBFieldRefArg&>(*call.operands[0]).GetFieldSpec();
    const DBFieldSpec& breakField = static_cast<const DBFieldRefArg&>(*call.operands[1]).GetFieldSpec();
    // The summary field as its own break field summarizes the whole set.
    uint16_t level = kWholeSetLevel;
    if (breakField.GetFieldKey() != summary.GetFieldKey() || breakField.GetTableKey() != summary.GetTableKey()) {
        const DBCursor* cursor = call.solver.GetEnv().GetCursor();
        if (!cursor) return {};
        const DBSortSpec order = cursor->GetSortSpec();
        level = order.FindEntryLevel(breakField);
        const bool isOwn = breakField.GetTableKey() == KUnknown || cursor->IsSameBaseTable(breakField.GetTableKey());
        if (level == 0 && isOwn) level = order.FindEntryLevel({cursor->GetTableKey(), breakField.GetFieldKey()});
        // A set that is not sorted by the break field has no groups of it.
        if (level == 0) return {};
    }
    return call.solver.ReadField(summary, 1, level, call.result);
}

}  // namespace Zelto::Builtins
