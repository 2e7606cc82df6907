#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datacore/calc/DBData.h"
#include "engine/impexp/import/TFImportTranslator.h"

namespace Zelto::Test {

/// A value as the tests compare it: a letter for its type and its content, "d:2023-03-15", "s:1900-01-01 06:00:00",
/// "n:12.5", "t:abc", and "-" for an empty value without a type; "?:text" for text that carries no type.
inline std::string Describe(const DBData& value) {
    const auto two = [](int number) { return (number < 10 ? "0" : "") + std::to_string(number); };
    const auto date = [&](const DateTime& when) {
        return std::to_string(when.GetYear()) + "-" + two(when.GetMonth()) + "-" + two(when.GetDay());
    };
    const auto time = [&](const DateTime& when) {
        return two(static_cast<int>(when.GetHour())) + ":" + two(when.GetMinute()) + ":" + two(when.GetSec());
    };
    switch (value.GetDataType()) {
        case DBDataType::kNone: return value.IsEmpty() ? "-" : "?:" + value.GetAsUTF8();
        case DBDataType::kText: return "t:" + value.GetAsUTF8();
        case DBDataType::kNumber: return "n:" + value.GetAsNumber().AsUnistring(Locale(LocaleType::kEnglish)).ToUTF8();
        case DBDataType::kDate: return "d:" + date(value.GetAsDate());
        case DBDataType::kTime: return "h:" + time(value.GetAsTime());
        case DBDataType::kTimeStamp: {
            const DateTime stamp = value.GetAsTimeStamp();
            return "s:" + date(stamp) + " " + time(stamp);
        }
        default: return "x:" + value.GetAsUTF8();
    }
}

using Rows = std::vector<std::vector<std::string>>;

/// Every record that the reader gives from where it stands, each with the fields that it delivers.
inline Rows ReadRows(TFImportTranslator& reader) {
    Rows rows;
    DBData value;
    while (reader.GetNextRecord()) {
        std::vector<std::string>& row = rows.emplace_back();
        while (reader.GetNextField(&value)) row.push_back(Describe(value));
    }
    return rows;
}

inline std::vector<std::string> Names(const TFImportTranslator& reader) {
    std::vector<std::string> names;
    for (const unistring& name : reader.GetColumnNames()) names.push_back(name.ToUTF8());
    return names;
}

inline std::vector<DBDataType> Types(const TFImportTranslator& reader) {
    std::vector<DBDataType> types;
    for (int column = 0; column < reader.GetColumnCount(); ++column) types.push_back(reader.GetColumnDataType(column));
    return types;
}

}  // namespace Zelto::Test
