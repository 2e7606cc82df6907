#include "engine/impexp/spreadsheet/NumberFormatKind.h"

#include <string>

namespace Zelto {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

/// Whether a bracketed part, in small letters, is an elapsed count of hours, minutes or seconds: "[h]", "[mm]".
bool IsElapsed(std::string_view inside) {
    return !inside.empty() && inside.find_first_not_of(inside.front()) == std::string_view::npos &&
           (inside.front() == 'h' || inside.front() == 'm' || inside.front() == 's');
}

/// The letters of the code's first section that stand for parts of a number, in small letters, with what it writes
/// as it stands left out. Elapsed parts are kept in their brackets.
std::string Placeholders(std::string_view code) {
    std::string kept;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == ';') break;
        if (c == '"') {
            const size_t end = code.find('"', i + 1);
            if (end == std::string_view::npos) break;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const size_t end = code.find(']', i + 1);
            if (end == std::string_view::npos) break;
            std::string inside;
            for (const char letter : code.substr(i + 1, end - i - 1)) inside.push_back(Lower(letter));
            if (IsElapsed(inside)) kept += "[" + inside + "]";
            i = end;
        } else {
            kept.push_back(Lower(c));
        }
    }
    for (const std::string_view word : {"general", "am/pm", "a/p"}) {
        for (size_t at = kept.find(word); at != std::string::npos; at = kept.find(word)) {
            // A twelve-hour clock shows a time.
            kept.replace(at, word.size(), word == "general" ? "" : "h");
        }
    }
    return kept;
}

}  // namespace

NumberFormatKind ClassifyNumberFormat(std::string_view code) {
    constexpr size_t kShortestBooleanFormat = 3;
    if (code.size() >= kShortestBooleanFormat && (Has(code, "Yes") || Has(code, "yes"))) {
        return NumberFormatKind::kBoolean;
    }
    const std::string kept = Placeholders(code);
    if (Has(kept, "#")) return NumberFormatKind::kNumber;
    const bool elapsed = Has(kept, "[h") || Has(kept, "[m") || Has(kept, "[s");
    // An era ("g") is a part of a date; "m" is a month unless hours or seconds stand beside it.
    const bool date = Has(kept, "y") || Has(kept, "d") || Has(kept, "g");
    const bool time = Has(kept, "h") || Has(kept, "s") || elapsed;
    if (time && date) return NumberFormatKind::kTimestamp;
    if (elapsed) return NumberFormatKind::kDuration;
    if (time) return NumberFormatKind::kTime;
    if (date || Has(kept, "m")) return NumberFormatKind::kDate;
    return NumberFormatKind::kByValue;
}

}  // namespace Zelto
