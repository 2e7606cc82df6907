#pragma once

// What the embed and extract operations share in their bodies. Not for callers of the operations.

#include <cstdint>
#include <optional>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/text/unistring.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"

namespace Zelto {

class IObjectTransfer;

/// The processing mode of the transfer object's processing information; none without either.
std::optional<uint32_t> GetTransferProcessingMode(const IObjectTransfer* transfer);

/// A UUID as documents carry it; the empty text for the null UUID.
unistring UUIDToTransferText(const UUniqueID& uuid);

/// A serial number as documents carry it.
inline unistring SerialToTransferText(uint64_t serial) { return unistring::NumToString(serial); }

}  // namespace Zelto
