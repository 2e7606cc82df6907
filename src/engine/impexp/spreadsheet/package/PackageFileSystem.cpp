/*
 * Puts C++ streams, folders and files over the reference-counted objects of the TFFS library, and
 * opens a zip package through them for reading or writing. FileSystem opens the archive, getRoot
 * gives its top folder, and Dir and File derive further paths from there by adding components.
 * Such a path touches no storage until a folder is created or a stream is opened. Written bytes
 * gather in the stream buffer and reach the TFFS stream when Drain runs, so operations that depend
 * on the stream's position drain first. Each object holds its own reference and releases it when
 * it is destroyed.
 */
#include "engine/impexp/spreadsheet/package/PackageFileSystem.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

namespace Zelto {

namespace tffs_adapt {

// The waiting bytes belong to the old stream, so they are drained before the switch. The new
// stream is retained before the old one is released.
void streambuf::SetStreamObj(TFFS_PRIVATE_STRM* stream) {
    if (stream == mStream) return;
    Drain();
    tffs_retain(stream);
    tffs_release(mStream);
    mStream = stream;
}

// Reading and writing share one position, so the open mode is not looked at.
streambuf::pos_type streambuf::seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) {
    const int whence = direction == std::ios_base::beg   ? SEEK_SET
                       : direction == std::ios_base::cur ? SEEK_CUR
                                                         : SEEK_END;
    // The TFFS stream does not know of bytes still waiting here. With the stream at 100 and 10
    // bytes waiting, its own position would be 100 where 110 is right, so Drain comes first. Drain
    // succeeds without a stream when nothing waits, hence the separate test of mStream.
    if (!Drain() || !mStream || tffs_fseeko(mStream, offset, whence) != 0) return pos_type(off_type(-1));
    return pos_type(tffs_ftello(mStream));
}

streambuf::pos_type streambuf::seekpos(pos_type position, std::ios_base::openmode mode) {
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

// Two steps: the waiting bytes go to the stream, then the stream flushes what it holds itself.
int streambuf::sync() { return Drain() ? tffs_fflush(mStream) : -1; }

std::streamsize streambuf::xsgetn(char* buffer, std::streamsize count) {
    return count <= 0 || !Drain()
               ? 0
               : static_cast<std::streamsize>(tffs_fread(buffer, 1, static_cast<size_t>(count), mStream));
}

// Must show the next byte without using it up, so the position is noted, the byte read and the
// position restored. At the end of the data nothing was taken, so there is nothing to restore.
// uflow is the same read without the step back.
streambuf::int_type streambuf::underflow() {
    if (!Drain()) return traits_type::eof();
    const int64_t position = tffs_ftello(mStream);
    const int byte = tffs_fgetc(mStream);
    if (byte < 0) return traits_type::eof();
    tffs_fseeko(mStream, position, SEEK_SET);
    return byte;
}

streambuf::int_type streambuf::uflow() {
    if (!Drain()) return traits_type::eof();
    const int byte = tffs_fgetc(mStream);
    return byte < 0 ? traits_type::eof() : byte;
}

// Puts a character back by writing it over the byte before the position. From position 5 it steps
// to 4, writes there, which moves the stream to 5 again, and returns to 4, so the next read gives
// the character.
streambuf::int_type streambuf::pbackfail(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof()) || !Drain()) return traits_type::eof();
    const int64_t position = tffs_ftello(mStream);
    tffs_fseeko(mStream, -1, SEEK_CUR);
    const int64_t back = tffs_ftello(mStream);
    // At the very start there is no byte to step back to, and the position has not moved.
    if (back == position || back < 0) return traits_type::eof();
    const int written = tffs_fputc(character, mStream);
    tffs_fseeko(mStream, back, SEEK_SET);
    return written < 0 ? traits_type::eof() : written;
}

std::streamsize streambuf::xsputn(const char* buffer, std::streamsize count) {
    if (count <= 0) return 0;
    if (count > epptr() - pptr()) {
        // What was written earlier must reach the stream first, or a large block written directly
        // would overtake it.
        if (!Drain()) return 0;
        // What would fill the put area goes at once.
        if (count >= static_cast<std::streamsize>(mBuffer.size())) {
            return static_cast<std::streamsize>(tffs_fwrite(buffer, 1, static_cast<size_t>(count), mStream));
        }
    }
    // By now the block fits: either there was room from the start, or the area has just been
    // emptied and the block is smaller than it. This also keeps the count within what pbump can
    // take.
    std::copy_n(buffer, count, pptr());
    pbump(static_cast<int>(count));
    return count;
}

