#pragma once

#include <cstddef>
#include <istream>
#include <memory>

namespace Zelto {

class File;

/// A buffered, seekable input stream over an open `File`, which it does not own.
class FileSwapIStream : public std::istream {
public:
    static constexpr size_t kDefaultBufferSize = 64 * 1024;

    explicit FileSwapIStream(File* file = nullptr, size_t bufferSize = kDefaultBufferSize);
    ~FileSwapIStream() override;

    /// Attaches a file, or none, at its start and clears the stream's state.
    void ResetFile(File* file, size_t bufferSize = kDefaultBufferSize);
    /// Whether an open file is attached and no read or seek has failed.
    bool GoodFile() const;

private:
    class Buffer;
    std::unique_ptr<Buffer> mBuffer;
};

}  // namespace Zelto
