#pragma once

#include <cstdint>
#include <string>

namespace Zelto::tools {

/// Conversions as a standard string stream in the classic locale makes them: leading white space is skipped and
/// reading stops at the first character that does not fit, so "12abc" gives 12 and text that is no number at all
/// gives 0. A float is written in the stream's default form (six significant digits, exponent form for large and
/// small magnitudes), one word.
template <typename Target, typename Source>
Target lexical_cast(const Source& source);

template <>
uint64_t lexical_cast<uint64_t, std::string>(const std::string& source);
template <>
uint64_t lexical_cast<uint64_t, const char*>(const char* const& source);
template <>
int32_t lexical_cast<int32_t, std::string>(const std::string& source);
template <>
float lexical_cast<float, std::string>(const std::string& source);
template <>
std::string lexical_cast<std::string, float>(const float& source);
template <>
std::string lexical_cast<std::string, double>(const double& source);
template <>
std::string lexical_cast<std::string, uint64_t>(const uint64_t& source);
template <>
std::string lexical_cast<std::string, uint32_t>(const uint32_t& source);

}  // namespace Zelto::tools
