#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>

#include "engine/foundation/fs/IFileStream.h"

namespace tffs_imp {

// The records of the classic zip format, which has 16-bit counts and 32-bit sizes, laid out as they are stored.
static_assert(std::endian::native == std::endian::little, "zip records are read and written in place");

inline constexpr uint32_t kZipLocalSignature = 0x04034B50;
inline constexpr uint32_t kZipCentralSignature = 0x02014B50;
inline constexpr uint32_t kZipTrailerSignature = 0x06054B50;
inline constexpr uint32_t kZipDescriptorSignature = 0x08074B50;
inline constexpr int64_t kZipDescriptorLength = 16;

inline constexpr uint16_t kZipStored = 0;
inline constexpr uint16_t kZipDeflated = 8;
inline constexpr uint16_t kZipVersionForDeflate = 20;
inline constexpr uint16_t kZipFlagsFastDeflate = 0x0006;

inline constexpr int64_t kZipMaxSize = UINT32_MAX;
inline constexpr size_t kZipMaxEntries = UINT16_MAX;
inline constexpr size_t kZipMaxNameLength = UINT16_MAX;

#pragma pack(push, 1)

/// The fields that an entry's two headers have in common.
struct ZipEntryFields {
    uint16_t versionNeeded = kZipVersionForDeflate;
    uint16_t flags = kZipFlagsFastDeflate;
    uint16_t method = kZipDeflated;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
};

/// Followed by the name, the extra field and the data.
struct ZipLocalHeader {
    uint32_t signature = kZipLocalSignature;
    ZipEntryFields fields;

    int64_t LengthBeforeData() const { return int64_t{sizeof(*this)} + fields.nameLength + fields.extraLength; }
};

/// Followed by the name, the extra field and the comment.
struct ZipCentralHeader {
    uint32_t signature = kZipCentralSignature;
    uint16_t versionMadeBy = 0;
    ZipEntryFields fields;
    uint16_t commentLength = 0;
    uint16_t firstDisk = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;

    int64_t RecordLength() const {
        return int64_t{sizeof(*this)} + fields.nameLength + fields.extraLength + commentLength;
    }
};

/// The end of the central directory; followed by the archive's comment.
struct ZipTrailer {
    uint32_t signature = kZipTrailerSignature;
    uint16_t disk = 0;
    uint16_t directoryDisk = 0;
    uint16_t entriesOnDisk = 0;
    uint16_t entries = 0;
    uint32_t directorySize = 0;
    uint32_t directoryOffset = 0;
    uint16_t commentLength = 0;

    int64_t RecordLength() const { return int64_t{sizeof(*this)} + commentLength; }
};

#pragma pack(pop)

static_assert(sizeof(ZipLocalHeader) == 30 && sizeof(ZipCentralHeader) == 46 && sizeof(ZipTrailer) == 22);

/// False unless all the bytes were there.
inline bool ReadBytesAt(IFileStream& stream, int64_t offset, void* bytes, size_t count) {
    return offset >= 0 && stream.Seek(offset, SEEK_SET) == 0 && stream.Read(bytes, 1, count) == count;
}

template <typename Record>
bool ReadRecordAt(IFileStream& stream, int64_t offset, Record& record) {
    return ReadBytesAt(stream, offset, &record, sizeof(record));
}

}  // namespace tffs_imp
