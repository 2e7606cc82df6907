#pragma once

// Keys in the fixed records of steps and menus.

#include "datacore/store/HBAbstractKey.h"

namespace Zelto {

/// A length byte and up to five key bytes, padded with zeros.
inline constexpr size_t kKeySlotSize = 6;

/// Whether `stored` starts with a serial key or a real KUnknown, as opposed to damage, which also reads as KUnknown.
inline bool IsStoredSerialKey(BlobProxy stored) {
    const HBAbstractKey key = HBAbstractKey::FromStored(stored);
    return key.IsValidSerialKey() && stored[0] == key.size() &&
           stored.AsStringView().substr(1).starts_with(key.GetBytes());
}

}  // namespace Zelto
