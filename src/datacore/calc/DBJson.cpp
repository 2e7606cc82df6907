#include "datacore/calc/DBJson.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <memory>

namespace Zelto::DBJson {

namespace {

/// Starts the string that stands for a number; never part of UTF-8.
constexpr char kNumberMark = '\xFF';
constexpr int kMaxDepth = 256;

void KeepNumbersExact(Json::Value& value, std::string_view source) {
    if (value.type() == Json::realValue) {
        value = MakeNumber(source.substr(value.getOffsetStart(), value.getOffsetLimit() - value.getOffsetStart()));
    } else if (value.isArray() || value.isObject()) {
        for (Json::Value& member : value) KeepNumbersExact(member, source);
    }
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

}  // namespace

bool Parse(std::string_view text, Json::Value& value) {
    static thread_local const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        builder["strictRoot"] = false;
        builder["rejectDupKeys"] = false;
        builder["skipBom"] = false;
        builder["stackLimit"] = kMaxDepth;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    try {
        // The reader takes a sign without digits for zero.
        return !text.empty() && text != "-" && reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
    } catch (const Json::Exception&) {
        return false;
    }
}

bool ParseExact(std::string_view text, Json::Value& value) {
    if (!Parse(text, value)) return false;
    KeepNumbersExact(value, text);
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
