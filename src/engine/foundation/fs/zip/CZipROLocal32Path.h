/*
 * Opens an archive's entry straight from the offset of its local header, without looking it up in
 * the entry list.
 */
#pragma once

#include <cstdio>

#include "engine/foundation/fs/CFixedPath.h"
#include "engine/foundation/fs/zip/CZipROFileStream.h"
#include "engine/foundation/fs/zip/CZipROFileSystem.h"

namespace tffs_imp {

/// Names an entry of an archive being read by the offset of its local header.
class CZipROLocal32Path final : public CFixedPath {
public:
    CZipROLocal32Path(CZipROFileSystem* fileSystem, int64_t offset)
        : CFixedPath(fileSystem, {"__zip", "offset32", OffsetComponent(offset)}),
          mArchive(*fileSystem->GetArchiveStream()),
          mOffset(offset) {}

    IPath* ClonePath() const override { return new CZipROLocal32Path(*this); }
    // With no entry passed, a size that the local header leaves open cannot be filled in from the
    // directory.
    IFileStream* OpenStream(const char*) override { return new CZipROFileStream(mArchive, mOffset, nullptr); }

private:
    static std::string OffsetComponent(int64_t offset) {
        char digits[sizeof("FFFFFFFF")];
        // The text shows the low 32 bits as eight digits, so 6699 gives 00001A2B; mOffset keeps
        // the full value for opening.
        std::snprintf(digits, sizeof(digits), "%08X", static_cast<uint32_t>(offset));
        return digits;
    }

    IFileStream& mArchive;
    int64_t mOffset;
};

}  // namespace tffs_imp
