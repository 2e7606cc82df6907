/*
 * Gives std::istream a buffer that reads a `File` one block at a time. Reads run through
 * `underflow`, which loads the next block, while seeks move within the loaded block or drop it.
 * Both rest on `mBlockStart`, the file position of the first loaded byte.
 */
#include "basekit/io/FileSwapIStream.h"

#include <algorithm>
#include <vector>

#include "basekit/io/File.h"

namespace Zelto {

class FileSwapIStream::Buffer : public std::streambuf {
public:
    Buffer(File* file, size_t size) : mFile(file), mBlock(std::max<size_t>(size, 1)) {}

    bool IsAttached() const { return mFile && mFile->IsOpen(); }

protected:
    int_type underflow() override {
        if (!mFile) return traits_type::eof();
        // Steps past the used-up block. After a seek that dropped the block, the difference is 0
        // and the target itself is read.
        mBlockStart += egptr() - eback();
        size_t length = mBlock.size();
        mFile->Read(mBlock.data(), length, mBlockStart);
        setg(mBlock.data(), mBlock.data(), mBlock.data() + length);
        return length > 0 ? traits_type::to_int_type(mBlock[0]) : traits_type::eof();
    }

    pos_type seekoff(off_type offset, std::ios::seekdir direction, std::ios::openmode mode) override {
        int64_t origin = direction == std::ios::cur ? mBlockStart + (gptr() - eback()) : 0;
        if (direction == std::ios::end && (!mFile || mFile->PlatformGetEOF(origin))) return kFailed;
        return seekpos(origin + offset, mode);
    }

    pos_type seekpos(pos_type position, std::ios::openmode) override {
        const int64_t target = position;
        if (!mFile || target < 0) return kFailed;
        // The end of the block counts as inside: with 50 bytes loaded from 100, a seek to 150
        // keeps them, and the next read loads from 150.
        if (target >= mBlockStart && target - mBlockStart <= egptr() - eback()) {
            setg(eback(), eback() + (target - mBlockStart), egptr());
        } else {
            mBlockStart = target;
            setg(nullptr, nullptr, nullptr);
        }
        return position;
    }

private:
    static constexpr off_type kFailed = -1;

    File* mFile;
    std::vector<char> mBlock;
    int64_t mBlockStart = 0;
};

FileSwapIStream::FileSwapIStream(File* file, size_t bufferSize) : std::istream(nullptr) { ResetFile(file, bufferSize); }

FileSwapIStream::~FileSwapIStream() = default;

void FileSwapIStream::ResetFile(File* file, size_t bufferSize) {
    mBuffer = std::make_unique<Buffer>(file, file ? bufferSize : 0);
    // Setting the buffer also clears the stream's state, so failures met with the former file do
    // not stay.
    rdbuf(mBuffer.get());
}

bool FileSwapIStream::GoodFile() const { return mBuffer->IsAttached() && !fail(); }

}  // namespace Zelto
