#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBCalcRecord;
class DBFileUser;
class SwapIStream;
class SwapOStream;

/// A reference to one repetition of a field, as seen from a table occurrence (or from a base table). It belongs to no
/// file and need not name anything that exists.
class DBFieldSpec {
public:
    /// The size of the fixed form: two key slots of six bytes and a big-endian repetition.
    static constexpr size_t kStoredSize = 14;
    /// The repetition that a calculation gives; in a search, any repetition.
    static constexpr int16_t kAnyRepetition = 0;

    enum class NameForm {
        kQualified = 0,  ///< "Occurrence::Field"
        kPlain = 1,      ///< "Field"
    };

    constexpr DBFieldSpec() = default;
    constexpr DBFieldSpec(HBAbstractKey table, HBAbstractKey field, int16_t repetition = 1)
        : mTable(std::move(table)), mField(std::move(field)), mRepetition(repetition) {}
    /// See `Set`.
    explicit DBFieldSpec(const HBAbstractKey& fieldSpecKey) { Set(fieldSpecKey); }
    DBFieldSpec(const DBFileUser& file, const unistring& name, const HBAbstractKey& defaultTable);

    /// The reserved pair of keys that stands for a variable and never for a field.
    static constexpr DBFieldSpec Variable(int16_t repetition = 1) {
        return {HBAbstractKey(0), HBAbstractKey(32), repetition};
    }
    bool IsVariable() const { return IsSameField(Variable()); }

    const HBAbstractKey& GetTableKey() const { return mTable; }
    const HBAbstractKey& GetFieldKey() const { return mField; }
    int16_t GetRepetition() const { return mRepetition; }
    void SetTableKey(const HBAbstractKey& table) { mTable = table; }
    void SetFieldKey(const HBAbstractKey& field) { mField = field; }
    void SetRepetition(int16_t repetition) { mRepetition = repetition; }
    DBFieldSpec WithRepetition(int16_t repetition) const { return {mTable, mField, repetition}; }

    void Clear() { *this = {}; }
    /// Whether the field key is `KUnknown` or `KNull`.
    bool IsEmpty() const { return mField == KUnknown || mField.empty(); }
    /// Equality without the repetition.
    bool IsSameField(const DBFieldSpec& other) const { return mTable == other.mTable && mField == other.mField; }

    void Set(const HBAbstractKey& table, const HBAbstractKey& field, int16_t repetition = 1) {
        *this = {table, field, repetition};
    }
    /// The path of occurrence, field and, unless it is 1, repetition. `Set` is the inverse; what the key lacks is
    /// `KUnknown`.
    HBAbstractKey GetFieldSpecKey() const;
    void Set(const HBAbstractKey& fieldSpecKey);

    /// Resolves "Occurrence::Field" or, within `defaultTable`, "Field", either perhaps followed by "[2]". Case is
    /// ignored. Fails with kTableMissing or kFieldMissing, and then what was not found is `KUnknown`.
    Error Set(const DBFileUser& file, const unistring& name, const HBAbstractKey& defaultTable = KUnknown);
    /// The inverse. A repetition from 2 up is shown, and what is missing appears as a placeholder.
    unistring GetName(const DBFileUser& file, NameForm form = NameForm::kQualified) const;
    /// Plain for a field of the occurrence `context`, else qualified.
    unistring GetNameIn(const DBFileUser& file, const HBAbstractKey& context) const {
        return GetName(file, context == mTable ? NameForm::kPlain : NameForm::kQualified);
    }
    /// As `GetName`, with the field's display name for `purpose` in place of its name when it has one.
    enum class DisplayPurpose { kCommon = 0, kExport = 1, kSort = 2, kTableView = 3 };
    unistring GetDisplayName(const DBFileUser& file, DisplayPurpose purpose, NameForm form,
                             const DBCalcRecord* record) const;

    /// A form that delimits itself. A damaged one fails the stream and reads as the empty reference.
    void Write(SwapOStream& out) const;
    void Read(SwapIStream& in);
    /// The fixed form.
    void ToStored(std::span<uint8_t, kStoredSize> bytes) const;
    static DBFieldSpec FromStored(std::span<const uint8_t, kStoredSize> bytes);

    bool operator==(const DBFieldSpec&) const = default;
    std::strong_ordering operator<=>(const DBFieldSpec&) const = default;

private:
    HBAbstractKey mTable = KUnknown;
    HBAbstractKey mField = KUnknown;
    int16_t mRepetition = 1;
};

/// Prints the keys.
std::ostream& operator<<(std::ostream& out, const DBFieldSpec& spec);

}  // namespace Zelto

template <>
struct std::hash<Zelto::DBFieldSpec> {
    size_t operator()(const Zelto::DBFieldSpec& spec) const noexcept {
        const std::hash<Zelto::HBAbstractKey> hashKey;
        return (hashKey(spec.GetTableKey()) * 31 + hashKey(spec.GetFieldKey())) * 31 + spec.GetRepetition();
    }
};
