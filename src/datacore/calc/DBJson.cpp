#include "datacore/calc/DBJson.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <vector>

namespace Zelto::DBJson {

namespace {

/// Starts the string that stands for a number; never part of UTF-8.
constexpr char kNumberMark = '\xFF';
constexpr int kMaxDepth = 256;

/// The numbers of a text that JsonCpp would not read as it should, by where each starts: it reads a fraction, an
/// exponent or an integer beyond 64 bits through a stream of the process's global C++ locale, which is the host's and
/// may take the point for a thousands separator, and refuses what a double cannot hold, such as 1e309. Each is read
/// here, in the place of a zero that stands in for it.
using OwnNumbers = std::vector<std::pair<size_t, std::string_view>>;

/// The longest integer that JsonCpp reads itself, without its sign: 64 bits hold any of 18 digits.
constexpr size_t kIntegerDigitsReadByJsonCpp = 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipDigits(std::string_view text, size_t at) {
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at;
}

/// The length of the JSON number that starts the text; 0 when none does.
size_t NumberLength(std::string_view text) {
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    if (at >= text.size() || !IsDigit(text[at])) return 0;
    at = text[at] == '0' ? at + 1 : SkipDigits(text, at);
    if (at < text.size() && text[at] == '.') {
        const size_t digits = at + 1;
        if ((at = SkipDigits(text, digits)) == digits) return 0;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t digits = at + 1;
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
        if ((at = SkipDigits(text, digits)) == digits) return 0;
    }
    return at;
}

bool IsReadHere(std::string_view number) {
    const size_t digits = number.size() - (number.front() == '-' ? 1 : 0);
    return digits > kIntegerDigitsReadByJsonCpp || number.find_first_of(".eE") != number.npos;
}

/// Where the comment that starts the text at `at` ends; `at` itself where none starts there.
size_t SkipComment(std::string_view text, size_t at) {
    if (text.substr(at, 2) == "//") return std::min(text.find('\n', at), text.size());
    if (text.substr(at, 2) != "/*") return at;
    const size_t end = text.find("*/", at + 2);
    return end == text.npos ? text.size() : end + 2;
}

/// The text with a zero and spaces in the place of each number that is read here, which `own` gets; the other
/// characters keep their places. Strings and comments are passed over.
std::string StandInForOwnNumbers(std::string_view text, OwnNumbers& own) {
    std::string stood;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at) at += text[at] == '\\' ? 1 : 0;
            ++at;
            continue;
        }
        if (const size_t end = SkipComment(text, at); end != at) {
            at = end;
            continue;
        }
        const size_t length = c == '-' || IsDigit(c) ? NumberLength(text.substr(at)) : 0;
        if (length == 0) {
            ++at;
            continue;
        }
        if (IsReadHere(text.substr(at, length))) {
            if (stood.empty()) stood = text;
            own.emplace_back(at, text.substr(at, length));
            stood.replace(at, length, "0" + std::string(length - 1, ' '));
        }
        at += length;
    }
    return stood;
}

