#pragma once

#include <optional>

#include "basekit/core/RefCountedObj.h"
#include "basekit/text/FuriganaConversion.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBFieldDefinition.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/security/Privilege.h"

namespace Zelto {

class ChangeSet;
class DBCalcFormula;
class DBCalcRecord;
class DBData;
class Text;

/// A field of a base table. A new one is a normal text field; a missing one has the invalid types and no name.
///
/// The setters need the field open and come in any order, but for the name before a formula that names the field
/// itself: that formula finds the field by the name that it has been given, committed or not. What belongs to an
/// option stays stored while its bit is off.
/// Further member data: KDescription, KAIAnnotation, KAutoValue (the constant that is entered), KLookupValue (that of a
/// lookup without a match), KMinValue, KMaxValue and KMessage.
class DBField : public DBCatalogMember {
public:
    using Definition = DBFieldDefinition;
    using FieldType = Definition::FieldType;
    using EntryVariable = Definition::EntryVariable;
    using IndexChoice = Definition::IndexChoice;
    using Option = Definition::Option;
    using Validation = Definition::Validation;
    using enum Definition::Option;
    using enum Definition::Validation;

    /// The first two share their storage.
    enum class CalculationSelector : uint8_t {
        kFormula = 0,
        kAutoEnter = 1,
        kValidation = 2,
        kStorageLocation = 3,
        kValidationMessage = 4,
        kDisplayName = 5,
    };

    struct SummaryDef {
        enum class Operation : uint8_t {
            kNone = 0,
            kTotal = 1,
            kAverage = 2,
            kCount = 3,
            kMinimum = 4,
            kMaximum = 5,
            kStandardDeviation = 6,
            kFraction = 7,
            kList = 9,
        };
        enum Flag : uint8_t {
            kVariant = 0x1,  ///< A weighted average, a deviation by population, a fraction of a subtotal.
            kIndividualRepetitions = 0x2,
            kRunning = 0x4,
            kRestartPerGroup = 0x10,
        };

        Operation operation = Operation::kNone;
        uint8_t flags = 0;
        /// The table `KUnknown` stands for the summary field's own.
        DBFieldSpec field;
        /// The weight, or the sort field whose groups restart or subtotal the summary.
        DBFieldSpec auxField;

        bool Has(Flag flag) const { return (flags & flag) != 0; }
        bool NeedsAuxField() const {
            return Has(kVariant) && (operation == Operation::kAverage || operation == Operation::kFraction);
        }
        bool operator==(const SummaryDef&) const = default;
    };

    struct LookupDef {
        enum class NoMatch : uint8_t { kDoNotCopy = 0, kNextLower = 1, kNextHigher = 2, kConstant = 3 };

        NoMatch noMatch = NoMatch::kDoNotCopy;
        bool copyEmpty = false;
        DBFieldSpec source;
        /// The occurrence of the field's own table from which the source is reached.
        HBAbstractKey context = KUnknown;

        bool operator==(const LookupDef&) const = default;
    };

    /// The script in which the reading is entered into the other field.
    using YomiganaInput = FuriganaMode;
    struct YomiganaDef {
        YomiganaInput mode = YomiganaInput::kAsEntered;
        /// The other field of the pair, in the same table.
        HBAbstractKey field = KUnknown;

        bool operator==(const YomiganaDef&) const = default;
    };

    explicit DBField(DBFieldCatalog& catalog, const HBAbstractKey& key = KUnknown) : DBCatalogMember(catalog, key) {}
    /// `table` is an occurrence or a base table. The field's own file user is that of the base table.
    DBField(const DBFileUser& file, const HBAbstractKey& table, const HBAbstractKey& key);
    DBField(const DBFileUser& file, const DBFieldSpec& spec) : DBField(file, spec.GetTableKey(), spec.GetFieldKey()) {}

    DBFieldCatalog& GetCatalog() const { return static_cast<DBFieldCatalog&>(DBCatalogMember::GetCatalog()); }
    /// The base table.
    const HBAbstractKey& GetTableKey() const { return GetCatalog().GetTableKey(); }

    /// Read and decoded on each call, as are its single parts below: keep it for a loop.
    Definition GetFieldDefinition() const;
    /// The definition that `changes` write for the field, before they are applied to its file; none where they leave
    /// it as it is.
    std::optional<Definition> GetFieldDefinitionIn(const ChangeSet& changes) const;
    FieldType GetFieldType() const { return GetFieldDefinition().fieldType; }
    DBDataType GetDataType() const { return GetFieldDefinition().dataType; }
    uint32_t GetOptions() const { return GetFieldDefinition().options; }
    uint32_t GetValidationOptions() const { return GetFieldDefinition().validation; }
    uint16_t GetMaxRepetitions() const { return GetFieldDefinition().repetitions; }
    IndexChoice GetIndexingChoice() const { return GetFieldDefinition().indexChoice; }
    LocaleType GetIndexLanguage() const { return GetFieldDefinition().indexLanguage; }
    bool IsGlobal() const { return GetFieldDefinition().IsGlobal(); }
    bool IsSupplemental() const { return GetFieldDefinition().Has(kSupplemental); }
    bool IsSecureContainer() const { return !GetFieldDefinition().Has(kOpenStorage); }
    /// Whether it stands for a column of a foreign table.
    bool IsShadow() const;

