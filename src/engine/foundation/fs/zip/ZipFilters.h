#pragma once

#include <cstddef>

namespace tffs_imp {

class IFileStream;

// Stream filters for the contents of zip entries. The context of each is null or points to a uint32_t that receives
// the CRC-32 of the bytes read.

/// Inflates raw deflate data; returns the bytes produced.
size_t StreamFilter_Decompress_ZipDeflate(IFileStream* source, size_t count, IFileStream* destination, void* context);
/// Deflates; returns the bytes produced, which are none at all for a count of 0.
size_t StreamFilter_Compress_ZipDeflate(IFileStream* source, size_t count, IFileStream* destination, void* context);
/// Copies unchanged; returns the bytes written.
size_t StreamFilter_Compress_ZipStore(IFileStream* source, size_t count, IFileStream* destination, void* context);
/// Writes nothing; returns the bytes read.
size_t StreamFilter_Compute_ZipCRC32(IFileStream* source, size_t count, IFileStream* destination, void* context);

struct ZipFilterResult {
    size_t produced = 0;
    bool complete = false;  ///< The deflate stream was read or written to its end.
};

/// The two deflate filters, for callers that need to know whether they got through. `Inflate` gives up rather than
/// produce more than `limit` bytes. `Deflate` works through a source of some megabytes in stretches of one, on up to
/// `threads` threads (0 for as many as the machine has, up to 4); its output is the same for any count.
ZipFilterResult Inflate(IFileStream* source, size_t count, IFileStream* destination, size_t limit, void* crc);
ZipFilterResult Deflate(IFileStream* source, size_t count, IFileStream* destination, void* crc, unsigned threads = 0);

}  // namespace tffs_imp
