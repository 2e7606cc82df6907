/*
 * Walks a stream of tagged records and writes such records back. GetCurTagInfo reads one head and
 * leaves the stream at the payload, so a caller must skip or read exactly `length` bytes before it
 * asks for the next head. Both searches start at the beginning and go on until a head cannot be
 * read.
 */
#include "engine/script/options/TaggedData.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"

namespace Zelto {
namespace {

// A search that ran to the end leaves the stream failed, so the failure is cleared before seeking.
void Rewind(SwapIStream& stream) {
    stream.ClearFailure();
    stream.Seek(0);
}

}  // namespace

bool GetCurTagInfo(SwapIStream& stream, QuadChar& tag, int32_t& length) {
    if (!stream) return false;
    stream >> tag >> length;
    // The length fields 0 and 70000 give a length of 70000.
    if (length == 0) stream >> length;
    if (length < 0) stream.SetFailed();
    return stream.IsGood();
}

bool ScanForTag(SwapIStream& stream, QuadChar wanted, int32_t& length) {
    Rewind(stream);
    for (QuadChar tag; GetCurTagInfo(stream, tag, length); stream.Skip(length)) {
        if (tag == wanted) return true;
    }
    return false;
}

void LoadOpaqueDataVector(SwapIStream& stream, std::vector<OpaqueTaggedData>& records, QuadChar skip) {
    Rewind(stream);
    QuadChar tag;
    int32_t length = 0;
    while (GetCurTagInfo(stream, tag, length)) {
        const BlobProxy payload = stream.ReadBytes(length);
        // A payload that is cut short fails the stream and is not appended.
        if (stream && tag != skip) records.push_back({tag, ByteBuffer(payload)});
    }
}

void WriteOpaqueDataVector(SwapOStream& stream, const std::vector<OpaqueTaggedData>& records, QuadChar skip) {
    for (const OpaqueTaggedData& record : records) {
        if (skip.IsEmpty() || record.tag != skip) WriteTaggedRecord(stream, record.tag, record.bytes);
    }
}

void WriteTaggedRecord(SwapOStream& stream, QuadChar tag, BlobProxy payload) {
    if (payload.size() != 0) (stream << tag).WriteBlock(payload);
}

}  // namespace Zelto
