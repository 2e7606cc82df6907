/*
 * Finds one named stream in a compound document, or takes a plain file as the stream, and serves
 * random reads from it. Opening checks the header, walks the directory for the entry and resolves
 * the stream's complete sector chain, so that SetPosition and Read only turn stream positions into
 * file offsets. Table sectors are loaded on demand into buffers of one sector each, with the index
 * of the loaded sector beside them. A small stream lives in mini sectors inside another stream, so
 * two further chains have to be built before its own.
 */
#include "engine/impexp/spreadsheet/OLEFile.h"

#include <algorithm>
#include <cstring>

#include "basekit/io/File.h"

namespace Zelto {
namespace {

constexpr size_t kHeaderSize = 512;
constexpr size_t kDirectoryEntrySize = 128;
constexpr size_t kHeaderFatEntries = 109;
constexpr size_t kLargestWholeBuffer = 8 * 1024 * 1024;
constexpr size_t kSmallBuffer = 1024;
constexpr size_t kClosedBuffer = 1024 * 1024;
// A sector of 2^7 = 128 bytes still holds one whole directory entry and 32 table entries.
constexpr uint32_t kMinSectorShift = 7;
// Keeps 1 << shift within 32 bits.
constexpr uint32_t kMaxShift = 31;

// Header fields
constexpr size_t kMinorVersion = 0x18;
constexpr size_t kMajorVersion = 0x1A;
constexpr size_t kByteOrder = 0x1C;
constexpr size_t kSectorShift = 0x1E;
constexpr size_t kMiniSectorShift = 0x20;
constexpr size_t kSwappedWordsStart = 0x2C;
// From 0x2C up to here lie eight 32-bit words, which a big-endian file has swapped in one loop;
// the allocation-table list follows at once.
constexpr size_t kSwappedWordsEnd = 0x4C;
constexpr size_t kFirstDirectorySector = 0x30;
constexpr size_t kMiniStreamCutoff = 0x38;
constexpr size_t kFirstMiniFatSector = 0x3C;
constexpr size_t kFirstDIFSector = 0x44;
constexpr size_t kDIFSectorCount = 0x48;
// The 109 entries of 4 bytes fill the header to its end: 0x4C + 436 = 512.
constexpr size_t kHeaderFat = 0x4C;

// Directory entry fields
constexpr size_t kEntryNameLength = 0x40;
constexpr size_t kEntryType = 0x42;
constexpr size_t kEntryStart = 0x74;
constexpr size_t kEntrySize = 0x78;
constexpr size_t kEntryNameBytes = 64;
constexpr uint8_t kEmptyEntry = 0;
constexpr uint8_t kStreamEntry = 2;

void Swap16(uint8_t* bytes) { std::swap(bytes[0], bytes[1]); }

void Swap32(uint8_t* bytes) {
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
}

}  // namespace

const uint8_t OLEFile::smMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

OLEFile::OLEFile() : mInput(nullptr, kClosedBuffer) {}

OLEFile::~OLEFile() { Close(); }

// The input lets go of the file before the file is closed and destroyed, since it works on that
// pointer. Both forms of Open come through here first, so everything that belongs to one document
// has to be reset here.
bool OLEFile::Close() {
    mInput.ResetFile(nullptr, kClosedBuffer);
    if (mFile) mFile->Close();
    mFile.reset();
    mHeader.clear();
    mKind = StreamKind::kNone;
    mChain.clear();
    mStreamSize = 0;
    mUnitIndex = mUnitOffset = 0;
    mMiniStreamSize = 0;
    mMiniStreamStart = kNoSector;
    mMiniStreamChain.clear();
    mDIFSectors.clear();
    mDIFBuilt = false;
    // -1 marks a table buffer as empty. A tag left from the last document would let LoadFat answer
    // from the wrong file's table.
    mDIFLoaded = mFatLoaded = mMiniFatLoaded = -1;
    mMiniFatChain.clear();
    mPlainFile = false;
    return true;
}

// A file of up to 8 MiB gets a buffer of its own length. A larger one, an empty one or one whose
// length cannot be told gets 1024 bytes.
size_t OLEFile::ComputeBufferSize(File& file) {
    int64_t length = 0;
    if (file.PlatformGetEOF(length) || length <= 0 || static_cast<uint64_t>(length) > kLargestWholeBuffer) {
        return kSmallBuffer;
    }
    return static_cast<size_t>(length);
}

Error OLEFile::OpenFile(const UniversalPath& path) {
    Close();
    mFile = std::make_unique<File>(path);
    if (Error error = mFile->Open(File::Permission::kRead)) {
        mFile.reset();
        return error;
    }
    mInput.ResetFile(mFile.get(), ComputeBufferSize(*mFile));
    return {};
}

Error OLEFile::Open(const UniversalPath& path) {
    if (Error error = OpenFile(path)) return error;
    mPlainFile = true;
    int64_t length = 0;
    mFile->PlatformGetEOF(length);
    // Stream sizes have 32 bits, so a longer file is given as UINT32_MAX bytes.
    mStreamSize = static_cast<uint32_t>(std::clamp<int64_t>(length, 0, UINT32_MAX));
    mFileName = path.GetName();
    return {};
}

Error OLEFile::Open(const UniversalPath& path, std::u16string_view name) {
    if (Error error = OpenFile(path)) return error;
    uint32_t start = 0;
    uint32_t size = 0;
    bool opened = GetHeader() && FindStream(name, start, size);
    // The header's cutoff decides where a stream lives: with a cutoff of 4096, a stream of 4095
    // bytes is in mini sectors and one of 4096 in ordinary sectors.
    if (opened && size < HeaderU32(kMiniStreamCutoff)) {
        mKind = StreamKind::kMiniSectors;
        // The order matters: the stream's mini chain is looked up through mMiniFatChain and
        // bounded by the length of mMiniStreamChain. Those two are themselves made of ordinary
        // sectors.
        opened = BuildChain(HeaderU32(kFirstMiniFatSector), false, mMiniFatChain) &&
                 BuildChain(mMiniStreamStart, false, mMiniStreamChain) && BuildChain(start, true, mChain);
    } else if (opened) {
        mKind = StreamKind::kSectors;
        opened = BuildChain(start, false, mChain);
    }
    if (!opened) {
        Close();
        return Error::kWrongFileType;
    }
    mStreamSize = size;
    mUnitIndex = mUnitOffset = 0;
    mFileName = path.GetName();
    return {};
}

// The header and the tables

uint16_t OLEFile::ReadU16(const uint8_t* bytes) const { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint32_t OLEFile::ReadU32(const uint8_t* bytes) const {
    // The top byte is widened before the shift, because a byte of 0x80 or more would run into the
    // sign bit of an int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t OLEFile::HeaderU16(size_t offset) const { return ReadU16(&mHeader[offset]); }
uint32_t OLEFile::HeaderU32(size_t offset) const { return ReadU32(&mHeader[offset]); }

uint32_t OLEFile::EntryU32(const std::vector<uint8_t>& sector, uint32_t index) const {
    return ReadU32(&sector[size_t(index) * 4]);
}

bool OLEFile::GetHeader() {
    mHeader.assign(kHeaderSize, 0);
    if (!Seek(0)) return false;
    mInput.read(reinterpret_cast<char*>(mHeader.data()), kHeaderSize);
    // A file shorter than the header fails here, before any field is used.
    if (static_cast<size_t>(mInput.gcount()) != kHeaderSize ||
        !std::equal(std::begin(smMagic), std::end(smMagic), mHeader.begin())) {
        return false;
    }
    // The mark is read as little-endian whatever the file is: bytes FE FF give 0xFFFE, bytes FF FE
    // give 0xFEFF. Any value but the big-endian one counts as little-endian.
    mByteOrder = HeaderU16(kByteOrder);
    if (mByteOrder != kBigEndian) mByteOrder = kLittleEndian;
    // Everything that is read as a number from here on is kept little-endian.
    if (mByteOrder == kBigEndian) {
        for (const size_t field : {kMinorVersion, kMajorVersion, kSectorShift, kMiniSectorShift}) {
            Swap16(&mHeader[field]);
        }
        for (size_t field = kSwappedWordsStart; field < kSwappedWordsEnd; field += 4) Swap32(&mHeader[field]);
        for (size_t entry = 0; entry < kHeaderFatEntries; ++entry) Swap32(&mHeader[kHeaderFat + entry * 4]);
    }
    const uint32_t shift = HeaderU16(kSectorShift);
    const uint32_t miniShift = HeaderU16(kMiniSectorShift);
    // A mini sector larger than a sector would make mMiniSectorsPerSector 0, and UnitOffset
    // divides by it.
    if (shift < kMinSectorShift || shift > kMaxShift || miniShift > kMaxShift || miniShift > shift) return false;

    int64_t length = 0;
    if (mFile->PlatformGetEOF(length)) return false;
    mSectorShift = shift;
    mSectorSize = uint32_t(1) << shift;
    // A sector larger than the whole file cannot be read, and must not size a buffer.
    if (mSectorSize > static_cast<uint64_t>(length)) return false;
    mEntriesPerSector = mSectorSize / 4;
    mMiniSectorSize = uint32_t(1) << miniShift;
    mMiniSectorsPerSector = mSectorSize / mMiniSectorSize;
    // This limit bounds every walk: sector numbers, chain lengths, the count of index sectors and
    // the directory.
    mSectorLimit = static_cast<uint32_t>(std::min<int64_t>(length / mSectorSize, UINT32_MAX));
    mFat.assign(mSectorSize, 0);
    mMiniFat.assign(mSectorSize, 0);
    mDIF.assign(mSectorSize, 0);
    return true;
}

bool OLEFile::Seek(uint64_t offset) {
    if (!mInput.GoodFile()) return false;
    mInput.seekg(static_cast<std::streamoff>(offset));
    return mInput.GoodFile();
}

bool OLEFile::GetSector(uint32_t sector, std::vector<uint8_t>& buffer) {
    // The header takes the place of one sector, so sector 0 begins one sector into the file: with
    // 512-byte sectors, sector 3 is at byte 2048.
    if (sector >= mSectorLimit || !Seek((uint64_t(sector) + 1) << mSectorShift)) return false;
    buffer.resize(mSectorSize);
    mInput.read(reinterpret_cast<char*>(buffer.data()), mSectorSize);
    return mInput.GoodFile();
}

bool OLEFile::BuildDIFMap() {
    // Set before the walk, so that the index chain is followed at most once for each open
    // document.
    mDIFBuilt = true;
    const uint32_t count = HeaderU32(kDIFSectorCount);
    // The walk goes by the header's count and not by an end mark, so the count itself has to be
    // held to the file's size.
    if (count > mSectorLimit) return false;
    uint32_t sector = HeaderU32(kFirstDIFSector);
    std::vector<uint8_t> buffer;
    for (uint32_t index = 0; index < count; ++index) {
        if (!GetSector(sector, buffer)) return false;
        mDIFSectors.push_back(sector);
        // Only the link to the next sector is needed here. LoadFat reads the sector again when it
        // wants the entries.
        if (mByteOrder == kBigEndian) Swap32(&buffer[mSectorSize - 4]);
        sector = EntryU32(buffer, mEntriesPerSector - 1);
    }
    return true;
}

// Brings sector `index` of the allocation table into mFat. The header lists the first 109 and
// index sectors the rest. With 512-byte sectors an index sector lists 127, so table sector 300 is
// (300 - 109) = 191, which is entry 64 of the second index sector.
bool OLEFile::LoadFat(uint32_t index) {
    if (mFatLoaded == index) return true;
    uint32_t sector = 0;
    if (index < kHeaderFatEntries) {
        sector = HeaderU32(kHeaderFat + size_t(index) * 4);
    } else {
        if (!mDIFBuilt && !BuildDIFMap()) return false;
        // The last entry of an index sector leads to the next one.
        const uint32_t perDIF = mEntriesPerSector - 1;
        const uint32_t which = (index - kHeaderFatEntries) / perDIF;
        if (which >= mDIFSectors.size()) return false;
        if (mDIFLoaded != which) {
            // The read overwrites the buffer even when it fails, so the tag is dropped first and
            // set again only after the bytes are in and swapped.
            mDIFLoaded = -1;
            if (!GetSector(mDIFSectors[which], mDIF)) return false;
            if (mByteOrder == kBigEndian) {
                for (uint32_t entry = 0; entry < mEntriesPerSector; ++entry) Swap32(&mDIF[size_t(entry) * 4]);
            }
            mDIFLoaded = which;
        }
        sector = EntryU32(mDIF, (index - kHeaderFatEntries) % perDIF);
    }
    // As for the index sector, a failed read must not leave the old index beside new bytes.
    mFatLoaded = -1;
    if (!GetSector(sector, mFat)) return false;
    if (mByteOrder == kBigEndian) {
        for (uint32_t entry = 0; entry < mEntriesPerSector; ++entry) Swap32(&mFat[size_t(entry) * 4]);
    }
    mFatLoaded = index;
    return true;
}

// Mini table sectors are not listed in the header: the chain built in Open says where each one
// lies, and has to exist before the first lookup.
bool OLEFile::LoadMiniFat(uint32_t index) {
    if (mMiniFatLoaded == index) return true;
    if (index >= mMiniFatChain.size()) return false;
    mMiniFatLoaded = -1;
    if (!GetSector(mMiniFatChain[index], mMiniFat)) return false;
    if (mByteOrder == kBigEndian) {
        for (uint32_t entry = 0; entry < mEntriesPerSector; ++entry) Swap32(&mMiniFat[size_t(entry) * 4]);
    }
    mMiniFatLoaded = index;
    return true;
}

// The table has one entry for each sector, which holds the number of its successor. With 128
// entries to a sector, the entry of sector 300 is number 44 in table sector 2.
bool OLEFile::LookupNextSector(uint32_t sector, uint32_t& next) {
    if (!LoadFat(sector / mEntriesPerSector)) return false;
    next = EntryU32(mFat, sector % mEntriesPerSector);
    return true;
}

bool OLEFile::LookupNextMiniFatSector(uint32_t sector, uint32_t& next) {
    if (!LoadMiniFat(sector / mEntriesPerSector)) return false;
    next = EntryU32(mMiniFat, sector % mEntriesPerSector);
    return true;
}

// A chain that starts with the end mark is empty and succeeds. For a mini chain the limit is what
// the mini stream can hold: 3 sectors of 8 mini sectors allow 24 units.
bool OLEFile::BuildChain(uint32_t first, bool mini, std::vector<uint32_t>& chain) {
    chain.clear();
    // A chain that is longer than the space it lives in must visit some unit twice.
    const uint64_t limit = mini ? uint64_t(mMiniStreamChain.size()) * mMiniSectorsPerSector : mSectorLimit;
    for (uint32_t sector = first; sector != kEndOfChain;) {
        if (sector >= limit || chain.size() >= limit) return false;
        chain.push_back(sector);
        if (!(mini ? LookupNextMiniFatSector(sector, sector) : LookupNextSector(sector, sector))) return false;
    }
    return true;
}

// Reads the entries in the order in which they are stored, and does not follow the directory's
// tree. The name is compared unit by unit, with case, and only as far as `name` reaches.
bool OLEFile::FindStream(std::u16string_view name, uint32_t& start, uint32_t& size) {
    std::vector<uint8_t> sector;
    bool first = true;
    uint32_t visited = 0;
    for (uint32_t current = HeaderU32(kFirstDirectorySector); current != kEndOfChain;) {
        // Counting the sectors stops a directory whose chain leads back into itself.
        if (++visited > mSectorLimit || !GetSector(current, sector)) return false;
        for (size_t offset = 0; offset + kDirectoryEntrySize <= mSectorSize; offset += kDirectoryEntrySize) {
            uint8_t* entry = &sector[offset];
            if (mByteOrder == kBigEndian) {
                for (size_t unit = 0; unit < kEntryNameBytes; unit += 2) Swap16(entry + unit);
                Swap16(entry + kEntryNameLength);
                Swap32(entry + kEntryStart);
                Swap32(entry + kEntrySize);
            }
            // The very first entry is taken as the root before its type or name is looked at,
            // because a stream found later may need the mini stream's place.
            if (first) {
                // The root entry holds the mini stream.
                mMiniStreamStart = ReadU32(entry + kEntryStart);
                mMiniStreamSize = ReadU32(entry + kEntrySize);
                first = false;
            }
            const uint8_t type = entry[kEntryType];
            if (type == kEmptyEntry || type != kStreamEntry) continue;
            // The length is given in bytes and held to the 64 of the name field, so that the
            // comparison cannot run into the fields behind it.
            const size_t nameUnits = std::min<size_t>(ReadU16(entry + kEntryNameLength), kEntryNameBytes) / 2;
            if (name.size() > nameUnits) continue;
            bool matches = true;
            for (size_t unit = 0; unit < name.size() && matches; ++unit) {
                matches = ReadU16(entry + unit * 2) == name[unit];
            }
            if (!matches) continue;
            start = ReadU32(entry + kEntryStart);
            size = ReadU32(entry + kEntrySize);
            return true;
        }
        if (!LookupNextSector(current, current)) return false;
    }
    return false;
}

// The stream

uint32_t OLEFile::UnitSize() const { return mKind == StreamKind::kMiniSectors ? mMiniSectorSize : mSectorSize; }

// A mini unit is found in two steps. With 512-byte sectors and 64-byte mini sectors, unit 19 lies
// in the third sector of the mini stream (19 / 8 = 2), 3 * 64 = 192 bytes in.
uint64_t OLEFile::UnitOffset(size_t index) const {
    const uint32_t unit = mChain[index];
    if (mKind == StreamKind::kSectors) return (uint64_t(unit) + 1) << mSectorShift;
    const uint32_t sector = mMiniStreamChain[unit / mMiniSectorsPerSector];
    return ((uint64_t(sector) + 1) << mSectorShift) + uint64_t(unit % mMiniSectorsPerSector) * mMiniSectorSize;
}

bool OLEFile::SetPosition(uint32_t position) {
    if (!mInput.GoodFile()) return false;
    if (mPlainFile) return Seek(position);
    // With 512-byte units, position 1300 is byte 276 of unit 2. The chain is the bound and not the
    // stream's size, so a position in the unused rest of the last unit is accepted.
    const uint32_t index = position / UnitSize();
    if (index >= mChain.size()) return false;
    mUnitIndex = index;
    mUnitOffset = position % UnitSize();
    return Seek(UnitOffset(index) + mUnitOffset);
}

uint32_t OLEFile::Read(void* buffer, uint32_t count) {
    if (!mInput.GoodFile()) return 0;
    char* out = static_cast<char*>(buffer);
    if (mPlainFile) {
        mInput.read(out, count);
        return static_cast<uint32_t>(mInput.gcount());
    }
    const uint32_t unitSize = UnitSize();
    uint32_t copied = 0;
    while (copied < count && mUnitIndex < mChain.size()) {
        // Units that follow each other in the file are read at once.
        uint64_t run = unitSize - mUnitOffset;
        size_t last = mUnitIndex;
        // For a chain 5, 6, 7, 12 of 512-byte sectors, a read of 2000 bytes takes 1536 in one go
        // and the last 464 from sector 12.
        while (run < count - copied && last + 1 < mChain.size() &&
               UnitOffset(last + 1) == UnitOffset(last) + unitSize) {
            run += unitSize;
            ++last;
        }
        const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(run, count - copied));
        if (!Seek(UnitOffset(mUnitIndex) + mUnitOffset)) break;
        mInput.read(out + copied, wanted);
        const auto arrived = static_cast<uint32_t>(mInput.gcount());
        copied += arrived;
        // Counted from the start of the current unit: 700 bytes read from offset 100 reach 800,
        // which with 512-byte units is one unit further at offset 288.
        const uint64_t reached = uint64_t(mUnitOffset) + arrived;
        mUnitIndex += static_cast<uint32_t>(reached / unitSize);
        mUnitOffset = static_cast<uint32_t>(reached % unitSize);
        // Fewer bytes than asked for mean that the file has ended or failed, so another pass would
        // bring nothing.
        if (arrived < wanted) break;
    }
    return copied;
}

}  // namespace Zelto
