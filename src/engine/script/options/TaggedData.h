#pragma once

#include <cstdint>
#include <vector>

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/QuadChar.h"

// Print settings and page formats are stored as a sequence of records, each a four-character tag, a length and a
// payload. A length of 0 announces a second length field.

namespace Zelto {

class SwapIStream;
class SwapOStream;

/// The record of the settings that all platforms share.
inline constexpr QuadChar kCommonPrintDataTag{"Comm"};
inline constexpr QuadChar kPrinterNameTag{"PrNm"};

/// A record that only the host understands, kept as it is.
struct OpaqueTaggedData {
    QuadChar tag;
    ByteBuffer bytes;

    friend bool operator==(const OpaqueTaggedData&, const OpaqueTaggedData&) = default;
};

/// Reads the head of the next record. False, with the stream failed, at the end and for a negative length.
bool GetCurTagInfo(SwapIStream& stream, QuadChar& tag, int32_t& length);

/// Leaves the stream on the payload of the first record with that tag, searching from the start.
bool ScanForTag(SwapIStream& stream, QuadChar wanted, int32_t& length);

/// Appends every whole record of the stream except those tagged `skip`.
void LoadOpaqueDataVector(SwapIStream& stream, std::vector<OpaqueTaggedData>& records, QuadChar skip);

/// Writes the records that have a payload, except those tagged `skip`.
void WriteOpaqueDataVector(SwapOStream& stream, const std::vector<OpaqueTaggedData>& records, QuadChar skip = {});

/// Writes one record; nothing for an empty payload, whose length would read as the announcement of another.
void WriteTaggedRecord(SwapOStream& stream, QuadChar tag, BlobProxy payload);

}  // namespace Zelto
