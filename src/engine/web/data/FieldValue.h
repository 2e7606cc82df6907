#pragma once

#include <cstdint>
#include <string>

namespace Zelto {

/// One value of one field repetition, as the data service reads or writes it. Plain data, copyable.
struct FieldValue {
    /// How the value is held.
    enum Kind : int32_t {
        kText = 0,         ///< `text`
        kNumber = 1,       ///< `doubleValue` when `isDouble`, else `intValue`
        kNumericText = 2,  ///< `text`, a JSON number written as a bare token
    };

    /// The value as UTF-8 text, for kinds 0 and 2.
    std::string text;
    double doubleValue = 0;
    int64_t intValue = 0;
    int32_t kind = kText;
    bool empty = true;
    /// Carried with the value; nothing in the service sets or reads it.
    bool reserved = false;
    bool isDouble = false;

    /// Each makes the value non-empty and leaves the fields of the other kinds as they were.
    void setStringValue(const std::string& value);
    void setDoubleValue(double value);
    void setLongLongValue(int64_t value);
    /// Marks the value empty and leaves everything else in place. Always true.
    bool clear();
    bool isEmpty() const { return empty; }
    /// A number as a stream writes it: a double with 16 significant digits in the shortest of fixed and exponent form,
    /// an integer in full. Every other kind gives `text`.
    std::string getValueAsString() const;
};

}  // namespace Zelto
