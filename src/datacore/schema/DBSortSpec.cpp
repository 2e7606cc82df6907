#include "datacore/schema/DBSortSpec.h"

#include <algorithm>

#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {

bool DBSortSpec::RemoveEntry(const DBFieldSpec& field) {
    return std::erase_if(mEntries, [&](const Entry& entry) { return entry.field.IsSameField(field); }) != 0;
}

uint16_t DBSortSpec::FindEntryLevel(const DBFieldSpec& field) const {
    const auto found =
        std::ranges::find_if(mEntries, [&](const Entry& entry) { return entry.field.IsSameField(field); });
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
    for (uint64_t count = in.ReadVarInt(); in && count > 0; --count) {
        Entry& entry = mEntries.emplace_back();
        entry.field.Read(in);
        entry.summaryField.Read(in);
        in >> entry.order >> entry.valueList >> entry.language >> entry.values;
    }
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
