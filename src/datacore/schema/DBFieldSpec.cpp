/*
 * Converts a field reference, made up of table, field and repetition, between its forms: a typed
 * name, a display string, a catalog key, a stream and a fixed-size byte record. Parsing resolves
 * names to keys through the file's catalogs, and Compose turns keys back into names for both name
 * getters. Repetition 1 is the default throughout, so names and keys leave it out, while the
 * stream and byte forms always carry it.
 */
#include "datacore/schema/DBFieldSpec.h"

#include <ostream>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableCatalog.h"
#include "strings/common.h"

namespace Zelto {
namespace {

constexpr size_t kKeySlot = 6;

HBAbstractKey OrUnknown(HBAbstractKey key) { return key.empty() ? KUnknown : key; }

constexpr std::u16string_view kQualifier = u"::";

/// Looks up a field's name, which may end in a repetition. A field whose own name ends so is found first.
bool FindField(const DBFieldCatalog& fields, const unistring& name, DBFieldSpec& spec) {
    // The whole name goes first, so a field really called "Price[3]" wins over the third
    // repetition of "Price".
    spec.SetFieldKey(fields.GetKeyByName(name));
    const size_t bracket = name.rfind(u'[');
    if (!spec.IsEmpty() || bracket == unistring::npos || !name.ends_with(u']')) return !spec.IsEmpty();

    // For "Price[3]" the bracket is at 5 and the size is 8, so one character from position 6 is
    // read: "3".
    const auto repetition = name.substr(bracket + 1, name.size() - bracket - 2).Trimmed().ToInteger();
    if (!repetition || *repetition < 1 || *repetition > DBFieldDefinition::kMaxRepetitions) return false;
    spec.Set(spec.GetTableKey(), fields.GetKeyByName(name.substr(0, bracket).Trimmed()),
             static_cast<int16_t>(*repetition));
    return !spec.IsEmpty();
}

unistring Compose(const DBFileUser& file, const DBFieldSpec& spec, DBFieldSpec::NameForm form, unistring name) {
    if (name.empty()) name = Localized(StringId::kMissingField);
    if (spec.GetRepetition() > 1) name += u'[' + unistring::NumToString(spec.GetRepetition()) + u']';
    if (form == DBFieldSpec::NameForm::kPlain) return name;

    const HBAbstractKey& key = spec.GetTableKey();
    const unistring table = DBTableAlias::IsBaseTable(key) ? file.GetTableCatalog().GetMemberName(key)
                                                           : file.GetTableAliasCatalog().GetMemberName(key);
    return (table.empty() ? Localized(StringId::kMissingTable) : table) + kQualifier + name;
}

}  // namespace

DBFieldSpec::DBFieldSpec(const DBFileUser& file, const unistring& name, const HBAbstractKey& defaultTable) {
    // The error is dropped here; a caller that needs the reason has to use Set.
    Set(file, name, defaultTable);
}

Error DBFieldSpec::Set(const DBFileUser& file, const unistring& name, const HBAbstractKey& defaultTable) {
    DBFieldSpec found;
    const auto find = [&](const HBAbstractKey& table, const unistring& field) {
        // Leaves `found` untouched, so a table recognized at an earlier qualifier is still
        // remembered for the error.
        if (!table.IsRealSerialKey()) return false;
        found = {table, KUnknown};
        const DBFieldCatalog& fields = file.GetFieldCatalog(table);
        return FindField(fields, field, found) || FindField(fields, field.Trimmed(), found);
    };
    // Names may themselves hold the qualifier, so each place where it stands is tried.
    bool resolved = false;
    // "A::B::C" is tried as field "B::C" of "A", then as field "C" of "A::B". Stepping by one
    // character also covers overlaps such as "A:::B".
    for (size_t at = name.find(kQualifier); !resolved && at != unistring::npos; at = name.find(kQualifier, at + 1)) {
        HBAbstractKey table = file.GetTableAliasCatalog().GetKeyByName(name.substr(0, at));
        if (table == KUnknown) table = file.GetTableAliasCatalog().GetKeyByName(name.substr(0, at).Trimmed());
        resolved = find(table, name.substr(at + kQualifier.size()));
    }
    // The default table is used only if no qualifier followed a known table name; otherwise a
    // missing field could silently resolve to one in another table.
    if (!resolved && found.mTable == KUnknown) {
        resolved = find(defaultTable, name);
        // Forgets the default table, so that the failure counts as a missing table and not as a
        // missing field.
        if (!resolved && name.contains(kQualifier)) found.Clear();
    }
    *this = found;
    // The spec has been overwritten even on failure, and may then hold a table without a field.
    if (resolved) return {};
    return mTable == KUnknown && name.contains(kQualifier) ? Error::kTableMissing : Error::kFieldMissing;
}

unistring DBFieldSpec::GetName(const DBFileUser& file, NameForm form) const {
    return Compose(file, *this, form, file.GetFieldCatalog(mTable).GetMemberName(mField));
}

unistring DBFieldSpec::GetDisplayName(const DBFileUser& file, DisplayPurpose purpose, NameForm form,
                                      const DBCalcRecord* record) const {
    return Compose(file, *this, form, DBField(file, *this).GetDisplayName(purpose, record));
}

HBAbstractKey DBFieldSpec::GetFieldSpecKey() const {
    const HBAbstractKey key = OrUnknown(mTable) + OrUnknown(mField);
    // Empty parts were replaced by KUnknown, so the repetition, when present, is always the third
    // part, where Set looks for it.
    return mRepetition == 1 ? key : key + HBInt16Key(mRepetition);
}

void DBFieldSpec::Set(const HBAbstractKey& fieldSpecKey) {
    const HBAbstractKey repetition = fieldSpecKey.GetSubKey(2);
    *this = {OrUnknown(fieldSpecKey.GetSubKey(0)), OrUnknown(fieldSpecKey.GetSubKey(1)),
             static_cast<int16_t>(repetition.IsInt16Key() ? HBInt16Key(repetition).GetValue() : 1)};
}

void DBFieldSpec::Write(SwapOStream& out) const { out << mTable << mField << mRepetition; }

void DBFieldSpec::Read(SwapIStream& in) {
    in >> mTable >> mField >> mRepetition;
    // A failed read may have filled some members already; clearing avoids a half-read spec.
    if (!in) Clear();
}

void DBFieldSpec::ToStored(std::span<uint8_t, kStoredSize> bytes) const {
    mTable.ToStored(bytes.first(kKeySlot));
    mField.ToStored(bytes.subspan(kKeySlot, kKeySlot));
    // The repetition follows the two key slots, high byte first: 300 is stored as 1 and 44, and
    // FromStored computes 1 * 256 + 44.
    bytes[2 * kKeySlot] = static_cast<uint8_t>(mRepetition >> 8);
    bytes[2 * kKeySlot + 1] = static_cast<uint8_t>(mRepetition);
}

DBFieldSpec DBFieldSpec::FromStored(std::span<const uint8_t, kStoredSize> bytes) {
    return {HBAbstractKey::FromStored(bytes.first(kKeySlot)),
            HBAbstractKey::FromStored(bytes.subspan(kKeySlot, kKeySlot)),
            static_cast<int16_t>(bytes[2 * kKeySlot] << 8 | bytes[2 * kKeySlot + 1])};
}

std::ostream& operator<<(std::ostream& out, const DBFieldSpec& spec) {
    return out << spec.GetTableKey() << "::" << spec.GetFieldKey() << '[' << spec.GetRepetition() << ']';
}

}  // namespace Zelto
