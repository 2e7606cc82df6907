#pragma once

#include <cstdint>

#include "basekit/locale/LocaleType.h"
#include "datacore/calc/DBDataType.h"

namespace Zelto {

/// The fixed part of a field's definition. All numbers are stored, and reach documents.
struct DBFieldDefinition {
    enum class FieldType : uint8_t { kInvalid = 0, kNormal = 1, kCalculated = 2, kSummary = 3 };

    enum class EntryVariable : uint8_t {
        kCreationDate = 0,
        kCreationTime = 1,
        kCreationTimeStamp = 2,
        kCreationName = 3,
        kCreationAccountName = 4,
        kModificationDate = 5,
        kModificationTime = 6,
        kModificationTimeStamp = 7,
        kModificationName = 8,
        kModificationAccountName = 9,
    };

    enum class IndexChoice : uint8_t { kNone = 0, kMinimal = 1, kAll = 2 };

    enum Option : uint32_t {
        kEnterVariable = 0x1,
        kEnterSerial = 0x2,  ///< When the record is created, unless kSerialOnCommit is set too.
        kEnterConstant = 0x4,
        kEnterCalculation = 0x8,
        kEnterLastVisited = 0x10,
        kAlwaysEvaluate = 0x20,  ///< Also when all the fields that the formula names are empty.
        kEnterFurigana = 0x40,
        kOverwriteExisting = 0x80,
        kProhibitModification = 0x100,
        kSerialOnCommit = 0x200,
        kEnterLookup = 0x400,
        kExternalStorage = 0x1000,
        kOpenStorage = 0x2000,
        kGlobal = 0x10000,
        kUnstored = 0x20000,
        kSupplemental = 0x1000000,  ///< Added to a shadow table.
        kFewerFolders = 0x4000000,
        kMinimalTextIndex = 0x08000000,
        kWordIndex = 0x20000000,
        kNoAutoIndex = 0x40000000,
        kValueIndex = 0x80000000,

        kAnySerial = kEnterSerial | kSerialOnCommit,
        kAnyAutoEnter = 0x075F,
        /// These follow from the indexing choice and the data type.
        kAnyIndex = kMinimalTextIndex | kWordIndex | kValueIndex,
    };

    enum Validation : uint32_t {
        kValidateByCalculation = 0x1,
        kValidateCalculationAlways = 0x2,
        kNoOverride = 0x4,
        kNotEmpty = 0x8,
        kUnique = 0x10,
        kExisting = 0x20,
        kInRange = 0x40,
        kCustomMessage = 0x80,
        kInValueList = 0x100,
        kMaxLength = 0x200,
        kValidateAlways = 0x400,  ///< Else only during data entry.
        kStrictNumber = 0x1000,
        kStrictFourDigitYear = 0x2000,
        kStrictTimeOfDay = 0x4000,
        kCalculatedMessage = 0x8000,
    };

    static constexpr uint16_t kMaxRepetitions = 32000;

    FieldType fieldType = FieldType::kInvalid;
    DBDataType dataType = DBDataType::kNone;
    EntryVariable entryVariable = EntryVariable::kCreationDate;
    IndexChoice indexChoice = IndexChoice::kNone;
    uint32_t options = 0;
    uint32_t validation = 0;
    int32_t serialIncrement = 1;
    /// Characters, or thousands of bytes for a container; 0 for no limit.
    uint32_t maxDataLength = 0;
    uint16_t repetitions = 1;
    LocaleType indexLanguage = LocaleType::kDefault;

    /// Whether any of the bits is set.
    bool Has(Option option) const { return (options & option) != 0; }
    bool Has(Validation rule) const { return (validation & rule) != 0; }

    bool IsNormal() const { return fieldType == FieldType::kNormal; }
    bool IsCalculated() const { return fieldType == FieldType::kCalculated; }
    bool IsSummary() const { return fieldType == FieldType::kSummary; }
    bool IsContainer() const { return dataType == DBDataType::kContainer; }
    bool IsGlobal() const { return Has(kGlobal); }
    /// Whether each record keeps a value of its own.
    bool IsStored() const { return !IsGlobal() && (IsNormal() || (IsCalculated() && !Has(kUnstored))); }

    bool operator==(const DBFieldDefinition&) const = default;
};

}  // namespace Zelto
