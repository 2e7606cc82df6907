/*
 * Runs one stretch through a reused zlib stream in a single deflate call, so the output buffer
 * must hold the whole result.
 */
#include "engine/foundation/fs/zip/PrimedDeflate.h"

#define ZLIB_CONST
#include <zlib.h>

namespace tffs_imp {

bool DeflatePrimedStretch(z_stream_s& stream, const unsigned char* data, size_t history, size_t size, bool last,
                          char* output, size_t capacity, size_t& produced) {
    produced = 0;
    if (deflateReset(&stream) != Z_OK) return false;
    // Must follow the reset, which drops the earlier dictionary. Matches may reach back into these
    // bytes, but they are not deflated again: input starts at `data + history`.
    if (history > 0 && deflateSetDictionary(&stream, data, static_cast<uInt>(history)) != Z_OK) return false;
    stream.next_in = data + history;
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(output);
    stream.avail_out = static_cast<uInt>(capacity);
    const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    produced = capacity - stream.avail_out;
    // A full output buffer might hold back more of the flush.
    return stream.avail_in == 0 && stream.avail_out > 0 && status == (last ? Z_STREAM_END : Z_OK);
}

}  // namespace tffs_imp