// Called when the put area has no room. Draining empties it, so the character can then be stored
// as its first byte.
streambuf::int_type streambuf::overflow(int_type character) {
    if (!Drain()) return traits_type::eof();
    // An end-of-file argument asks only for the draining; the answer must be something other than
    // end-of-file to mean success.
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    *pptr() = traits_type::to_char_type(character);
    pbump(1);
    return character;
}

// Sends the waiting bytes to the stream and empties the put area. The size is taken first because
// setp resets the pointers it comes from. The bytes themselves stay in mBuffer for the write. A
// failed or short write is not tried again, as the area already counts as empty.
bool streambuf::Drain() {
    const auto size = static_cast<size_t>(pptr() - pbase());
    setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
    return size == 0 || (mStream && tffs_fwrite(mBuffer.data(), 1, size, mStream) == size);
}

}  // namespace tffs_adapt

namespace fs {

namespace {

constexpr uint16_t kFolderMode = 0775;
constexpr std::array<unsigned char, 9> kCompoundDocumentHeader = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0x00};
constexpr char kWorkbookExtension[] = ".xlsx";

/// A copy of the path with one more component; the caller gets its one reference.
TFFS_PRIVATE_PATH* ClonePlus(TFFS_PRIVATE_PATH* path, const std::string& name, bool isFolder) {
    TFFS_PRIVATE_PATH* copy = tffs_path_clone(path);
    tffs_path_append_component(copy, name.c_str(), isFolder);
    return copy;
}

// Reads from the current position and leaves the stream after the bytes read, so the caller must
// rewind. A file shorter than the header answers false.
bool StreamHasBIFFHeaderHere(TFFS_PRIVATE_STRM* stream) {
    std::array<unsigned char, kCompoundDocumentHeader.size()> header{};
    return tffs_fread(header.data(), 1, header.size(), stream) == header.size() && header == kCompoundDocumentHeader;
}

bool ClaimsToBeExcel2007File(const std::string& path) {
    const std::string_view extension = kWorkbookExtension;
    // The length is tested first: for a shorter path the subtraction would wrap around to a huge
    // offset, and compare would throw.
    return path.size() >= extension.size() &&
           path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
}

}  // namespace

// Folders

Dir::Dir(TFFS_PRIVATE_PATH* path) : mPath(path) { tffs_retain(mPath); }

Dir::Dir(const Dir& other) : Dir(other.mPath) {}

Dir& Dir::operator=(const Dir& other) {
    if (this == &other) return *this;
    // Retains before it releases: two Dir objects can share one path, whose last reference must
    // not go in between.
    tffs_retain(other.mPath);
    tffs_release(mPath);
    mPath = other.mPath;
    return *this;
}

Dir::~Dir() { tffs_release(mPath); }

/// Whether the archive lists any part.
static bool HoldsParts(TFFS_PRIVATE_FSYS* archive) {
    // One entry is enough for the answer. A root that cannot be made or opened counts as holding
    // no parts.
    TFFS_PRIVATE_PATH* root = tffs_create_path_internal(archive, kTFFSPathText, "/");
    TFFS_PRIVATE_DIR* parts = root ? tffs_opendir(root) : nullptr;
    TFFS_PRIVATE_DIRENT* first = parts ? tffs_readdir(parts) : nullptr;
    const bool holds = first != nullptr;
    tffs_release(first);
    tffs_release(parts);
    tffs_release(root);
    return holds;
}

/// The Dir takes over the caller's reference.
static Dir AdoptDir(TFFS_PRIVATE_PATH* path) {
    // The Dir retains the path for itself, so the count goes from 1 to 2 and, with the release,
    // back to 1. Without the release each adopted path would leak.
    Dir dir(path);
    tffs_release(path);
    return dir;
}

static File AdoptFile(TFFS_PRIVATE_PATH* path) {
    File file(path);
    tffs_release(path);
    return file;
}

// Only builds the path; whether such a folder exists is not looked up.
Dir Dir::getSubdir(const std::string& name) const { return AdoptDir(ClonePlus(mPath, name, true)); }