/// What a double makes of a number that it cannot hold: an infinity, or a zero for one too small.
double NearestDouble(std::string_view number) {
    const bool negative = number.front() == '-';
    const size_t exponentAt = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(negative ? 1 : 0, exponentAt - (negative ? 1 : 0));
    long long exponent = 0;
    if (exponentAt != number.npos) {
        std::string_view digits = number.substr(exponentAt + 1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc()) {
            exponent = digits.front() == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        }
    }
    // The power of ten of the first digit that is not zero.
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_not_of("0.");
    const long long place = static_cast<long long>(point) - static_cast<long long>(first) - (first < point ? 1 : 0);
    const double magnitude = exponent + place >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

/// The double nearest a JSON number, in every locale.
double ReadDouble(std::string_view number) {
    double value = 0;
    const auto read = std::from_chars(number.data(), number.data() + number.size(), value);
    return read.ec == std::errc::result_out_of_range ? NearestDouble(number) : value;
}

/// Gives each stand-in of a number read here its own: the text in an exact tree, else the nearest double.
void PutOwnNumbers(Json::Value& value, const OwnNumbers& own, bool exact) {
    if (value.isArray() || value.isObject()) {
        for (Json::Value& member : value) PutOwnNumbers(member, own, exact);
        return;
    }
    if (!value.isNumeric()) return;
    const auto at = static_cast<size_t>(value.getOffsetStart());
    const auto found = std::ranges::lower_bound(own, at, {}, &OwnNumbers::value_type::first);
    if (found == own.end() || found->first != at) return;
    value = exact ? MakeNumber(found->second) : Json::Value(ReadDouble(found->second));
}

/// False for a number that JSON does not allow, such as 01, 1. or a sign alone, which JsonCpp reads all the same.
bool KeepNumbersExact(Json::Value& value, std::string_view source) {
    if (value.isArray() || value.isObject()) {
        return std::ranges::all_of(value, [&](Json::Value& member) { return KeepNumbersExact(member, source); });
    }
    if (!value.isNumeric()) return true;
    const std::string_view number =
        source.substr(value.getOffsetStart(), value.getOffsetLimit() - value.getOffsetStart());
    if (NumberLength(number) != number.size()) return false;
    if (value.type() == Json::realValue) value = MakeNumber(number);
    return true;
}

void WriteString(std::string_view text, std::string& out) {
    constexpr std::string_view kEscaped = "\"\\\b\f\n\r\t";
    constexpr std::string_view kEscapes = "\"\\bfnrt";
    out += '"';
    for (const char byte : text) {
        if (const size_t index = kEscaped.find(byte); index != kEscaped.npos) {
            out += {'\\', kEscapes[index]};
        } else if (byte >= 0 && byte < ' ') {
            out += {'\\', 'u', '0', '0', static_cast<char>('0' + byte / 16), "0123456789abcdef"[byte % 16]};
        } else {
            out += byte;
        }
    }
    out += '"';
}

bool ParseText(std::string_view text, Json::Value& value, Json::CharReader& reader) {
    try {
        // The reader takes a sign without digits for zero.
        return !text.empty() && text != "-" && reader.parse(text.data(), text.data() + text.size(), &value, nullptr);
    } catch (const Json::Exception&) {
        return false;
    }
}

bool ParseText(std::string_view text, Json::Value& value) {
    static thread_local const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        builder["strictRoot"] = false;
        builder["rejectDupKeys"] = false;
        builder["skipBom"] = false;
        builder["stackLimit"] = kMaxDepth;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    return ParseText(text, value, *reader);
}

}  // namespace

bool ParseWritten(std::string_view text, Json::Value& value) {
    static thread_local const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    OwnNumbers own;
    const std::string stood = StandInForOwnNumbers(text, own);
    if (!ParseText(own.empty() ? text : std::string_view(stood), value, *reader)) return false;
    PutOwnNumbers(value, own, false);
    return true;
}

bool Parse(std::string_view text, Json::Value& value) {
    OwnNumbers own;
    const std::string stood = StandInForOwnNumbers(text, own);
    if (!ParseText(own.empty() ? text : std::string_view(stood), value)) return false;
    PutOwnNumbers(value, own, false);
    return true;
}

bool ParseExact(std::string_view text, Json::Value& value) {
    OwnNumbers own;
    const std::string stood = StandInForOwnNumbers(text, own);
    const std::string_view read = own.empty() ? text : std::string_view(stood);
    // A stand-in is a zero without the spaces after it.
    if (!ParseText(read, value) || !KeepNumbersExact(value, read)) return false;
    PutOwnNumbers(value, own, true);
    return true;
}

Json::Value MakeNumber(std::string_view text) { return kNumberMark + std::string(text); }

std::optional<std::string> GetNumberText(const Json::Value& value) {
    if (value.isNumeric()) return value.asString();
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!value.getString(&begin, &end) || begin == end || *begin != kNumberMark) return {};
    return std::string(begin + 1, end);
}

void Write(const Json::Value& value, std::string& out) {
    if (const auto number = GetNumberText(value)) {
        out += *number;
    } else if (value.isString()) {
        WriteString(value.asString(), out);
    } else if (value.isArray() || value.isObject()) {
        out += value.isArray() ? '[' : '{';
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (member != value.begin()) out += ',';
            if (value.isObject()) {
                WriteString(member.name(), out);
                out += ':';
            }
            Write(*member, out);
        }
        out += value.isArray() ? ']' : '}';
    } else {
        out += value.isNull() ? "null" : value.asString();
    }
}

}  // namespace Zelto::DBJson
