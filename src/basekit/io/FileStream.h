#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace Zelto {

/// The streams of std::ifstream and std::ofstream, whose descriptors close on exec, so that no program that the host
/// starts inherits a file of the library's. Modes are those of std::filebuf: `out` alone empties the file, `app`
/// appends, `ate` starts at the end; a file that is written is made where there is none. Not thread-safe.
class FileOStream : public std::ostream {
public:
    /// Whether a symbolic link at the path is followed to the file that it names.
    enum class Links { kFollowed, kNotFollowed };

    FileOStream();
    explicit FileOStream(const std::string& path, std::ios::openmode mode = std::ios::out,
                         Links links = Links::kFollowed);

    /// Fails the stream when the file cannot be opened (errno tells why; ELOOP for a link that is not followed) or one
    /// is open already.
    void Open(const std::string& path, std::ios::openmode mode = std::ios::out, Links links = Links::kFollowed);
    bool IsOpen() const { return mBuffer != nullptr; }
    /// Writes what is buffered and closes the file; whether both went well. A closed stream has failed.
    bool Close();

private:
    std::unique_ptr<std::streambuf> mBuffer;
};

class FileIStream : public std::istream {
public:
    FileIStream();
    explicit FileIStream(const std::string& path, std::ios::openmode mode = std::ios::in);

    void Open(const std::string& path, std::ios::openmode mode = std::ios::in);
    bool IsOpen() const { return mBuffer != nullptr; }
    bool Close();

private:
    std::unique_ptr<std::streambuf> mBuffer;
};

}  // namespace Zelto