File Dir::getFile(const std::string& name) const { return AdoptFile(ClonePlus(mPath, name, false)); }

Dir Dir::createSubdir(const std::string& name, bool mayExist) const {
    Dir folder = AdoptDir(ClonePlus(mPath, name, true));
    // With `mayExist` a failed tffs_mkdir is passed over, so callers can ask for the same folder
    // repeatedly.
    if (tffs_mkdir(folder.mPath, kFolderMode) != 0 && !mayExist) throw DirExists();
    return folder;
}

// Nothing is created yet: the file comes into being when getOStream opens it for writing.
File Dir::createFile(const std::string& name) const { return getFile(name); }

// Files

struct File::Impl {
    explicit Impl(TFFS_PRIVATE_PATH* p) : path(p) { tffs_retain(path); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        // The order matters: the flush needs the stream still attached, and the path is released
        // last.
        output.flush();
        buffer.SetStreamObj(nullptr);
        tffs_release(path);
    }

    TFFS_PRIVATE_PATH* path;
    // Declared before `output`, which points to it: the buffer is built first and destroyed last.
    tffs_adapt::streambuf buffer;
    std::ostream output{&buffer};
};

File::File(TFFS_PRIVATE_PATH* path) : mImpl(std::make_unique<Impl>(path)) {}

// A copy shares the path but not the open stream or its waiting bytes; it starts with no stream of
// its own.
File::File(const File& other) : mImpl(std::make_unique<Impl>(other.getTFFSPath())) {}

File& File::operator=(const File& other) {
    // Replacing mImpl closes this File's stream, which assigning a File to itself must not do.
    if (this != &other) mImpl = std::make_unique<Impl>(other.getTFFSPath());
    return *this;
}

File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

std::ostream& File::getOStream() {
    // The stream before goes first, so that nothing it still holds lands in the new one.
    mImpl->output.flush();
    mImpl->buffer.SetStreamObj(nullptr);
    // The mode "w+" empties an existing file, so a second call starts the content over.
    TFFS_PRIVATE_STRM* stream = tffs_fopen(mImpl->path, "w+");
    mImpl->buffer.SetStreamObj(stream);
    tffs_release(stream);  // The buffer holds the only reference.
    // An error state left from the stream before would make every write to the new one fail.
    mImpl->output.clear();
    return mImpl->output;
}

bool File::closeOStream() {
    TFFS_PRIVATE_STRM* stream = mImpl->buffer.GetStreamObj();
    if (!stream) return !mImpl->output.fail();
    mImpl->output.flush();
    // Both must be read after the flush, which is where late write errors show, and before the
    // buffer lets go of the stream.
    const bool written = !mImpl->output.fail() && tffs_get_last_error(stream) == 0;
    mImpl->buffer.SetStreamObj(nullptr);
    return written;
}

// Null for a File that has been moved from.
TFFS_PRIVATE_PATH* File::getTFFSPath() const { return mImpl ? mImpl->path : nullptr; }

std::string File::name() const {
    std::string name;
    const size_t count = tffs_path_count_components(getTFFSPath());
    for (size_t index = 0; index < count; ++index) {
        const char* component = tffs_path_get_component_at(getTFFSPath(), index);
        // Empty components are skipped, so "xl", "" and "workbook.xml" give "xl/workbook.xml",
        // with no slash in front or doubled.
        if (!component || !*component) continue;
        if (!name.empty()) name += '/';
        name += component;
    }
    return name;
}

int32_t File::readError() const {
    // Clears an error left by earlier work on this path, which would otherwise be reported as the
    // result of this opening.
    tffs_clear_last_error(getTFFSPath());
    TFFS_PRIVATE_STRM* stream = tffs_fopen(getTFFSPath(), "r");
    const int32_t error = stream ? tffs_get_last_error(stream) : tffs_get_last_error(getTFFSPath());
    tffs_release(stream);
    // Answers 0 only when the file opened without an error. An error code is passed on as it is,
    // and a failed opening without a code becomes ENOENT.
    return stream && error == 0 ? 0 : error != 0 ? error : ENOENT;
}

Dir File::getParentDir() const {
    // The component is removed in place, so this is done on a copy and the File keeps its own
    // path.
    TFFS_PRIVATE_PATH* parent = tffs_path_clone(mImpl->path);
    tffs_path_remove_last_component(parent);
    return AdoptDir(parent);
}

