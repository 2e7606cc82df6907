/*
 * Checks a sort order against the occurrences, fields and value lists it refers to, and moves it
 * to and from storage. The overloads that take a position open a stream, pass it to the stream
 * overloads and turn its state into an error. Reading replaces whatever the order held before.
 */
#include "datacore/schema/DBSortSpec.h"

#include <algorithm>

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {
namespace {

// `asSummary` must match the field's kind exactly: a summary field is refused as a sort field, and
// an ordinary field as the summary that orders groups.
Error CheckField(const DBTableAliasCatalog& occurrences, const DBFieldSpec& spec, bool asSummary) {
    const DBField field(occurrences.GetFieldCatalog(spec.GetTableKey()), spec.GetFieldKey());
    const DBFieldDefinition definition = field.GetFieldDefinition();
    if (!field.Exists() || definition.IsContainer() || definition.IsSummary() != asSummary)
        return Error::kSortOrderInvalid;
    return field.GetAccessLevel() < DBAccessLevel::kReadOnly ? Error::kSortFieldAccessDenied : Error::kNone;
}

}  // namespace

Error DBSortSpec::Validate(const DBTableAliasCatalog& occurrences) const {
    for (const Entry& entry : mEntries) {
        // Such an entry lists record ids in `values`, so there is no field to check. With any
        // other order an empty field goes on to CheckField.
        if (entry.order == Entry::SortOrder::kPredefined && entry.field.IsEmpty()) continue;
        if (Error error = CheckField(occurrences, entry.field, false)) return error;
        if (!entry.summaryField.IsEmpty()) {
            if (Error error = CheckField(occurrences, entry.summaryField, true)) return error;
        }
        if (entry.order == Entry::SortOrder::kByValueList &&
            !occurrences.GetFileUser().GetValueListCatalog().MemberExists(entry.valueList)) {
            return Error::kSortOrderInvalid;
        }
    }
    return {};
}

bool DBSortSpec::RemoveEntry(const DBFieldSpec& field) {
    return std::erase_if(mEntries, [&](const Entry& entry) { return entry.field.IsSameField(field); }) != 0;
}

uint16_t DBSortSpec::FindEntryLevel(const DBFieldSpec& field) const {
    const auto found =
        std::ranges::find_if(mEntries, [&](const Entry& entry) { return entry.field.IsSameField(field); });
    // Counts from the end: with three entries the first gives 3 and the last 1. When nothing
    // matches, `found` is the end and the result is 0.
    return static_cast<uint16_t>(mEntries.end() - found);
}

Error DBSortSpec::Read(const HBPosition& position, const HBAbstractKey& key) {
    Clear();
    HBCharIStream in(position, key);
    if (!in) return Error::kDataMissing;
    Read(in);
    return in ? Error::kNone : Error::kSortOrderInvalid;
}

Error DBSortSpec::Write(HBPosition& position, const HBAbstractKey& key) const {
    HBCharOStream out(position, key);
    Write(out);
    return out.Close();
}

void DBSortSpec::Read(SwapIStream& in) {
    Clear();
    in >> mFlags;
    // The stream is tested before each entry, so a damaged count stops at the first failed read
    // instead of running to its end.
    for (uint64_t count = in.ReadVarInt(); in && count > 0; --count) {
        Entry& entry = mEntries.emplace_back();
        entry.field.Read(in);
        entry.summaryField.Read(in);
        in >> entry.order >> entry.valueList >> entry.language >> entry.values;
    }
    // Drops the flags and the entries read so far, so a caller never sees part of an order.
    if (!in) Clear();
}

void DBSortSpec::Write(SwapOStream& out) const {
    out << mFlags;
    out.WriteVarInt(mEntries.size());
    for (const Entry& entry : mEntries) {
        entry.field.Write(out);
        entry.summaryField.Write(out);
        out << entry.order << entry.valueList << entry.language << entry.values;
    }
}

}  // namespace Zelto
