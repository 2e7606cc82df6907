#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/io/FileSwapIStream.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

class File;

/// Random access to one stream of a compound document (sectors, an allocation table, a directory of named streams and
/// a mini stream for small ones), or to a plain file that is itself the stream. It only reads, and only what the
/// stream needs: the header, the stream's chains and the allocation-table sectors along the way. Not thread-safe.
///
/// Damaged containers (chains that loop or leave the file, tables larger than the file could hold) fail the open with
/// kWrongFileType, so that no walk runs longer or sizes more than the file itself allows.
class OLEFile {
public:
    /// The first eight bytes of every compound document.
    static const uint8_t smMagic[8];

    OLEFile();
    ~OLEFile();
    OLEFile(const OLEFile&) = delete;
    OLEFile& operator=(const OLEFile&) = delete;

    /// Opens the compound document at `path` and makes the stream of that name current: the first stream entry whose
    /// name begins with `name`. The file's own open error is returned as it is; anything that is not such a document,
    /// or lacks the stream, is kWrongFileType. A failure leaves the reader closed.
    Error Open(const UniversalPath& path, std::u16string_view name);
    /// Opens the file at `path` as the stream itself: positions are file offsets.
    Error Open(const UniversalPath& path);
    /// Always true.
    bool Close();
    bool IsOpen() const { return mInput.GoodFile(); }

    /// From the start of the stream. False when the stream is not good or `position` lies beyond its sectors.
    bool SetPosition(uint32_t position);
    /// Copies up to `count` bytes from the current position and moves past them; a read never passes the last sector
    /// of the stream. 0 when the stream is not good. A short read leaves it not good.
    uint32_t Read(void* buffer, uint32_t count);

    void GetFileName(unistring& name) const { name = mFileName; }
    /// As the directory gives it, or the file's length in plain-file mode.
    uint32_t GetStreamSize() const { return mStreamSize; }

private:
    enum class StreamKind : uint32_t { kNone = 0, kSectors = 1, kMiniSectors = 2 };

    /// Sector numbers are whatever the file says; the one that ends a chain is the only one with a meaning.
    static constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
    static constexpr uint32_t kNoSector = 0xFFFFFFFF;

    Error OpenFile(const UniversalPath& path);
    static size_t ComputeBufferSize(File& file);

    bool GetHeader();
    bool GetSector(uint32_t sector, std::vector<uint8_t>& buffer);
    bool LoadFat(uint32_t index);
    bool BuildDIFMap();
    bool LoadMiniFat(uint32_t index);
    /// False when the table does not reach that far or cannot be read.
    bool LookupNextSector(uint32_t sector, uint32_t& next);
    bool LookupNextMiniFatSector(uint32_t sector, uint32_t& next);
    /// The chain from `first`, without its end mark. False when it loops, leaves the file or cannot be read.
    bool BuildChain(uint32_t first, bool mini, std::vector<uint32_t>& chain);
    bool FindStream(std::u16string_view name, uint32_t& start, uint32_t& size);

    uint32_t HeaderU32(size_t offset) const;
    uint16_t HeaderU16(size_t offset) const;
    uint32_t EntryU32(const std::vector<uint8_t>& sector, uint32_t index) const;
    uint16_t ReadU16(const uint8_t* bytes) const;
    uint32_t ReadU32(const uint8_t* bytes) const;

    uint32_t UnitSize() const;
    /// Where unit `index` of the stream's chain begins in the file.
    uint64_t UnitOffset(size_t index) const;
    bool Seek(uint64_t offset);

    StreamKind mKind = StreamKind::kNone;
    std::vector<uint32_t> mChain;
    uint32_t mStreamSize = 0;
    uint32_t mUnitIndex = 0;
    uint32_t mUnitOffset = 0;

    uint32_t mSectorSize = 512;
    uint32_t mEntriesPerSector = 128;
    uint32_t mSectorShift = 9;
    uint32_t mMiniSectorSize = 64;
    /// Sectors that fit in the file after its header; no sector number may reach it.
    uint32_t mSectorLimit = 0;

    uint32_t mMiniStreamSize = 0;
    uint32_t mMiniStreamStart = kNoSector;
    std::vector<uint32_t> mMiniStreamChain;
    uint32_t mMiniSectorsPerSector = 8;

    std::vector<uint32_t> mDIFSectors;
    bool mDIFBuilt = false;
    int64_t mDIFLoaded = -1;
    std::vector<uint8_t> mDIF;

    std::vector<uint8_t> mHeader;
    std::vector<uint8_t> mFat;
    int64_t mFatLoaded = -1;
    std::vector<uint32_t> mMiniFatChain;
    std::vector<uint8_t> mMiniFat;
    int64_t mMiniFatLoaded = -1;

    bool mPlainFile = false;
    std::unique_ptr<File> mFile;
    FileSwapIStream mInput;
    uint16_t mByteOrder = kLittleEndian;
    unistring mFileName;

    static constexpr uint16_t kLittleEndian = 0xFFFE;
    static constexpr uint16_t kBigEndian = 0xFEFF;
};

}  // namespace Zelto
