#pragma once

#include "engine/foundation/fs/memory/CBasicStream.h"
#include "engine/foundation/fs/zip/CZipInflatingSoup.h"

namespace tffs_imp {

class CZipEntry;

/// The contents of one entry: a window on the archive when it is stored, inflated whole at once when it is deflated,
/// and inflated as it is read when it is deflated and declares a large size, so that reading it through holds only a
/// stretch of it.
///
/// A damaged entry still opens. It holds the bytes that could be had, and its last error is EIO: at once, or for an
/// entry inflated as it is read, from the read that meets the damage. One of another compression method is empty,
/// with ENOTSUP. CRC values are not verified.
class CZipROFileStream final : public CBasicStream {
public:
    /// Keeps the archive. The entry, which may be null, supplies the size that a local header leaves open.
    CZipROFileStream(IFileStream& archive, int64_t localHeaderOffset, const CZipEntry* entry);

    int Fileno() override { return static_cast<int>(mLocalHeaderOffset); }
    /// Closes the archive's stream too, so that no other entry can be read afterwards.
    int Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    /// For an entry inflated as it is read, a stream that inflates it on its own, so that neither moves where the
    /// other has got to; it fails with EIO as this one does, and leaves the archive open when it is closed.
    IFileStream* CloneStream() override;

private:
    int32_t LoadContents(const CZipEntry* entry);
    bool OpenStored(int64_t dataOffset, int64_t size);
    /// 0, EFBIG for an entry that inflates past what it may grow to, or EIO for a damaged one.
    int32_t OpenDeflated(int64_t dataOffset, int64_t compressedSize, int64_t declaredSize);

    Retained<IFileStream> mArchive;
    /// The store of an entry inflated as it is read, else null.
    Retained<CZipInflatingSoup> mInflating;
    int64_t mLocalHeaderOffset;
};

}  // namespace tffs_imp
