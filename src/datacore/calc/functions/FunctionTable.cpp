// The built-in functions and the parameters of Get(). The codes are stored in formulas and never change.

#include <algorithm>
#include <vector>

#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcNames.h"
#include "datacore/calc/DBGetId.h"
#include "datacore/calc/functions/Builtins.h"

namespace Zelto {

namespace {

using namespace Builtins;
using enum DBCalcFunction::Arguments;
using Entry = DBCalcNameTable::Entry;

// Lets the rows below say `kMany` without the class name. Its value is -1, which both the
// assertion and the split into name lists rely on.
constexpr int16_t kMany = DBCalcFunction::kMany;

// Brings the enumerations `DBOpcode` and `DBGetId` to the 16-bit form in which the tables keep
// their codes. The cast is explicit, so an enumerator above 65535 would be cut down without a
// message. Being `constexpr`, it can be used in the tables, which are built at compile time.
template <class Id>
constexpr uint16_t Code(Id id) {
    return static_cast<uint16_t>(id);
}

/// A function that is a more general one with fixed options.
template <auto function, auto... options>
Error With(Call call) {
    // Each set of options yields a separate function with the plain signature that the `call`
    // column needs: `With<Slice, Unit::kWord, Side::kLeft>` calls `Slice(call, Unit::kWord,
    // Side::kLeft)`.
    return function(call, options...);
}

// Serves names that merely stand for a number. `Constant<1>` is `True`, and
// `Constant<kJsonNumber>` gives 2, the enumerator's position in `JsonType`. Reordering that enum
// would therefore change what such formulas evaluate to.
template <int value>
Error Constant(Call call) {
    return call.Return(value);
}

// A row gives name, code, fewest and most arguments, how they are evaluated, and the function.
// Operators written as symbols have no name and are found by code alone. `If` and `Case` share one
// function, since `If` is a `Case` with at most three operands. `IsEmpty` is `kAny` so that it is
// still called for a failed value, while `IsValid` is lazy because it has to catch the error of
// the evaluation itself. The order of the rows has no effect on lookups by code, as each code
// occurs once.
constexpr DBCalcFunction kFunctions[] = {
    {u"", Code(DBOpcode::kNegate), 1, 1, kLazy, Negate},
    {u"", Code(DBOpcode::kAdd), 2, kMany, kLazy, Arithmetic},
    {u"", Code(DBOpcode::kSubtract), 2, kMany, kLazy, Arithmetic},
    {u"", Code(DBOpcode::kMultiply), 2, kMany, kLazy, Arithmetic},
    {u"", Code(DBOpcode::kDivide), 2, kMany, kLazy, Arithmetic},
    {u"", Code(DBOpcode::kPower), 2, kMany, kLazy, Arithmetic},
    {u"", Code(DBOpcode::kJoin), 2, kMany, kLazy, Join},
    {u"", Code(DBOpcode::kLess), 2, 2, kLazy, Comparison},
    {u"", Code(DBOpcode::kLessEqual), 2, 2, kLazy, Comparison},
    {u"", Code(DBOpcode::kEqual), 2, 2, kLazy, Comparison},
    {u"", Code(DBOpcode::kNotEqual), 2, 2, kLazy, Comparison},
    {u"", Code(DBOpcode::kGreaterEqual), 2, 2, kLazy, Comparison},
    {u"", Code(DBOpcode::kGreater), 2, 2, kLazy, Comparison},
    {u"", Code(DBOpcode::kFieldRepetition), 2, 2, kLazy, FieldRepetition},
    {u"", Code(DBOpcode::kVariableRepetition), 2, 2, kLazy, VariableRepetition},
    {u"and", Code(DBOpcode::kAnd), 2, kMany, kLazy, Logic},
    {u"or", Code(DBOpcode::kOr), 2, kMany, kLazy, Logic},
    {u"xor", Code(DBOpcode::kXor), 2, kMany, kLazy, Logic},
    {u"not", Code(DBOpcode::kNot), 1, 1, kLazy, Not},

    {u"True", 78, 0, 0, kAny, Constant<1>},
    {u"False", 79, 0, 0, kAny, Constant<0>},
    {u"Self", Code(DBOpcode::kSelf), 0, 0, kAny, Self},
    {u"If", 81, 2, 3, kLazy, Case},
    {u"Case", 82, 2, kMany, kLazy, Case},
    {u"Let", Code(DBOpcode::kLet), 2, kMany, kLazy, Let},
    {u"IsEmpty", 84, 1, 1, kAny, IsEmpty},
    {u"IsValid", 85, 1, 1, kLazy, IsValid},
    {u"ToText", 86, 1, 1, kValues, With<Convert, DBDataType::kText>},
    {u"ToNumber", 87, 1, 1, kValues, With<Convert, DBDataType::kNumber>},
    {u"ToDate", 88, 1, 1, kValues, With<Convert, DBDataType::kDate>},
    {u"ToTime", 89, 1, 1, kValues, With<Convert, DBDataType::kTime>},
    {u"ToTimeStamp", 90, 1, 1, kValues, With<Convert, DBDataType::kTimeStamp>},
    {u"ToBoolean", 91, 1, 1, kValues, With<Convert, DBDataType::kBoolean>},

    {u"Length", 96, 1, 1, kValues, With<CountUnits, Unit::kCharacter>},
    {u"Left", 97, 2, 2, kValues, With<Slice, Unit::kCharacter, Side::kLeft>},
    {u"Middle", 98, 3, 3, kValues, With<Slice, Unit::kCharacter, Side::kMiddle>},
    {u"Right", 99, 2, 2, kValues, With<Slice, Unit::kCharacter, Side::kRight>},
    {u"Position", 100, 2, 4, kValues, Position},
    {u"Occurrences", 101, 2, 2, kValues, Occurrences},
    {u"Replace", 102, 3, 3, kValues, Replace},
    {u"Trim", 103, 1, 1, kValues, Trim},
    {u"Upper", 104, 1, 1, kValues, Upper},
    {u"Lower", 105, 1, 1, kValues, Lower},
    {u"TitleCase", 106, 1, 1, kValues, TitleCase},
    {u"Exact", 107, 2, 2, kValues, Exact},
    {u"WordCount", 108, 1, 1, kValues, With<CountUnits, Unit::kWord>},
    {u"LeftWords", 109, 2, 2, kValues, With<Slice, Unit::kWord, Side::kLeft>},
    {u"MiddleWords", 110, 3, 3, kValues, With<Slice, Unit::kWord, Side::kMiddle>},
    {u"RightWords", 111, 2, 2, kValues, With<Slice, Unit::kWord, Side::kRight>},
    {u"ValueCount", 112, 1, 1, kValues, With<CountUnits, Unit::kValue>},
    {u"LeftValues", 113, 2, 2, kValues, With<Slice, Unit::kValue, Side::kLeft>},
    {u"MiddleValues", 114, 3, 3, kValues, With<Slice, Unit::kValue, Side::kMiddle>},
    {u"RightValues", 115, 2, 2, kValues, With<Slice, Unit::kValue, Side::kRight>},
    {u"ValueAt", 116, 2, 2, kValues, ValueAt},
    {u"ValuePosition", 117, 2, 2, kValues, ValuePosition},

    {u"Round", 128, 1, 2, kValues, Round},
    {u"Truncate", 129, 1, 2, kValues, Truncate},
    {u"Mod", 130, 2, 2, kValues, Mod},
    {u"Abs", 131, 1, 1, kValues, Abs},
    {u"Sqrt", 132, 1, 1, kValues, Sqrt},

    {u"Date", 140, 3, 3, kValues, Date},
    {u"Time", 141, 3, 3, kValues, Time},
    {u"TimeStamp", 142, 2, 2, kValues, TimeStamp},
    {u"Year", 143, 1, 1, kValues, Year},
    {u"Month", 144, 1, 1, kValues, Month},
    {u"Day", 145, 1, 1, kValues, Day},
    {u"DayOfWeek", 146, 1, 1, kValues, DayOfWeek},
    {u"Hour", 147, 1, 1, kValues, Hour},
    {u"Minute", 148, 1, 1, kValues, Minute},
    {u"Seconds", 149, 1, 1, kValues, Seconds},

    {u"Sum", 160, 1, kMany, kLazy, Sum},
    {u"Count", 161, 1, kMany, kLazy, Count},
    {u"Average", 162, 1, kMany, kLazy, Average},
    {u"Min", 163, 1, kMany, kLazy, Min},
    {u"Max", 164, 1, kMany, kLazy, Max},
    {u"List", 165, 1, kMany, kLazy, List},
    {u"GetSummary", Code(DBOpcode::kGetSummary), 2, 2, kLazy, GetSummary},

    {u"JSONGetElement", 176, 2, 2, kValues, JSONGetElement},
    {u"JSONSetElement", 177, 2, kMany, kGrouped, JSONSetElement},
    {u"JSONDeleteElement", 178, 2, 2, kValues, JSONDeleteElement},
    {u"JSONListKeys", 179, 1, 2, kValues, JSONListKeys},
    {u"JSONListValues", 180, 1, 2, kValues, JSONListValues},
    {u"JSONMakeArray", 181, 3, 3, kValues, JSONMakeArray},
    {u"JSONRaw", 184, 0, 0, kAny, Constant<kJsonRaw>},
    {u"JSONString", 185, 0, 0, kAny, Constant<kJsonString>},
    {u"JSONNumber", 186, 0, 0, kAny, Constant<kJsonNumber>},
    {u"JSONObject", 187, 0, 0, kAny, Constant<kJsonObject>},
    {u"JSONArray", 188, 0, 0, kAny, Constant<kJsonArray>},
    {u"JSONBoolean", 189, 0, 0, kAny, Constant<kJsonBoolean>},
    {u"JSONNull", 190, 0, 0, kAny, Constant<kJsonNull>},

    {u"Get", Code(DBOpcode::kGet), 1, 1, kLazy, Get},
    {u"DisplayLanguage", 200, 0, 0, kAny, DisplayLanguage},
    {u"ObjectAttribute", Code(DBOpcode::kObjectAttribute), 2, 4, kValues, ObjectAttribute},
    {u"ObjectOwnerInfo", 202, 1, 1, kValues, ObjectOwnerInfo},
    {u"ObjectUUID", 203, 0, 2, kValues, ObjectUUID},
    {u"AddonInfo", 204, 1, 1, kValues, AddonInfo},
    {u"PortalRecordIDs", 205, 1, 1, kValues, PortalRecordIDs},
    {u"LayoutDescription", 206, 0, 1, kValues, LayoutDescription},
    {u"SetModelTokensUsed", Code(DBOpcode::kSetModelTokensUsed), 1, 1, kValues, SetModelTokensUsed},
    {u"RunDataRequest", Code(DBOpcode::kRunDataRequest), 1, 1, kValues, RunDataRequest},
};

// Checks the table at compile time, so a row that breaks a rule stops the build.
// `DBCalcOperation::Evaluate` depends on the first rule for the size of its array, and `Find` on
// the second, since it returns the first row with a code and would never reach another.
static_assert(std::ranges::all_of(kFunctions, [](const DBCalcFunction& function) {
    // The conversion to `size_t` turns `kMany` from -1 into the largest value there is, so a row
    // without an upper limit passes only if it is lazy or grouped. As a signed number, -1 would
    // slip under the limit of 4. `Position` and `ObjectAttribute`, with four arguments, just fit.
    const bool fits = function.arguments >= kLazy || size_t(function.maxArguments) <= DBCalcFunction::kMaxValues;
    // The count includes the row being checked, so 1 means that no other row has the code.
    return fits && std::ranges::count(kFunctions, function.code, &DBCalcFunction::code) == 1;
}));

// A row only makes the name known and ties it to its number. The number comes back to `Get` as the
// opcode of its operand, is cast to `DBGetId` again, and is answered by the file user's
// `GetValue`. These codes are a set apart from those of the functions, and the assertion above
// does not look at them.
constexpr Entry kGetParameters[] = {
    {u"Platform", Code(DBGetId::kPlatform)},
    {u"CurrentDate", Code(DBGetId::kCurrentDate)},
    {u"LastError", Code(DBGetId::kLastError)},
    {u"ActiveFieldName", Code(DBGetId::kActiveFieldName)},
    {u"FileName", Code(DBGetId::kFileName)},
    {u"FilePath", Code(DBGetId::kFilePath)},
    {u"FoundCount", Code(DBGetId::kFoundCount)},
    {u"AccountName", Code(DBGetId::kAccountName)},
    {u"LayoutCount", Code(DBGetId::kLayoutCount)},
    {u"LayoutName", Code(DBGetId::kLayoutName)},
    {u"LayoutNumber", Code(DBGetId::kLayoutNumber)},
    {u"PrivilegeSetName", Code(DBGetId::kPrivilegeSetName)},
    {u"WindowMode", Code(DBGetId::kWindowMode)},
    {u"UserName", Code(DBGetId::kUserName)},
    {u"PageNumber", Code(DBGetId::kPageNumber)},
    {u"UUID", Code(DBGetId::kUUID)},
    {u"ActivePortalRow", Code(DBGetId::kActivePortalRow)},
    {u"TableRecordCount", Code(DBGetId::kTableRecordCount)},
    {u"RecordNumber", Code(DBGetId::kRecordNumber)},
    {u"ActiveRepetition", Code(DBGetId::kActiveRepetition)},
    {u"RequestCount", Code(DBGetId::kRequestCount)},
    {u"ScreenDepth", Code(DBGetId::kScreenDepth)},
    {u"ScreenHeight", Code(DBGetId::kScreenHeight)},
    {u"ScreenWidth", Code(DBGetId::kScreenWidth)},
    {u"ScriptName", Code(DBGetId::kScriptName)},
    {u"SortState", Code(DBGetId::kSortState)},
    {u"SystemVersion", Code(DBGetId::kSystemVersion)},
    {u"CurrentTime", Code(DBGetId::kCurrentTime)},
    {u"LastMessageChoice", Code(DBGetId::kLastMessageChoice)},
    {u"ModifierKeys", Code(DBGetId::kModifierKeys)},
    {u"RecordID", Code(DBGetId::kRecordID)},
    {u"RecordModificationCount", Code(DBGetId::kRecordModificationCount)},
    {u"ActiveFieldValue", Code(DBGetId::kActiveFieldValue)},
    {u"LastErrorDetail", Code(DBGetId::kLastErrorDetail)},
    {u"LayoutAccess", Code(DBGetId::kLayoutAccess)},
    {u"RecordAccess", Code(DBGetId::kRecordAccess)},
    {u"HighContrast", Code(DBGetId::kHighContrast)},
    {u"ToolbarState", Code(DBGetId::kToolbarState)},
    {u"ViewStyle", Code(DBGetId::kViewStyle)},
    {u"WindowName", Code(DBGetId::kWindowName)},
    {u"WindowHeight", Code(DBGetId::kWindowHeight)},
    {u"WindowLeft", Code(DBGetId::kWindowLeft)},
    {u"WindowTop", Code(DBGetId::kWindowTop)},
    {u"WindowVisible", Code(DBGetId::kWindowVisible)},
    {u"WindowWidth", Code(DBGetId::kWindowWidth)},
    {u"ActiveTableName", Code(DBGetId::kActiveTableName)},
    {u"SelectionLength", Code(DBGetId::kSelectionLength)},
    {u"SelectionStart", Code(DBGetId::kSelectionStart)},
    {u"SystemLanguage", Code(DBGetId::kSystemLanguage)},
    {u"LayoutTableName", Code(DBGetId::kLayoutTableName)},
    {u"ScriptParameter", Code(DBGetId::kScriptParameter)},
    {u"CurrentTimeStamp", Code(DBGetId::kCurrentTimeStamp)},
    {u"DesktopHeight", Code(DBGetId::kDesktopHeight)},
    {u"DesktopWidth", Code(DBGetId::kDesktopWidth)},
    {u"ContentHeight", Code(DBGetId::kContentHeight)},
    {u"ContentWidth", Code(DBGetId::kContentWidth)},
    {u"CurrentTimeStampUTC", Code(DBGetId::kCurrentTimeStampUTC)},
    {u"EvaluatedRepetition", Code(DBGetId::kEvaluatedRepetition)},
    {u"AllowAbort", Code(DBGetId::kAllowAbort)},
    {u"ErrorCapture", Code(DBGetId::kErrorCapture)},
    {u"RequestOmits", Code(DBGetId::kRequestOmits)},
    {u"OpenRecordCount", Code(DBGetId::kOpenRecordCount)},
    {u"RecordState", Code(DBGetId::kRecordState)},
    {u"ScriptResult", Code(DBGetId::kScriptResult)},
    {u"QuickFindEnabled", Code(DBGetId::kQuickFindEnabled)},
    {u"FormattingBarAllowed", Code(DBGetId::kFormattingBarAllowed)},
    {u"UsesSystemFormats", Code(DBGetId::kUsesSystemFormats)},
    {u"WindowZoom", Code(DBGetId::kWindowZoom)},
    {u"MenuSetName", Code(DBGetId::kMenuSetName)},
    {u"ActiveObjectName", Code(DBGetId::kActiveObjectName)},
    {u"TriggerCurrentPanel", Code(DBGetId::kTriggerCurrentPanel)},
    {u"TriggerTargetPanel", Code(DBGetId::kTriggerTargetPanel)},
    {u"WindowStyle", Code(DBGetId::kWindowStyle)},
    {u"WindowOrientation", Code(DBGetId::kWindowOrientation)},
    {u"ScriptAnimation", Code(DBGetId::kScriptAnimation)},
    {u"ModifiedFields", Code(DBGetId::kModifiedFields)},
    {u"ScreenScale", Code(DBGetId::kScreenScale)},
    {u"TouchKeyboard", Code(DBGetId::kTouchKeyboard)},
    {u"MenuBarState", Code(DBGetId::kMenuBarState)},
    {u"ActiveRecordNumber", Code(DBGetId::kActiveRecordNumber)},
    {u"OpenDataFiles", Code(DBGetId::kOpenDataFiles)},
    {u"PageCount", Code(DBGetId::kPageCount)},
    {u"TransactionOpen", Code(DBGetId::kTransactionOpen)},
    {u"LastErrorLocation", Code(DBGetId::kLastErrorLocation)},
    {u"ModelTokensUsed", Code(DBGetId::kModelTokensUsed)},
    {u"TransactionAborts", Code(DBGetId::kTransactionAborts)},
    {u"WindowUUID", Code(DBGetId::kWindowUUID)},
};

// Lists the named rows of `kFunctions`, either those that can take arguments or those that never
// do. Each of the two instantiations keeps its own list, and a named function is in exactly one of
// them.
template <bool withArguments>
std::span<const Entry> FunctionNames() {
    // Built on the first call, which the language makes happen once even if several threads arrive
    // together. The vector is never freed or changed afterwards, so the returned span stays valid
    // for the whole life of the process, its end included.
    static const auto& names = *new auto([] {
        std::vector<Entry> entries;
        for (const DBCalcFunction& function : kFunctions) {
            // The most arguments decide, not the fewest: `ObjectUUID` takes 0 to 2 and goes with
            // the functions that have arguments, as does `Sum`, whose maximum is -1. `True`, with
            // a maximum of 0, goes to the other list. Word operators such as `and` are named and
            // are listed too, which keeps `RegisterExternalFunction` from giving their names away.
            if (!function.name.empty() && (function.maxArguments != 0) == withArguments) {
                // The name is a view of a literal in the table, so nothing is copied and it
                // remains valid as long as the program runs.
                entries.push_back({function.name, function.code});
            }
        }
        return entries;
    }());
    return names;
}

}  // namespace

// The table is given the function, not its result, so no list has to exist yet when the table is
// initialized. `constinit` makes the compiler refuse any initialization at run time, and code that
// runs before `main` can therefore already use these objects.
constinit const DBCalcNameTable gFunctionNames(FunctionNames<true>);
// To learn whether a name is taken, both this table and the one above must be asked, as
// `RegisterExternalFunction` does.
constinit const DBCalcNameTable gZeroArgFunctionNames(FunctionNames<false>);
// The parameters need no list built for them: the lambda just wraps the constant array in a span.
constinit const DBCalcNameTable gGetParameterNames([] { return std::span<const Entry>(kGetParameters); });
// The localized tables are references to the same objects, so a built-in function has the same
// name and code whichever table is asked.
constinit const DBCalcNameTable& gLocalizedFunctionNames = gFunctionNames;
constinit const DBCalcNameTable& gLocalizedZeroArgFunctionNames = gZeroArgFunctionNames;
constinit const DBCalcNameTable& gLocalizedGetParameterNames = gGetParameterNames;

// Searches the rows in turn and returns a pointer into the constant table, which the caller may
// keep but must not free. `DBCalcOperation` calls it once, when a node is constructed, and not at
// each evaluation. A null result is stored there as it is and makes `Evaluate` return
// `kCalcInvalidToken`.
const DBCalcFunction* DBCalcFunction::Find(DBOpcode opcode) {
    const auto found = std::ranges::find(kFunctions, Code(opcode), &DBCalcFunction::code);
    return found == std::end(kFunctions) ? nullptr : found;
}

// Gives an empty view for a code that is not in this table. That is also the outcome for symbol
// operators such as `kAdd`, which the name lists leave out, and for a function that belongs to the
// other of the two function tables.
std::u16string_view DBCalcNameTable::GetName(uint16_t code) const {
    const auto entries = GetEntries();
    const auto found = std::ranges::find(entries, code, &Entry::code);
    return found == entries.end() ? std::u16string_view() : found->name;
}

// Compares without regard to case, so `isempty` gives 84 just as `IsEmpty` does. The first match
// wins, so two names in a table must differ by more than case.
uint16_t DBCalcNameTable::GetCode(std::u16string_view name) const {
    for (const Entry& entry : GetEntries()) {
        if (Unicode::CaseInsensitiveEqual(entry.name, name)) return entry.code;
    }
    // 0 stands for an unknown name, so no named row may use it as its code: callers such as
    // `RegisterExternalFunction` test the result as true or false.
    return 0;
}

}  // namespace Zelto
