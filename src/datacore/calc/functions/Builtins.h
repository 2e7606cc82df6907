#pragma once

#include <vector>

#include "datacore/calc/functions/DBCalcOperation.h"

/// The implementations behind the function table, by source file. docs/formulas.md says what each does.
namespace Zelto::Builtins {

using Call = const DBCalcCall&;
using Function = Error(Call);

// Operators.cpp
Function Arithmetic, Negate, Join, Logic, Not, FieldRepetition, VariableRepetition;
/// Evaluates its own operands, which it takes as `operands` says.
Error Comparison(Call call);

// ControlFunctions.cpp
Function Case, Let, Self, IsEmpty, IsValid;
Error Convert(Call call, DBDataType type);

// TextFunctions.cpp
Function Position, Occurrences, Replace, Trim, Upper, Lower, TitleCase, Exact, ValueAt, ValuePosition;
enum class Unit { kCharacter, kWord, kValue };
enum class Side { kLeft, kMiddle, kRight };
Error CountUnits(Call call, Unit unit);
Error Slice(Call call, Unit unit, Side side);
/// The pieces of `text` between the places where `separator` stands, found as Replace finds it.
std::vector<std::u16string_view> SplitAtEach(std::u16string_view text, std::u16string_view separator);

// NumberFunctions.cpp
Function Round, Truncate, Mod, Abs, Sqrt;
Function Date, Time, TimeStamp, Year, Month, Day, DayOfWeek, Hour, Minute, Seconds;

// Aggregates.cpp
Function Sum, Count, Average, Min, Max, List;
/// Its operands are field references, as the tree builder makes sure.
Function GetSummary;

// JsonFunctions.cpp
Function JSONGetElement, JSONSetElement, JSONDeleteElement, JSONListKeys, JSONListValues, JSONMakeArray;
enum JsonType { kJsonRaw, kJsonString, kJsonNumber, kJsonObject, kJsonArray, kJsonBoolean, kJsonNull };

// FileFunctions.cpp
Function Get, DisplayLanguage, ObjectAttribute, ObjectOwnerInfo, ObjectUUID, AddonInfo, PortalRecordIDs,
    LayoutDescription, SetModelTokensUsed, RunDataRequest;

}  // namespace Zelto::Builtins
