#include "basekit/io/FileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ext/stdio_filebuf.h>
#include <fstream>

namespace Zelto {
namespace {

/// Read and write for everybody, within the umask, as std::filebuf makes files.
constexpr mode_t kNewFileMode = 0666;

int OpenFlags(std::ios::openmode mode) {
    const bool in = (mode & std::ios::in) != 0;
    const bool out = (mode & (std::ios::out | std::ios::app)) != 0;
    int flags = in && out ? O_RDWR : out ? O_WRONLY : O_RDONLY;
    if (out) flags |= O_CREAT;
    if (mode & std::ios::app) {
        flags |= O_APPEND;
    } else if (out && (!in || (mode & std::ios::trunc))) {
        flags |= O_TRUNC;
    }
    return flags | O_CLOEXEC;
}

/// The buffer of the file, or null with errno set.
std::unique_ptr<std::streambuf> OpenBuffer(const std::string& path, std::ios::openmode mode, int further) {
    const int descriptor = open(path.c_str(), OpenFlags(mode) | further, kNewFileMode);
    if (descriptor < 0) return nullptr;
    // An appending stream tells the end of the file as its place from the start; one that is to start at the end fails
    // where it cannot seek, as std::filebuf's does.
    if (mode & std::ios::app) (void)lseek(descriptor, 0, SEEK_END);
    if ((mode & std::ios::ate) && lseek(descriptor, 0, SEEK_END) < 0) {
        const int cause = errno;
        close(descriptor);
        errno = cause;
        return nullptr;
    }
    // The buffer owns the descriptor from here on.
    auto buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(descriptor, mode & ~std::ios::ate);
    if (!buffer->is_open()) {
        close(descriptor);
        errno = ENOMEM;
        return nullptr;
    }
    return buffer;
}

/// Opens `buffer` for `stream`, failing it where that cannot be done.
void OpenFor(std::ios& stream, std::unique_ptr<std::streambuf>& buffer, const std::string& path,
             std::ios::openmode mode, int further = 0) {
    if (buffer) {
        stream.setstate(std::ios::failbit);
        return;
    }
    buffer = OpenBuffer(path, mode, further);
    stream.rdbuf(buffer.get());
    if (buffer)
        stream.clear();
    else
        stream.setstate(std::ios::failbit);
}

bool CloseFor(std::ios& stream, std::unique_ptr<std::streambuf>& buffer) {
    if (!buffer) return false;
    const bool closed = static_cast<std::filebuf&>(*buffer).close() != nullptr;
    stream.rdbuf(nullptr);
    buffer.reset();
    return closed;
}

}  // namespace

FileOStream::FileOStream() : std::ostream(nullptr) {}

FileOStream::FileOStream(const std::string& path, std::ios::openmode mode, Links links) : std::ostream(nullptr) {
    Open(path, mode, links);
}

void FileOStream::Open(const std::string& path, std::ios::openmode mode, Links links) {
    OpenFor(*this, mBuffer, path, mode | std::ios::out, links == Links::kNotFollowed ? O_NOFOLLOW : 0);
}

bool FileOStream::Close() { return CloseFor(*this, mBuffer); }

FileIStream::FileIStream() : std::istream(nullptr) {}

FileIStream::FileIStream(const std::string& path, std::ios::openmode mode) : std::istream(nullptr) { Open(path, mode); }

void FileIStream::Open(const std::string& path, std::ios::openmode mode) {
    OpenFor(*this, mBuffer, path, mode | std::ios::in);
}

bool FileIStream::Close() { return CloseFor(*this, mBuffer); }

}  // namespace Zelto