// The package

struct FileSystem::Impl {
    // Paired with tffs_shutdown in the destructor, which comes after the other releases because
    // they still need the library.
    Impl() { tffs_startup(nullptr); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        // The archive goes before the stream it writes to, so that it can still be completed.
        tffs_release(archive);
        tffs_release(packagePath);
        tffs_release(base);
        tffs_release(packageStream);
        tffs_shutdown();
    }

    TFFS_PRIVATE_PATH* packagePath = nullptr;
    TFFS_PRIVATE_FSYS* base = nullptr;
    TFFS_PRIVATE_FSYS* archive = nullptr;
    /// Writing only: the file the archive goes to, whose last error tells how completing the archive went.
    TFFS_PRIVATE_STRM* packageStream = nullptr;
};

FileSystem::FileSystem(const std::string& path, bool forWriting) : mImpl(std::make_unique<Impl>()) {
    // mImpl is already built here, so when a throw below ends the constructor, its destructor
    // releases what has been set so far. A reference held only in a local variable has to be
    // released by hand before throwing.
    Impl& impl = *mImpl;
    impl.base = tffs_create_fs(kTFFSTypeBase, nullptr);
    if (!impl.base) return;
    impl.packagePath = tffs_create_path_internal(impl.base, kTFFSPathText, path.c_str());

    TFFS_PRIVATE_STRM* stream = nullptr;
    if (forWriting) {
        stream = tffs_fopen(impl.packagePath, "w+");
        if (!stream) throw FileSystemException(tffs_get_last_error(impl.packagePath));
        impl.archive = tffs_create_fs(kTFFSTypeZipWrite, stream);
        impl.packageStream = stream;  // Takes over the reference from opening.
        return;
    }

    // Tries to read the file through a memory mapping first.
    TFFSMmapSpec spec{.path = path.c_str(), .length = 0, .protection = PROT_READ, .offset = 0};
    TFFS_PRIVATE_PATH* mapped = tffs_create_path_internal(impl.base, kTFFSPathMapped, &spec);
    stream = tffs_fopen(mapped, "r");
    tffs_release(mapped);
    // A file that cannot be mapped is opened the ordinary way, and only an error from that second
    // attempt is reported.
    if (!stream) stream = tffs_fopen(impl.packagePath, "r");
    if (!stream) throw FileSystemException(tffs_get_last_error(impl.packagePath));

    // Tested before the zip reader sees the file, so that a workbook in the older format gets its
    // own exception. The file name decides only which of the two reasons is given.
    if (StreamHasBIFFHeaderHere(stream)) {
        tffs_release(stream);
        throw UnsupportedFileException(ClaimsToBeExcel2007File(path)
                                           ? UnsupportedFileException::kCompoundDocumentNamedXLSX
                                           : UnsupportedFileException::kCompoundDocument);
    }
    // The header test has moved the stream on, and the archive must be read from the first byte.
    tffs_frewind(stream);
    impl.archive = tffs_create_fs(kTFFSTypeZipRead, stream);
    tffs_release(stream);  // The archive holds its own.
    // A package ends with the list of its parts. The archive's reader finds parts without it, but a package that
    // holds parts and lacks it was cut short, and the parts that it read last may be cut or missing.
    if (impl.archive && tffs_get_last_error(impl.archive) != 0 && HoldsParts(impl.archive)) throw CutShortException();
}

FileSystem::~FileSystem() = default;

Dir FileSystem::getRoot() const {
    // Without an archive the root is the path of the package file itself.
    if (!mImpl->archive) return AdoptDir(tffs_path_clone(mImpl->packagePath));
    return AdoptDir(tffs_create_path_internal(mImpl->archive, kTFFSPathEmpty, nullptr));
}

// The caller gets a reference of its own and must release it. With it the stream's last error can
// still be read after this FileSystem, and the archive with it, has been released.
TFFS_PRIVATE_STRM* FileSystem::retainPackageStream() const {
    tffs_retain(mImpl->packageStream);
    return mImpl->packageStream;
}

std::string concatenatePath(const std::string& a, const std::string& b) { return a + "/" + b; }

}  // namespace fs

}  // namespace Zelto
