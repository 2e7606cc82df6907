/*
 * Fills a tree of entries from an archive and answers lookups on it by path text. SeedEntries
 * searches for the end record and, if there is one, follows the central directory from the offset
 * it gives; otherwise it walks the records from the start of the archive, each one's length
 * leading to the next. Both ways add entries as they go, so those read before a failure stay.
 */
#include "engine/foundation/fs/zip/CZipList.h"

#include <algorithm>
#include <string_view>

#include "engine/foundation/fs/PathText.h"
#include "engine/foundation/fs/tffs.h"
#include "engine/foundation/fs/zip/CZipDirIterator.h"
#include "engine/foundation/fs/zip/ZipFormat.h"

namespace tffs_imp {

namespace {

std::string TextOf(const IPath* path) { return path ? JoinPathComponents(*path) : std::string(); }

template <typename Record>
int64_t RecordLengthAt(IFileStream& archive, int64_t offset) {
    Record record;
    return ReadRecordAt(archive, offset, record) ? record.RecordLength() : 0;
}

}  // namespace

int64_t FindZipDirectoryTrailerRecord(IFileStream* archive) {
    constexpr int64_t kWindow = 256;
    constexpr int64_t kOverlap = sizeof(kZipTrailerSignature) - 1;  // A signature may straddle two windows.
    const std::string_view signature(reinterpret_cast<const char*>(&kZipTrailerSignature),
                                     sizeof(kZipTrailerSignature));
    if (!archive || archive->Seek(0, SEEK_END) != 0) return -1;

    char window[kWindow + kOverlap];
    // Only starts below `end` count, so that a whole ZipTrailer fits after the signature. With
    // `end` at 300, the first window covers starts 44 to 299 and the next 0 to 43; each reads 3
    // bytes more to complete a signature at its edge.
    for (int64_t end = archive->Tell() - int64_t{sizeof(ZipTrailer)} + 1; end > 0; end -= kWindow) {
        const int64_t start = std::max<int64_t>(end - kWindow, 0);
        const auto size = static_cast<size_t>(end - start + kOverlap);
        if (!ReadBytesAt(*archive, start, window, size)) break;
        // The windows move backwards and rfind takes the last match in each, so the first hit is
        // the last signature in the archive.
        const size_t found = std::string_view(window, size).rfind(signature);
        if (found != std::string_view::npos) return start + static_cast<int64_t>(found);
    }
    return -1;
}

CZipEntry* CZipList::FindEntry(IPath* path) const {
    const auto found = mTree.GetNames().find(TextOf(path));
    return found == mTree.GetNames().end() ? nullptr : GetEntries()[found->second].Get();
}

bool CZipList::SeedEntries(IFileStream* archive) {
    if (!archive) return false;
    const int64_t trailerOffset = FindZipDirectoryTrailerRecord(archive);
    if (trailerOffset >= 0) return ReadCentralDirectory(*archive, trailerOffset);
    // Without an end record the result is false even when the scan adds entries.
    ScanRecords(*archive);
    return false;
}

bool CZipList::ReadCentralDirectory(IFileStream& archive, int64_t trailerOffset) {
    ZipTrailer trailer;
    if (!ReadRecordAt(archive, trailerOffset, trailer)) return false;
    int64_t offset = trailer.directoryOffset;
    for (unsigned count = 0; count < trailer.entries; ++count) {
        const Retained<CZipEntry> entry = CZipEntry::FromCentralHeader(archive, offset);
        if (!entry) return false;
        AddEntry(entry.Get());
        offset += entry->GetRecordLength();
    }
    return true;
}

void CZipList::ScanRecords(IFileStream& archive) {
    int64_t offset = 0;
    while (const int64_t length = ScanRecord(archive, offset)) offset += length;
}

// Returns the record's length, or 0 where no record stands.
int64_t CZipList::ScanRecord(IFileStream& archive, int64_t offset) {
    uint32_t signature = 0;
    // The signature is read alone first, since it decides which record type, and so which length,
    // applies.
    if (!ReadRecordAt(archive, offset, signature)) return 0;
    switch (signature) {
        case kZipLocalSignature: {
            const Retained<CZipEntry> entry = CZipEntry::FromLocalHeader(archive, offset);
            if (!entry) return 0;
            AddEntry(entry.Get());
            return entry->GetRecordLength();
        }
        // Only local headers add entries; the other records just give the length to step over.
        case kZipCentralSignature: return RecordLengthAt<ZipCentralHeader>(archive, offset);
        case kZipTrailerSignature: return RecordLengthAt<ZipTrailer>(archive, offset);
        case kZipDescriptorSignature: return kZipDescriptorLength;
        default: return 0;
    }
}

IDirIterator* CZipList::CreateIterator(IPath* path) const {
    const CZipIndirectory::Children* children = mTree.FindDirectory(TextOf(path));
    return children ? new CZipDirIterator(GetEntries(), *children, path) : nullptr;
}

size_t CZipList::WriteCentralDirectory(IFileStream* destination, IFileStream* scratch) const {
    if (!destination || !scratch) return 0;
    size_t total = 0;
    for (const auto& [name, index] : mTree.GetNames()) {
        const CZipEntry& entry = *GetEntries()[index];
        // The record offset is taken as a position in `scratch`, so the headers may lie there in
        // another order than that of the names.
        scratch->Seek(entry.GetRecordOffset(), SEEK_SET);
        total += tffs_copydata(scratch, entry.GetRecordLength(), destination);
    }
    return total;
}

}  // namespace tffs_imp
