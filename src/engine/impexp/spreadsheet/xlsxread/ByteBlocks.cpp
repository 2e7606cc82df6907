/*
 * Pieces are appended to the last block, and when one does not fit, that block goes through
 * `putAway`, which leaves it in memory or moves it to the temporary file. A block's `position`
 * then decides where `at` looks: below zero in the block's own bytes, otherwise in the one
 * read-back buffer that all filed blocks share. Places survive `holdAll`, since blocks keep their
 * index and contents, but not `clear`.
 */
#include "engine/impexp/spreadsheet/xlsxread/ByteBlocks.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "basekit/io/File.h"

namespace Zelto::tools {

ByteBlocks::ByteBlocks() : ByteBlocks(std::numeric_limits<size_t>::max()) {}

ByteBlocks::ByteBlocks(size_t heldBytes) : mAllowedBytes(heldBytes), mHeldBytes(heldBytes) {}

ByteBlocks::~ByteBlocks() { clear(); }

ByteBlocks::ByteBlocks(ByteBlocks&& other) noexcept = default;

ByteBlocks& ByteBlocks::operator=(ByteBlocks&& other) noexcept {
    if (this == &other) return *this;
    // Deletes this store's own temporary file before `mFile` is replaced below.
    clear();
    mBlocks = std::move(other.mBlocks);
    mPiece = std::move(other.mPiece);
    mAllowedBytes = other.mAllowedBytes;
    mHeldBytes = other.mHeldBytes;
    mBytesInMemory = other.mBytesInMemory;
    mFile = std::move(other.mFile);
    mFileEnd = other.mFileEnd;
    mFileFailed = other.mFileFailed;
    mReadBack = std::move(other.mReadBack);
    mReadBackBlock = std::exchange(other.mReadBackBlock, kNoBlock);
    return *this;
}

ByteBlocks::Place ByteBlocks::add(std::string_view bytes) {
    // Tested against the capacity, so that appending never reallocates: with room for 1048576
    // bytes and 1048000 used, a piece of 1000 opens a new block.
    if (mBlocks.empty() || mBlocks.back().bytes.size() + bytes.size() > mBlocks.back().bytes.capacity()) {
        if (!mBlocks.empty()) putAway(mBlocks.back());
        mBlocks.emplace_back().bytes.reserve(std::max(kBlockSize, bytes.size()));
    }
    Block& block = mBlocks.back();
    const Place place{static_cast<uint32_t>(mBlocks.size() - 1), static_cast<uint32_t>(block.bytes.size())};
    block.bytes += bytes;
    block.size = block.bytes.size();
    return place;
}

ByteBlocks::Place ByteBlocks::addText(std::string_view text) {
    mPiece.clear();
    // Length and text are added as one piece, so they cannot fall into different blocks: "abc" is
    // kept as the byte 3 and then the three letters.
    AppendNumber(mPiece, text.size());
    mPiece += text;
    return add(mPiece);
}

void ByteBlocks::putAway(Block& block) {
    if (mFileFailed || mBytesInMemory + block.size <= mHeldBytes) {
        mBytesInMemory += block.size;
        return;
    }
    if (!mFile) {
        mFile = std::make_unique<File>(File::Temporary(u".blocks"));
        if (mFile->PlatformCreate() || mFile->Open(File::Permission::kReadWrite)) {
            mFile.reset();
            mFileFailed = true;
            mBytesInMemory += block.size;
            return;
        }
    }
    if (mFile->Write(block.bytes.data(), block.size, mFileEnd)) {
        // A full disk: this block and those after it stay in memory.
        mFileFailed = true;
        mBytesInMemory += block.size;
        return;
    }
    block.position = mFileEnd;
    mFileEnd += static_cast<int64_t>(block.size);
    // The swap gives the memory back, which clearing the string need not do.
    std::string().swap(block.bytes);
}

void ByteBlocks::readBack(const Block& block, std::string& into) const {
    into.resize(block.size);
    size_t length = block.size;
    if (mFile->Read(into.data(), length, block.position) || length != block.size) throw Unreadable();
}

const char* ByteBlocks::at(Place place) const {
    const Block& block = mBlocks[place.block];
    if (block.position < 0) return block.bytes.data() + place.offset;
    if (mReadBackBlock != place.block) {
        // Unset first, so that a throw from `readBack` does not leave a half-filled buffer marked
        // as this block.
        mReadBackBlock = kNoBlock;
        readBack(block, mReadBack);
        mReadBackBlock = place.block;
    }
    return mReadBack.data() + place.offset;
}

void ByteBlocks::holdAll() {
    for (Block& block : mBlocks) {
        if (block.position < 0) continue;
        readBack(block, block.bytes);
        // Changed only once the bytes are back: after a throw, this block is still looked for in
        // the file.
        block.position = -1;
        mBytesInMemory += block.size;
    }
    mHeldBytes = std::numeric_limits<size_t>::max();
    mReadBackBlock = kNoBlock;
    std::string().swap(mReadBack);
}

void ByteBlocks::clear() {
    mBlocks.clear();
    mBytesInMemory = 0;
    // Ends the effect of `holdAll`, so that a refilled store may use a file again.
    mHeldBytes = mAllowedBytes;
    mFileEnd = 0;
    mFileFailed = false;
    mReadBackBlock = kNoBlock;
    std::string().swap(mReadBack);
    if (mFile) static_cast<void>(mFile->Delete());
    mFile.reset();
}

size_t ByteBlocks::blocksInFile() const {
    return static_cast<size_t>(std::ranges::count_if(mBlocks, [](const Block& block) { return block.position >= 0; }));
}

}  // namespace Zelto::tools
