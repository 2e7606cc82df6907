#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "engine/foundation/fs/tffs.h"

// An xlsx package seen as a tree of folders and files inside a zip archive of the virtual file system: read-only when
// importing, write-only when exporting. Every object holds its handles retained while it lives. Used by one thread.

namespace Zelto {

namespace tffs_adapt {

/// A standard byte stream buffer straight onto a stream of the virtual file system: no buffer area of its own, so
/// every read, write and seek is one call into the layer. Errors show as end-of-file or a short count.
class streambuf final : public std::streambuf {
public:
    streambuf() = default;
    explicit streambuf(TFFS_PRIVATE_STRM* stream) { SetStreamObj(stream); }
    streambuf(const streambuf&) = delete;
    streambuf& operator=(const streambuf&) = delete;
    ~streambuf() override { SetStreamObj(nullptr); }

    /// Retains the new stream and releases the old one; giving the current one does nothing.
    void SetStreamObj(TFFS_PRIVATE_STRM* stream);
    TFFS_PRIVATE_STRM* GetStreamObj() const { return mStream; }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
    int sync() override;
    std::streamsize xsgetn(char* buffer, std::streamsize count) override;
    int_type underflow() override;
    int_type uflow() override;
    int_type pbackfail(int_type character) override;
    std::streamsize xsputn(const char* buffer, std::streamsize count) override;
    int_type overflow(int_type character) override;

private:
    /// Hands what has been put so far to the stream; false when it took less. The put area then starts empty.
    bool Drain();

    static constexpr size_t kBufferSize = 1 << 15;

    TFFS_PRIVATE_STRM* mStream = nullptr;
    /// Writes are gathered here, since each one that reaches the stream is costly.
    std::vector<char> mBuffer = std::vector<char>(kBufferSize);
};

}  // namespace tffs_adapt

namespace fs {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The package file could not be opened or made.
class FileSystemException : public Exception {
public:
    /// `code` is the layer's last error (an errno value).
    explicit FileSystemException(int32_t code) : Exception("File system error."), mCode(code) {}
    int32_t code() const { return mCode; }

private:
    int32_t mCode;
};

/// The file is a legacy compound document, not a zip archive.
class UnsupportedFileException : public Exception {
public:
    enum TSubReason : int32_t {
        kCompoundDocumentNamedXLSX = 1,  ///< Its name ends in ".xlsx".
        kCompoundDocument = 2,           ///< Any other name.
    };
    explicit UnsupportedFileException(TSubReason reason) : Exception("Unsupported file type."), mReason(reason) {}
    TSubReason subReason() const { return mReason; }

private:
    TSubReason mReason;
};

/// The package holds parts but ends before the list of them: it was cut short.
class CutShortException : public Exception {
public:
    CutShortException() : Exception("Package cut short.") {}
};

class File;

/// A folder inside the archive: a value holding one retained path.
class Dir {
public:
    class DirExists : public Exception {
    public:
        DirExists() : Exception("Directory already exists") {}
    };

    Dir() = default;
    /// Retains the path.
    explicit Dir(TFFS_PRIVATE_PATH* path);
    Dir(const Dir& other);
    Dir& operator=(const Dir& other);
    ~Dir();

    /// The folder's path with a folder component appended. Existence is not tested.
    Dir getSubdir(const std::string& name) const;
    /// The folder's path with a file component appended. Existence is not tested.
    File getFile(const std::string& name) const;
    /// Appends the name and makes the folder (mode 0775). A failure throws `DirExists` unless `mayExist`.
    Dir createSubdir(const std::string& name, bool mayExist) const;
    /// As `getFile`: the file comes into being when its output stream is opened.
    File createFile(const std::string& name) const;
    /// Not retained; valid while the Dir lives.
    TFFS_PRIVATE_PATH* getTFFSPath() const { return mPath; }

private:
    TFFS_PRIVATE_PATH* mPath = nullptr;
};

/// A file inside the archive. Copies name the same path and have no open stream.
class File {
public:
    /// Retains the path.
    explicit File(TFFS_PRIVATE_PATH* path);
    File(const File& other);
    File& operator=(const File& other);
    File(File&&) noexcept;
    File& operator=(File&&) noexcept;
    ~File();

    /// Opens the file with mode "w+" (again, on a second call, replacing the stream) and answers the File's output
    /// stream. When the open fails every write through the stream fails.
    std::ostream& getOStream();
    /// Closes the output stream, if one is open. False when the stream failed at any write or at closing, which for a
    /// part of an archive being written is when its entry goes into the archive.
    bool closeOStream();
    /// Not retained; valid while the File lives. The XML parsers are given this handle.
    TFFS_PRIVATE_PATH* getTFFSPath() const;
    /// The path without its last component.
    Dir getParentDir() const;
    /// The file's path inside the archive, "xl/styles.xml".
    std::string name() const;
    /// Opens the file to read it, and answers why that fails: 0 when it opens, ENOENT when there is no such file,
    /// EFBIG for one that inflates past what it may, EIO for one that is damaged in the archive.
    int32_t readError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

/// An open package. Reading refuses a legacy compound document; writing completes the archive once this object and
/// every Dir, File and stream taken from it are gone.
class FileSystem {
public:
    /// Opens the package file at the UTF-8 path. Throws `FileSystemException` when it cannot be opened or made, and
    /// (for reading) `UnsupportedFileException` for a compound document.
    FileSystem(const std::string& path, bool forWriting);
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    ~FileSystem();

    /// The archive's root folder; without an archive, the package path itself.
    Dir getRoot() const;
    /// The package file's own stream, retained for the caller (who releases it): after the archive has been completed
    /// its last error tells whether the archive reached the file. Null when reading.
    TFFS_PRIVATE_STRM* retainPackageStream() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

/// a + "/" + b.
std::string concatenatePath(const std::string& a, const std::string& b);

}  // namespace fs

}  // namespace Zelto
