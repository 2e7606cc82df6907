#pragma once

#include <cstddef>

struct z_stream_s;

namespace tffs_imp {

/// The window of a raw deflate stream, as zlib's `windowBits` names it.
constexpr int kRawDeflateWindowBits = -15;
/// How far back deflate looks: a stretch deflated apart is primed with this much of what comes before it.
constexpr size_t kDeflateHistory = size_t{32} << 10;

/// Deflates the `size` bytes at `data + history` into `output` as one stretch of a raw deflate stream, primed with the
/// `history` bytes before them (at most `kDeflateHistory`). The stretch ends on a byte boundary with a sync flush, or
/// ends the stream when it is the `last`, so that stretches deflated apart, on any threads, laid end to end make one
/// stream. `stream` is a raw deflate stream that only this stretch uses meanwhile; it is reset first. `produced`
/// becomes the bytes written. False when zlib did not get through, as when `output` had too little room.
bool DeflatePrimedStretch(z_stream_s& stream, const unsigned char* data, size_t history, size_t size, bool last,
                          char* output, size_t capacity, size_t& produced);

}  // namespace tffs_imp
