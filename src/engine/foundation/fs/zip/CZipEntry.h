#pragma once

#include <string>

#include "engine/foundation/fs/IDirEntry.h"
#include "engine/foundation/fs/Retained.h"

namespace tffs_imp {

class IFileStream;

/// One entry of a zip archive.
class CZipEntry final : public IDirEntry {
public:
    /// The number of an entry that is in no directory tree.
    static constexpr int32_t kNoNumber = -1;

    CZipEntry(std::string name, uint8_t type) : mName(std::move(name)), mType(type) {}

    /// The entry of the header at that offset, or null when the header is not all there. Signatures are not compared.
    /// An entry without compressed data counts as a directory.
    static Retained<CZipEntry> FromCentralHeader(IFileStream& archive, int64_t offset);
    static Retained<CZipEntry> FromLocalHeader(IFileStream& archive, int64_t offset);

    /// The entry's index in its directory tree.
    int64_t GetIno() const override { return mNumber; }
    uint8_t GetType() const override { return mType; }
    /// What follows the last '/' of the full name.
    const char* GetName() const override { return mName.c_str() + (mName.rfind('/') + 1); }
    virtual const char* GetComment() const { return mComment.c_str(); }

    const std::string& GetFullName() const { return mName; }
    int64_t GetLocalHeaderOffset() const { return mLocalHeaderOffset; }
    int64_t GetCompressedSize() const { return mCompressedSize; }
    /// Where the record that describes the entry lies: in the archive it was read from, or among the writer's central
    /// headers. The length of a local record includes its data.
    int64_t GetRecordOffset() const { return mRecordOffset; }
    int64_t GetRecordLength() const { return mRecordLength; }

    void SetNumber(int32_t number) { mNumber = number; }
    void SetData(int64_t localHeaderOffset, int64_t compressedSize);
    void SetRecord(int64_t offset, int64_t length);

private:
    std::string mName;
    std::string mComment;
    uint8_t mType;
    int32_t mNumber = kNoNumber;
    int64_t mLocalHeaderOffset = 0;
    int64_t mCompressedSize = 0;
    int64_t mRecordOffset = 0;
    int64_t mRecordLength = 0;
};

}  // namespace tffs_imp
