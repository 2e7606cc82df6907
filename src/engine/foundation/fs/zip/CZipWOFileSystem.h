#pragma once

#include "engine/foundation/fs/memory/CBasicStream.h"
#include "engine/foundation/fs/zip/CFileArchiveFileSystem.h"
#include "engine/foundation/fs/zip/CZipList.h"
#include "engine/foundation/fs/zip/ZipFormat.h"

namespace tffs_imp {

class DeflateAhead;

/// Builds a new zip archive. An entry is written when its last stream lets go, and the archive is completed when the
/// file system is destroyed. Neither can answer, so a failure is left as the last error of the archive's stream:
/// EOVERFLOW when a size or an offset does not fit the format's 32 bits.
class CZipWOFileSystem final : public CFileArchiveFileSystem {
public:
    explicit CZipWOFileSystem(IFileStream& archive);
    ~CZipWOFileSystem() override;

    IPath* CreatePath(uint32_t kind, const void* argument) override;
    CZipList& GetList() { return mList; }

    /// Deflates the store's bytes into the archive, taking what `ahead` deflated of them, and notes the entry's
    /// central header.
    void WriteLocalFile(IByteSoup* store, CZipEntry* entry, DeflateAhead* ahead = nullptr);

private:
    void AddCentralHeader(CZipEntry& entry, const ZipEntryFields& fields);
    bool EmitCentralDirectory();
    void EmitArchiveTrailer();

    /// These record a failure on the archive's stream and give false.
    bool Fits(int64_t sizeOrOffset);
    bool Check(bool succeeded);
    bool Put(IFileStream& stream, const void* bytes, size_t count);

    CZipList mList;
    ZipTrailer mTrailer;
    uint16_t mTime;
    uint16_t mDate;
    CBasicStream mScratch;  ///< The central headers, in the order in which their entries were written.
};

/// The argument is the stream to write the archive to; null gives null.
IFileSystem* CreateFS_ZipWOFS(uint32_t typeId, void* stream);

}  // namespace tffs_imp
