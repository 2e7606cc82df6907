#pragma once

#include <string>

#include "basekit/io/File.h"

namespace Zelto {

/// The file beside a dBase table that holds the texts of its memo fields.
class DBaseMemoFile {
public:
    /// In a `counted` file each text has a length, and the header has the block size. In the other kind the blocks are
    /// of 512 bytes, and two end-of-file marks end a text.
    bool Open(const UniversalPath& table, bool counted);
    void Close() { mFile = File(); }

    /// The bytes of the text that starts in a block, without line feeds and soft line breaks, and cut to kMaxLength.
    /// Empty when the block or the file is missing.
    Error Read(int64_t block, std::string& text);

    static constexpr size_t kMaxLength = 64'000;

private:
    /// Shorter at the end of the file.
    Error ReadBytes(int64_t position, size_t count, std::string& bytes);
    Error ReadCounted(int64_t position, std::string& text);
    Error ReadTerminated(int64_t position, std::string& text);

    File mFile;
    int64_t mLength = 0;
    int64_t mBlockSize = 0;
    bool mCounted = false;
};

}  // namespace Zelto
