/*
 * Builds entries from the central or local headers of an archive. Both ways read the fixed part of
 * the header, then the name that follows it, and last note where the whole record lies. Any short
 * read gives null instead of a partly filled entry.
 */
#include "engine/foundation/fs/zip/CZipEntry.h"

#include "engine/foundation/fs/tffs.h"
#include "engine/foundation/fs/zip/ZipFormat.h"

namespace tffs_imp {

namespace {

/// Makes the entry whose name is next in the archive.
Retained<CZipEntry> ReadNamedEntry(IFileStream& archive, const ZipEntryFields& fields, int64_t localHeaderOffset) {
    // The stream must stand right behind the fixed header, as it does after `ReadRecordAt`; no
    // seek is made here.
    std::string name(fields.nameLength, '\0');
    if (archive.Read(name.data(), 1, name.size()) != name.size()) return {};
    auto entry = Adopt(new CZipEntry(std::move(name), fields.compressedSize ? kTFFSEntryFile : kTFFSEntryDirectory));
    entry->SetData(localHeaderOffset, fields.compressedSize);
    return entry;
}

}  // namespace

Retained<CZipEntry> CZipEntry::FromCentralHeader(IFileStream& archive, int64_t offset) {
    ZipCentralHeader header;
    if (!ReadRecordAt(archive, offset, header)) return {};
    Retained<CZipEntry> entry = ReadNamedEntry(archive, header.fields, header.localHeaderOffset);
    if (!entry) return {};

    entry->SetRecord(offset, header.RecordLength());
    if (header.commentLength == 0) return entry;
    entry->mComment.resize(header.commentLength);
    // The comment ends the record, behind the extra field, so its place is counted back from the
    // end. With 46 fixed bytes, a name of 8, an extra field of 4 and a comment of 10, the record
    // has 68 bytes and the comment starts at 58.
    const int64_t commentOffset = offset + header.RecordLength() - header.commentLength;
    if (!ReadBytesAt(archive, commentOffset, entry->mComment.data(), header.commentLength)) return {};
    return entry;
}

Retained<CZipEntry> CZipEntry::FromLocalHeader(IFileStream& archive, int64_t offset) {
    ZipLocalHeader header;
    if (!ReadRecordAt(archive, offset, header)) return {};
    Retained<CZipEntry> entry = ReadNamedEntry(archive, header.fields, offset);
    // The data counts as part of a local record: 38 bytes before it and 100 compressed bytes make
    // 138.
    if (entry) entry->SetRecord(offset, header.LengthBeforeData() + header.fields.compressedSize);
    return entry;
}

void CZipEntry::SetData(int64_t localHeaderOffset, int64_t compressedSize) {
    mLocalHeaderOffset = localHeaderOffset;
    mCompressedSize = compressedSize;
}

void CZipEntry::SetRecord(int64_t offset, int64_t length) {
    mRecordOffset = offset;
    mRecordLength = length;
}

}  // namespace tffs_imp
