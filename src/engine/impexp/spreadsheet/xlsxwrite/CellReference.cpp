/*
 * Converts between references such as "$B$7" or "A1:C9" and row and column numbers counted from 1,
 * and intersects, clips and names the columns of ranges. A 0 stands for a part that the text did
 * not give. Range parsing leaves each end to the address parser, whose numbers stop growing past
 * the sheet limits, so an oversized reference stays recognisable until the range is clipped.
 */
#include "engine/impexp/spreadsheet/xlsxwrite/CellReference.h"

#include <algorithm>

namespace Zelto::ooxml::xl {

namespace {

constexpr uint64_t kLetters = 26;

/// Adds a digit to a number that stops growing once it is past `limit`, so that no number of digits wraps it round.
uint64_t AddDigit(uint64_t number, uint64_t base, uint64_t digit, uint64_t limit) {
    return number > limit ? number : number * base + digit;
}

/// Works on one axis of two ranges: a pair of zeros stands for "not given".
void IntersectAxis(uint64_t& first, uint64_t& last, uint64_t otherFirst, uint64_t otherLast) {
    if (first == 0 && last == 0) {
        first = otherFirst;
        last = otherLast;
    } else if (otherFirst != 0 || otherLast != 0) {
        // Ranges that do not meet end up with first > last: 1 to 3 against 5 to 9 gives 5 to 3.
        first = std::max(first, otherFirst);
        last = std::min(last, otherLast);
    }
}

}  // namespace

std::string ColumnLetters(uint64_t column) {
    std::string letters;
    while (column > 0) {
        // The letters have no zero digit, hence the 1 taken off before each division: 28 gives 'B'
        // (27 % 26 = 1), then 1 gives 'A', so "AB".
        const uint64_t digit = (column - 1) % kLetters;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / kLetters;
    }
    return letters;
}

// Reads capitals, then digits, and ignores whatever follows; "C" gives column 3 and row 0, while
// "c3" gives 0 for both.
void CellAddress::setAddressWithString(const std::string& text) {
    row = 0;
    column = 0;
    size_t i = 0;
    if (i < text.size() && text[i] == '$') ++i;
    for (; i < text.size() && text[i] >= 'A' && text[i] <= 'Z'; ++i) {
        column = AddDigit(column, kLetters, text[i] - 'A' + 1, kMaxSheetColumns);
    }
    if (i < text.size() && text[i] == '$') ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        row = AddDigit(row, 10, text[i] - '0', kMaxSheetRows);
}

// Zeros pass too, so this does not show that a reference was complete.
bool CellAddress::isWithinSheetLimits() const { return row <= kMaxSheetRows && column <= kMaxSheetColumns; }

std::string CellAddress::columnName() const { return ColumnLetters(column); }

std::string CellAddress::toString() const { return columnName() + std::to_string(row); }

void CellRange::setRangeWithString(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        first.setAddressWithString(text);
        last = first;
    } else if (colon == 0) {
        first.setAddressWithString(text.substr(1));
        last = first;
    } else {
        first.setAddressWithString(text.substr(0, colon));
        last.setAddressWithString(text.substr(colon + 1));
    }
}

void CellRange::intersectSelfWithRange(const CellRange& other) {
    IntersectAxis(first.row, last.row, other.first.row, other.last.row);
    IntersectAxis(first.column, last.column, other.first.column, other.last.column);
}

CellRange CellRange::intersectWithRange(const CellRange& other) const {
    CellRange result = *this;
    result.intersectSelfWithRange(other);
    return result;
}

std::vector<std::string> CellRange::columnNames() const {
    std::vector<std::string> names;
    // Also keeps the unsigned subtraction below from wrapping. Columns 0 to 0 give one empty name.
    if (first.column > last.column) return names;
    names.reserve(last.column - first.column + 1);
    for (uint64_t column = first.column; column <= last.column; ++column) names.push_back(ColumnLetters(column));
    return names;
}

// A range wholly past the limits shrinks onto the last row or column rather than becoming empty.
void CellRange::clipToSheetLimits() {
    for (CellAddress* end : {&first, &last}) {
        end->row = std::min(end->row, kMaxSheetRows);
        end->column = std::min(end->column, kMaxSheetColumns);
    }
}

}  // namespace Zelto::ooxml::xl