    void SetFieldDefinition(const Definition& definition);
    void SetFieldType(FieldType type);
    void SetDataType(DBDataType type);
    void SetEntryVariable(EntryVariable variable);
    void SetOptions(uint32_t options);
    void SetOption(Option option, bool on = true);
    void SetValidationOptions(uint32_t rules);
    void SetSerialIncrement(int32_t increment);
    void SetValidMaxDataLength(uint32_t length);
    /// Held within 1 and `kMaxRepetitions`.
    void SetMaxRepetitions(uint16_t repetitions);
    void SetIndexingChoice(IndexChoice choice);
    void SetIndexLanguage(LocaleType language);

    /// "1" at first. On a field that is not open the setter acts at once, counts as no change of the schema, and only
    /// needs the right to create or edit records of the table.
    unistring GetNextSerialValue() const;
    Error SetNextSerialValue(const unistring& value);

    /// `KUnknown` for none.
    HBAbstractKey GetValidValueListKey() const;
    void SetValidValueListKey(const HBAbstractKey& valueList);
    void SetValidRangeValues(const unistring& minimum, const unistring& maximum);

    /// Without one, the operation is `kNone`.
    SummaryDef GetSummaryDef() const;
    void SetSummaryDef(const SummaryDef& summary);
    std::optional<LookupDef> GetLookupDef() const;
    void SetLookupDef(const LookupDef& lookup);
    std::optional<YomiganaDef> GetYomiganaInput() const;
    void SetYomiganaInput(YomiganaInput mode, const HBAbstractKey& field);

    /// The id of the base directory for external storage; `DBBaseDirectoryEntry::kNoEntry` for none.
    uint32_t GetBaseDirectory() const;
    void SetBaseDirectory(uint32_t id);

    // Calculations. Each has its own context, an occurrence or a base table. Without a locale, the file's is used.

    static HBAbstractKey GetCalculationKey(CalculationSelector selector);
    /// kDataMissing when there is none.
    Error GetCalculationText(CalculationSelector selector, HBAbstractKey& context, Text& text,
                             const Locale* locale = nullptr) const;
    /// A text that does not parse changes nothing, and an empty one removes the calculation. The context `KUnknown`
    /// stands for the table's first occurrence or, without one, the table.
    Error SetCalculation(CalculationSelector selector, const HBAbstractKey& context, const Text& text,
                         const Locale* locale = nullptr);
    /// Null when there is none.
    RefCountedObjPtr<DBCalcFormula> GetCalculation(CalculationSelector selector) const;

    /// The result of the message calculation for a record.
    Error GetValidationCalcedMessage(const DBCalcRecord* record, unistring& message) const;

    /// The display-name calculation gives one name for all purposes, or a JSON object with some of the members
    /// "common", "export", "sort" and "tableView".
    bool HasDisplayNames() const;
    void SetHasDisplayNames(bool enabled);
    /// Always such an object; empty when the field has no display names.
    unistring GetDisplayNameJson(const DBCalcRecord* record) const;
    /// The name for the purpose, else the common one, else the field's own.
    unistring GetDisplayName(DBFieldSpec::DisplayPurpose purpose, const DBCalcRecord* record) const;

    /// What the account may do with the field's values; `kUnknown` for a missing field.
    DBAccessLevel GetAccessLevel() const;
    /// Why they cannot be read: kTableMissing, kFieldMissing or kFieldAccessDenied. When they can, `otherwise`.
    Error GetAccessError(const Error& otherwise = {}) const;

    Error Create(const HBAbstractKey& key = KNull) override;
    /// Also kNameAwkwardInFormulas.
    Error ValidateName(const unistring& name) const override;
    bool DoRecover(Task& task, RecoverInfo& info) override;

protected:
    /// A formula, lookup or summary set since the field was opened that reads a field which the account may not read
    /// refuses the commit (kNoPrivilege, naming both fields): it would hand the account the values that it may not
    /// see.
    Error DoCommitProcessing(InteractiveErrorHandler* handler) override;

private:
    template <class Part>
    void SetPart(Part Definition::*part, Part value);
    /// The first field that the formulas, the lookup and the summary read which the account may not read; an empty
    /// spec when there is none.
    DBFieldSpec FindUnreadableSource() const;
    /// Whether a formula, the lookup or the summary was set since the last commit.
    bool mSourcesChanged = false;
    HBAbstractKey GetLiveSerialPath() const;
    Error Solve(CalculationSelector selector, const DBCalcRecord* record, DBData& result) const;
};

}  // namespace Zelto
