#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zelto {

/// One field of a layout, a table or a schema edit. Plain data, copyable.
struct HLFieldMetaData {
    /// The field's name as a client uses it ("name").
    std::string name;
    /// The new name of a schema edit.
    std::string newName;
    /// 0 invalid, 1 normal, 2 calculation, 3 summary ("type").
    int32_t fieldType = 0;
    /// A schema edit changes the field type.
    uint8_t fieldTypeSet = 0;
    /// The data type of the field or of its result ("result").
    int32_t dataType = 0;
    /// A schema edit changes the data type.
    uint8_t dataTypeSet = 0;
    /// The control style of the field object on the layout ("displayType"); kNoDisplayType for none.
    uint8_t displayType = kNoDisplayType;
    bool isGlobal = false;
    uint8_t reserved = 0;
    /// The value list of the field object; empty when none.
    std::string valueList;
    /// The repetitions the object shows; in a schema edit, the maximum repetitions to set.
    int16_t repetitions = 1;
    /// The first repetition that the object shows.
    int16_t repetitionStart = 1;
    /// A schema edit changes the repetitions.
    uint8_t repetitionsSet = 0;
    /// The field options of a schema edit.
    uint32_t options = 0;
    bool autoEnter = false;
    /// Validation asks for a four-digit year.
    bool fourDigitYear = false;
    uint16_t maxRepetitions = 0;
    uint32_t maxCharacters = 0;
    bool notEmpty = false;
    bool numeric = false;
    bool timeOfDay = false;
    /// The serial value of the field's key, filled by the flat layout metadata.
    uint64_t fieldId = 0;

    static constexpr uint8_t kNoDisplayType = 8;
};

/// One item of a value list.
struct HLValueListItem {
    /// May be empty.
    std::string displayValue;
    std::string value;
};

/// A value list and its items.
struct HLValueListInfo {
    std::string name;
    /// One of the value list type words ("customList", "byField", "external", "byCalculation"), or empty.
    std::string type;
    std::vector<HLValueListItem> items;
};

}  // namespace Zelto
