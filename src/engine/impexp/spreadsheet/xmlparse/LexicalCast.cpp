#include "engine/impexp/spreadsheet/xmlparse/LexicalCast.h"

#include <locale>
#include <sstream>

namespace Zelto::tools {

namespace {

template <typename Source>
std::string WriteWord(const Source& value) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    std::istringstream back(stream.str());
    std::string word;
    back >> word;
    return word;
}

}  // namespace

template <>
uint64_t lexical_cast<uint64_t, std::string>(const std::string& source) {
    std::istringstream stream(source);
    stream.imbue(std::locale::classic());
    uint64_t value = 0;
    stream >> value;
    return stream.fail() ? 0 : value;
}

template <>
uint64_t lexical_cast<uint64_t, const char*>(const char* const& source) {
    return source ? lexical_cast<uint64_t>(std::string(source)) : 0;
}

template <>
int32_t lexical_cast<int32_t, std::string>(const std::string& source) {
    std::istringstream stream(source);
    stream.imbue(std::locale::classic());
    int32_t value = 0;
    stream >> value;
    return stream.fail() ? 0 : value;
}

template <>
float lexical_cast<float, std::string>(const std::string& source) {
    std::istringstream stream(source);
    stream.imbue(std::locale::classic());
    float value = 0;
    stream >> value;
    return stream.fail() ? 0 : value;
}

template <>
std::string lexical_cast<std::string, float>(const float& source) {
    return WriteWord(source);
}

template <>
std::string lexical_cast<std::string, double>(const double& source) {
    return WriteWord(source);
}

template <>
std::string lexical_cast<std::string, uint64_t>(const uint64_t& source) {
    return WriteWord(source);
}

template <>
std::string lexical_cast<std::string, uint32_t>(const uint32_t& source) {
    return WriteWord(source);
}

}  // namespace Zelto::tools
