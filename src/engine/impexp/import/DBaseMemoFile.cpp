/*
 * Reads texts that a dBase table keeps in a second file, addressed by block number. Open finds
 * that file by the table's name and sets the length and block size on which Read depends. Read
 * turns the block into a position, fetches the raw bytes in the way of the file's kind, then
 * strips the line formatting.
 */
#include "engine/impexp/import/DBaseMemoFile.h"

#include <algorithm>

namespace Zelto {
namespace {

constexpr int64_t kDefaultBlockSize = 512;
constexpr int64_t kBlockSizeOffset = 20;
constexpr size_t kBlockHeaderSize = 8;
constexpr std::string_view kTerminator = "\x1A\x1A";
/// So much is looked at to find kMaxLength bytes that are kept.
constexpr size_t kMaxStoredLength = 2 * DBaseMemoFile::kMaxLength;

// The bytes are walked from last to first: 00 02 gives 512.
uint32_t LittleEndian(std::string_view bytes) {
    uint32_t number = 0;
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) number = number << 8 | uint8_t(*byte);
    return number;
}

void RemoveFormatting(std::string& text) {
    size_t kept = 0;
    for (size_t index = 0; index < text.size(); ++index) {
        // A soft break goes in two steps, its first byte here and the line feed on the next pass;
        // a lone 8D stays. At the last index the string's terminating null is compared.
        const bool softBreak = text[index] == '\x8D' && text[index + 1] == '\n';
        if (!softBreak && text[index] != '\n' && text[index] != '\x1D') text[kept++] = text[index];
    }
    text.resize(std::min(kept, DBaseMemoFile::kMaxLength));
}

}  // namespace

bool DBaseMemoFile::Open(const UniversalPath& table, bool counted) {
    UniversalPath path = table;
    unistring extension = table.GetExtension().size() > 1 ? table.GetExtension() : u".dbf";
    // Only the last letter changes, in the case it had: ".DBF" gives ".DBT".
    extension[extension.size() - 1] = extension.back() >= u'A' && extension.back() <= u'Z' ? u'T' : u't';
    path.SetExtension(extension);
    mFile = File(path);
    mLength = 0;
    mCounted = counted;
    if (mFile.Open(File::Permission::kRead) || mFile.PlatformGetEOF(mLength)) return false;

    std::string size;
    mBlockSize = counted && !ReadBytes(kBlockSizeOffset, 4, size) && size.size() == 4 ? LittleEndian(size) : 0;
    if (mBlockSize == 0) mBlockSize = kDefaultBlockSize;
    return true;
}

Error DBaseMemoFile::Read(int64_t block, std::string& text) {
    text.clear();
    // With blocks of 512 bytes and a length of 1300, the last block is 2, at 1024.
    if (!mFile.IsOpen() || block < 1 || mBlockSize == 0 || block > mLength / mBlockSize) return {};
    const Error error = mCounted ? ReadCounted(block * mBlockSize, text) : ReadTerminated(block * mBlockSize, text);
    RemoveFormatting(text);
    return error;
}

Error DBaseMemoFile::ReadBytes(int64_t position, size_t count, std::string& bytes) {
    count = std::min(count, static_cast<size_t>(std::max<int64_t>(mLength - position, 0)));
    bytes.resize(count);
    return count > 0 ? mFile.Read(bytes.data(), count, position) : Error();
}

Error DBaseMemoFile::ReadCounted(int64_t position, std::string& text) {
    std::string header;
    const Error error = ReadBytes(position, kBlockHeaderSize, header);
    if (error || header.size() < kBlockHeaderSize) return error;
    const uint32_t offset = LittleEndian(header.substr(2, 2));
    const size_t length = LittleEndian(header.substr(4, 4));
    return ReadBytes(position + (offset ? offset : int64_t{kBlockHeaderSize}), std::min(length, kMaxStoredLength),
                     text);
}

Error DBaseMemoFile::ReadTerminated(int64_t position, std::string& text) {
    // Most texts are short.
    for (size_t count = kDefaultBlockSize;; count = std::min(4 * count, kMaxStoredLength)) {
        if (Error error = ReadBytes(position, count, text)) return error;
        text.resize(std::min(text.find(kTerminator), text.size()));
        if (text.size() < count || count == kMaxStoredLength) return {};
    }
}

}  // namespace Zelto
