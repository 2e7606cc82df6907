// Functions on numbers, dates and times.

#include "datacore/calc/functions/Builtins.h"

namespace Zelto::Builtins {

namespace {

using Type = DBDataType;

// Without a second argument, Round and Truncate work to whole numbers.
int Places(Call call) { return call.Count() > 1 ? call.Number(1).AsLong() : 0; }

/// Returns one part of a date or a time: empty when that is, and invalid when it is none.
template <class Getter>
Error ReturnPart(Call call, Type type, Getter part) {
    const DateTime value = call.Value(0).GetAsDateType(type);
    // The getter runs only on a valid value; std::invoke is needed because the callers pass
    // pointers to members of DateTime.
    if (value.IsValid()) return call.Return(std::invoke(part, value));
    value.IsEmpty() ? call.result.Clear(Type::kNumber) : call.result.SetInvalid(Type::kNumber);
    return {};
}

}  // namespace

Error Round(Call call) { return call.Return(call.Number(0).Round(Places(call))); }

Error Truncate(Call call) { return call.Return(call.Number(0).Truncate(Places(call))); }

Error Mod(Call call) { return call.Return(call.Number(0) % call.Number(1)); }

// A time stays a time and is rebuilt from its seconds, so -90 seconds become 90; other values give
// back a number.
Error Abs(Call call) {
    if (call.Value(0).GetDataType() != Type::kTime) return call.Return(call.Number(0).Abs());
    // The length of a time is shown on the clock that the time is shown on.
    DateTime time = DateTime::FromTimeSeconds(call.Number(0).Abs());
    time.SetTimeStyle(call.Value(0).GetAsTime().GetTimeStyle());
    call.result.SetDateTime(time, Type::kTime);
    return {};
}

Error Sqrt(Call call) { return call.Return(call.Number(0).Sqrt()); }

Error Date(Call call) {
    DateTime date;
    date.SetDate(call.Number(0).AsLong(), call.Number(1).AsLong(), call.Number(2).AsLong(), true);
    call.result.SetDateTime(date, Type::kDate);
    return {};
}

Error Time(Call call) {
    // Minutes and seconds are not held to 59: 1, 30, 15 gives (60 + 30) * 60 + 15 = 5415 seconds,
    // and 0, 90, 15 gives the same.
    DateTime time = DateTime::FromTimeSeconds((call.Number(0) * 60 + call.Number(1)) * 60 + call.Number(2));
    time.SetTimeStyle(DateTime::TimeStyle::kTwentyFourHour);
    call.result.SetDateTime(time, Type::kTime);
    return {};
}

Error TimeStamp(Call call) {
    const DateTime date = call.Value(0).GetAsDate();
    const DateTime time = call.Value(1).GetAsTime();
    // The empty date is tested first, so it gives an empty result even beside an invalid time. An
    // empty time is accepted with a valid date, but an invalid one is not.
    if (date.IsEmpty()) {
        call.result.Clear(Type::kTimeStamp);
    } else if (date.IsValid() && (time.IsValid() || time.IsEmpty())) {
        // Both terms count in seconds, so their sum is the timestamp's number.
        call.result.SetAsNumber(date.GetSecondsSinceEpoch() + time.GetSecondsSinceEpoch(), Type::kTimeStamp);
    } else {
        call.result.SetInvalid(Type::kTimeStamp);
    }
    return {};
}

// The parts of a date differ only in the getter; ReturnPart reads the argument as a date and
// settles the empty and invalid cases.
Error Year(Call call) { return ReturnPart(call, Type::kDate, &DateTime::GetYear); }

Error Month(Call call) { return ReturnPart(call, Type::kDate, &DateTime::GetMonth); }

Error Day(Call call) { return ReturnPart(call, Type::kDate, &DateTime::GetDay); }

Error DayOfWeek(Call call) { return ReturnPart(call, Type::kDate, &DateTime::DayOfWeek); }

// From here on the argument is read as a time instead.
Error Hour(Call call) { return ReturnPart(call, Type::kTime, &DateTime::GetHour); }

Error Minute(Call call) { return ReturnPart(call, Type::kTime, &DateTime::GetMinute); }

Error Seconds(Call call) { return ReturnPart(call, Type::kTime, &DateTime::GetSeconds); }

}  // namespace Zelto::Builtins
