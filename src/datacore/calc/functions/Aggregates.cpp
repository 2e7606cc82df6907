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

/// Visits the values that are not empty, up to the first that is `?`, which sets `failed`: a value worked out from
/// them all would be worked out from it.
Error ForEachValue(Call call, bool& failed, const std::function<void(const DBData&)>& visit) {
    failed = false;
    const std::function<void(const DBData&)> visitFilled = [&visit, &failed](const DBData& value) {
        failed |= value.IsFailure();
        if (!failed && !value.IsEmpty()) visit(value);
    };
    const DBData::Temp value = DBData::GetTempDBData();
    for (const DBCalcPtr& operand : call.operands) {
        if (const auto* field = dynamic_cast<const DBFieldRefArg*>(operand.get())) {
            if (Error error = call.solver.ForEachFieldValue(field->GetFieldSpec(), visitFilled)) return error;
        } else {
            if (Error error = call.solver.Evaluate(*operand, *value)) return error;
            visitFilled(*value);
        }
        if (failed) return {};
    }
    return {};
}

/// The end of an aggregate whose visits stopped: at an error, which it returns, or at a `?`, which is its result.
Error Stopped(Call call, Error error, Type type = Type::kText) { return error ? error : call.ReturnInvalid(type); }

Error Total(Call call, bool average) {
    FixPt sum;
    int64_t count = 0;
    Type common = Type::kNumber;
    bool failed = false;
    Error error = ForEachValue(call, failed, [&](const DBData& value) {
        const FixPt number = value.GetAsNumber();
        if (number.GetState() == FixPt::State::kNoNumber) return;
        common = count++ == 0 || common == value.GetDataType() ? value.GetDataType() : Type::kNumber;
        sum += number;
    });
    if (error || failed) return Stopped(call, error, Type::kNumber);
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
    return {};
}

/// Returns the value that lies furthest in the direction of `sign`.
Error Extreme(Call call, int sign) {
    DBData& best = call.result;
    best.Clear();
    bool failed = false;
    Error error = ForEachValue(call, failed, [&best, sign](const DBData& value) {
        if (!value.IsValid()) return;
        if (best.IsEmpty() || value.Compare(best) * sign > 0) best = value;
    });
    return error || failed ? Stopped(call, error) : Error();
}

}  // namespace

Error Sum(Call call) { return Total(call, false); }

Error Average(Call call) { return Total(call, true); }

Error Min(Call call) { return Extreme(call, -1); }

Error Max(Call call) { return Extreme(call, 1); }

Error Count(Call call) {
    int64_t count = 0;
    bool failed = false;
    Error error = ForEachValue(call, failed, [&count](const DBData&) { ++count; });
    if (error || failed) return Stopped(call, error, Type::kNumber);
    return call.Return(count);
}

Error List(Call call) {
    call.ReturnText({});
    Text& list = call.result.GetWritableText();
    bool tooLong = false;
    bool failed = false;
    Error error = ForEachValue(call, failed, [&](const DBData& value) {
        tooLong |= list.size() + value.GetAsView().size() >= DBCalcSolver::kMaxTextLength;
        if (tooLong) return;
        if (!list.empty()) list.Append(Unicode::kReturn);
        list.Append(value.GetAsText());
    });
    if (error || failed) return Stopped(call, error);
    return tooLong ? Error::kOutOfMemory : Error();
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
