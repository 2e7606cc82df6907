#pragma once

#include <cstdint>
#include <string_view>

namespace Zelto {

/// What a number format code makes of the numbers that it shows.
enum class NumberFormatKind : uint8_t {
    /// General, text and plain number codes: a cell is a number or text by its value.
    kByValue,
    kNumber,
    kDate,
    kTime,
    kTimestamp,
    /// An elapsed count of hours, minutes or seconds ("[h]:mm"), which shows a length of time of any size.
    kDuration,
    /// A code that shows numbers as yes and no.
    kBoolean,
};

/// The kind of a number format code, as the workbook shows its numbers. Codes do not depend on case ("DD.MM.YYYY" is
/// "dd.mm.yyyy"); only the first of the sections that ";" parts is read, and what a section shows as it is written
/// (a quoted text, a character after "\", "_" or "*", a colour or a locale in brackets, "General") tells nothing.
/// Elapsed hours, minutes or seconds ("[h]:mm:ss", "[mm]:ss") make a duration, and beside a date part a timestamp.
NumberFormatKind ClassifyNumberFormat(std::string_view code);

}  // namespace Zelto
