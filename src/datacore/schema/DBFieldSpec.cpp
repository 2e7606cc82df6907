#include "datacore/schema/DBFieldSpec.h"

#include <ostream>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"

namespace Zelto {
namespace {

constexpr size_t kKeySlot = 6;

HBAbstractKey OrUnknown(HBAbstractKey key) { return key.empty() ? KUnknown : key; }

}  // namespace

HBAbstractKey DBFieldSpec::GetFieldSpecKey() const {
    const HBAbstractKey key = OrUnknown(mTable) + OrUnknown(mField);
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
    if (!in) Clear();
}

void DBFieldSpec::ToStored(std::span<uint8_t, kStoredSize> bytes) const {
    mTable.ToStored(bytes.first(kKeySlot));
    mField.ToStored(bytes.subspan(kKeySlot, kKeySlot));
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
