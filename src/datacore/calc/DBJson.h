#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Json {
class Value;
}

/// JSON for values and formulas. JsonCpp would round numbers to doubles, so an exact tree keeps each one that is no
/// 64-bit integer as its text, in a string that no document can contain.
namespace Zelto::DBJson {

/// Strict JSON in UTF-8, with a root of any type. False for anything else, and for nesting that is too deep.
bool Parse(std::string_view text, Json::Value& value);
bool ParseExact(std::string_view text, Json::Value& value);
/// JSON as a person writes it in a file, comments and all, with the leniencies of JsonCpp's own reader; its numbers
/// are read as Parse reads them.
bool ParseWritten(std::string_view text, Json::Value& value);

/// A number of an exact tree from its JSON text, and the reverse; nothing for a value that is no number.
Json::Value MakeNumber(std::string_view text);
std::optional<std::string> GetNumberText(const Json::Value& value);

/// Appends an exact tree without white space, the members of objects in the order of their names.
void Write(const Json::Value& value, std::string& out);

}  // namespace Zelto::DBJson
