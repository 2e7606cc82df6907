/*
 * Fills and prints field values, each either text or a number, and copies saved cursor states. A
 * value's setters choose the member that counts through kind and isDouble, and getValueAsString
 * reads by the same flags. A copied state gets a cursor of its own.
 */
#include "datacore/records/cursor/DBRecordCursor.h"
#include "engine/web/data/FieldValue.h"
#include "engine/web/data/HLSavedCursorState.h"
#include "engine/web/data/RecordData.h"

#include <charconv>

namespace Zelto {

namespace {

/// The significant digits of a double as the service writes it.
constexpr int kDoubleDigits = 16;
/// A record's metadata holds its id and its modification count.
constexpr size_t kRecordMetaDataEntries = 2;

}  // namespace

void FieldValue::setStringValue(const std::string& value) {
    kind = kText;
    empty = false;
    isDouble = false;
    text = value;
}

void FieldValue::setDoubleValue(double value) {
    kind = kNumber;
    empty = false;
    isDouble = true;
    doubleValue = value;
}

void FieldValue::setLongLongValue(int64_t value) {
    kind = kNumber;
    empty = false;
    isDouble = false;
    intValue = value;
}

// Only the flag changes: getValueAsString still gives the former value, so emptiness must be read
// from the flag.
bool FieldValue::clear() {
    empty = true;
    return true;
}

std::string FieldValue::getValueAsString() const {
    if (kind != kNumber) return text;
    // The general form of a stream with precision 16, which no locale changes.
    char digits[64];
    // Sixteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3. Either form fits well within
    // 64 characters, so the result needs no error check.
    const auto result =
        isDouble ? std::to_chars(digits, digits + sizeof digits, doubleValue, std::chars_format::general, kDoubleDigits)
                 : std::to_chars(digits, digits + sizeof digits, intValue);
    return std::string(digits, result.ptr);
}

RecordData::RecordData() { recordMetaData.reserve(kRecordMetaDataEntries); }

HLSavedCursorState::HLSavedCursorState() = default;

HLSavedCursorState::HLSavedCursorState(const HLSavedCursorState& other)
    : queryText(other.queryText),
      sortText(other.sortText),
      fieldNameCache(other.fieldNameCache),
      portals(other.portals),
      cursor(other.cursor ? std::make_unique<DBRecordCursor>(*other.cursor) : nullptr) {}

HLSavedCursorState& HLSavedCursorState::operator=(const HLSavedCursorState& other) {
    if (this == &other) return *this;
    queryText = other.queryText;
    sortText = other.sortText;
    fieldNameCache = other.fieldNameCache;
    portals = other.portals;
    // The new cursor is built before the old one is deleted.
    cursor = other.cursor ? std::make_unique<DBRecordCursor>(*other.cursor) : nullptr;
    return *this;
}

HLSavedCursorState::~HLSavedCursorState() = default;

// Takes ownership of the pointer and deletes the cursor held before; null just drops it.
void HLSavedCursorState::SetRecordCursorPtr(DBRecordCursor* newCursor) {
    // Resetting to the pointer already held would delete the cursor and keep its dangling address.
    if (newCursor == cursor.get()) return;
    cursor.reset(newCursor);
}

}  // namespace Zelto
