/*
 * Writes a zip archive from front to back onto a stream. Each entry arrives whole in
 * WriteLocalFile, when its CZipWOBytes is destroyed; it is deflated into the archive, and its
 * central header is gathered in the scratch stream. The destructor then appends those headers and
 * the trailer, which holds their count, offset and size. Destructors can return no result, so
 * errors are recorded on the archive's stream.
 */
#include "engine/foundation/fs/zip/CZipWOFileSystem.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/foundation/fs/memory/CChunkySoup.h"
#include "engine/foundation/fs/tffs.h"
#include "engine/foundation/fs/zip/CZipWOLocalNamePath.h"
#include "engine/foundation/fs/zip/ZipFilters.h"

namespace tffs_imp {

CZipWOFileSystem::CZipWOFileSystem(IFileStream& archive)
    : CFileArchiveFileSystem(&archive), mScratch(Adopt(new CChunkySoup(0)).Get()) {
    constexpr int kFirstYear = 1980 - 1900;  // As std::tm counts.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Hours take the top 5 bits, minutes 6 and halved seconds 5: 13:45:30 gives 13 << 11 | 45 << 5
    // | 15, or 28079. All entries share this one time.
    mTime = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    mDate =
        static_cast<uint16_t>(std::max(local.tm_year - kFirstYear, 0) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

CZipWOFileSystem::~CZipWOFileSystem() {
    // Each CZipWOBytes keeps this file system, so their entries have been through WriteLocalFile
    // by now. If the directory fails, no trailer is written to point at it.
    if (EmitCentralDirectory()) EmitArchiveTrailer();
}

IPath* CZipWOFileSystem::CreatePath(uint32_t kind, const void* argument) {
    switch (kind) {
        case kTFFSPathText: return new CZipWOLocalNamePath(this, static_cast<const char*>(argument));
        case kTFFSPathEmpty: return new CZipWOLocalNamePath(this, nullptr);
        default: return nullptr;
    }
}

void CZipWOFileSystem::WriteLocalFile(IByteSoup* store, CZipEntry* entry, DeflateAhead* ahead) {
    IFileStream& archive = *GetArchiveStream();
    CBasicStream contents(store);
    const std::string& name = entry->GetFullName();
    const int64_t headerOffset = archive.Tell();
    // Checked before anything is written, so that an entry too large leaves the archive as it was.
    if (!Fits(headerOffset) || !Fits(contents.Length())) return;

    ZipLocalHeader header;
    header.fields.time = mTime;
    header.fields.date = mDate;
    header.fields.size = static_cast<uint32_t>(contents.Length());
    header.fields.nameLength = static_cast<uint16_t>(name.size());
    if (!Put(archive, &header, sizeof(header)) || !Put(archive, name.data(), name.size())) return;

    uint32_t crc = 0;
    const ZipFilterResult deflated = Deflate(&contents, header.fields.size, &archive, &crc, 0, ahead);
    if (!Check(deflated.complete) || !Fits(static_cast<int64_t>(deflated.produced))) return;

    // Only now is all of the header known.
    header.fields.crc = crc;
    header.fields.compressedSize = static_cast<uint32_t>(deflated.produced);
    const int64_t end = archive.Tell();
    if (!Check(archive.Seek(headerOffset, SEEK_SET) == 0)) return;
    Put(archive, &header, sizeof(header));
    // The next entry, or the directory, is written at the current position, which must therefore
    // be the end of this data again.
    Check(archive.Seek(end, SEEK_SET) == 0);

    entry->SetData(headerOffset, header.fields.compressedSize);
    AddCentralHeader(*entry, header.fields);
}

void CZipWOFileSystem::AddCentralHeader(CZipEntry& entry, const ZipEntryFields& fields) {
    ZipCentralHeader header;
    header.fields = fields;
    header.commentLength = static_cast<uint16_t>(std::strlen(entry.GetComment()));
    header.localHeaderOffset = static_cast<uint32_t>(entry.GetLocalHeaderOffset());

    // Must come before the header is written, while the scratch position is still its start;
    // CZipList::WriteCentralDirectory seeks to this offset.
    entry.SetRecord(mScratch.Tell(), header.RecordLength());
    Put(mScratch, &header, sizeof(header));
    Put(mScratch, entry.GetFullName().data(), fields.nameLength);
    Put(mScratch, entry.GetComment(), header.commentLength);
    ++mTrailer.entries;
}

bool CZipWOFileSystem::EmitCentralDirectory() {
    IFileStream* archive = GetArchiveStream();
    const int64_t offset = archive->Tell();
    const int64_t size = mScratch.Length();
    if (!Fits(offset) || !Fits(size)) return false;

    mTrailer.directoryOffset = static_cast<uint32_t>(offset);
    mTrailer.directorySize = static_cast<uint32_t>(size);
    // Adding headers left the position at the end of the scratch stream.
    mScratch.Rewind();
    return Check(tffs_copydata(&mScratch, size, archive) == static_cast<size_t>(size));
}

void CZipWOFileSystem::EmitArchiveTrailer() {
    IFileStream& archive = *GetArchiveStream();
    mTrailer.entriesOnDisk = mTrailer.entries;
    if (Put(archive, &mTrailer, sizeof(mTrailer))) Check(archive.Flush() == 0);
}

bool CZipWOFileSystem::Fits(int64_t sizeOrOffset) {
    // A value of kZipMaxSize still passes and one more records EOVERFLOW, while a negative one
    // goes through Check and records EIO.
    if (sizeOrOffset <= kZipMaxSize) return Check(sizeOrOffset >= 0);
    GetArchiveStream()->SetLastError(EOVERFLOW);
    return false;
}

// An error already on the archive's stream is kept rather than replaced by EIO. Failures on the
// scratch stream are recorded there too.
bool CZipWOFileSystem::Check(bool succeeded) {
    // Streams over memory record no errors of their own.
    if (!succeeded && GetArchiveStream()->GetLastError() == 0) GetArchiveStream()->SetLastError(EIO);
    return succeeded;
}

bool CZipWOFileSystem::Put(IFileStream& stream, const void* bytes, size_t count) {
    return Check(stream.Write(bytes, 1, count) == count);
}

IFileSystem* CreateFS_ZipWOFS(uint32_t, void* stream) {
    return stream ? new CZipWOFileSystem(*static_cast<IFileStream*>(stream)) : nullptr;
}

}  // namespace tffs_imp
