#pragma once

// What the embed and extract operations share in their bodies. Not for callers of the operations.

#include <cstdint>
#include <optional>
#include <string_view>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/text/unistring.h"
#include "datacore/catalog/DBCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"

namespace Zelto {

class IObjectTransfer;
class TF_XML_Result;
class TF_XML_Results;

/// The id of a reference to a member that does not exist.
inline constexpr std::u16string_view kMissingMemberIdText = u"-1";

/// The processing mode of the transfer object's processing information; none without either.
std::optional<uint32_t> GetTransferProcessingMode(const IObjectTransfer* transfer);

/// A UUID as documents carry it; the empty text for the null UUID.
unistring UUIDToTransferText(const UUniqueID& uuid);

/// Sets "UUID", "name" and "id" of a reference element, in that order.
void SetReferenceAttributes(TF_XML_Results& xml, TF_XML_Result* element, const unistring& uuid, const unistring& name,
                            const unistring& id);

/// A serial number as documents carry it.
inline unistring SerialToTransferText(uint64_t serial) { return unistring::NumToString(serial); }

}  // namespace Zelto
