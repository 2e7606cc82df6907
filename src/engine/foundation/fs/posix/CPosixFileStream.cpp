/*
 * Runs a stream on a stdio FILE, and beside it keeps a CPosixFileSoup on the same descriptor for
 * clones to use. The FILE owns the descriptor and the store only borrows it, so Close must detach
 * the store before fclose. Stdio buffers writes while the store goes straight to the descriptor,
 * so clones see written bytes only once they are flushed.
 */
#include "engine/foundation/fs/posix/CPosixFileStream.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "engine/foundation/fs/PathText.h"
#include "engine/foundation/fs/TFFSMemory.h"
#include "engine/foundation/fs/memory/CBasicStream.h"

namespace tffs_imp {

int32_t CPosixFileStream::Create(IPath* path, const char* mode, CPosixFileStream** out) {
    // Cleared first, so each failure below leaves the caller with null. Errors come back as the
    // result, not through SetLastError.
    if (out) *out = nullptr;
    const Block text(CreateUTF8PathBuffer(path));
    if (!text) return ENOMEM;
    if (!mode) return EINVAL;

    auto stream = Adopt(new CPosixFileStream);
    // "e": the descriptor closes on exec, so that no program that the host starts inherits it.
    stream->mFile = std::fopen(text.get(), (std::string(mode) + 'e').c_str());
    if (!stream->mFile) return errno;
    // Not owned, since fclose already closes the descriptor and a second close could hit another
    // file.
    stream->mStore = Adopt(new CPosixFileSoup(stream->Fileno(), /*ownsDescriptor=*/false));
    if (out) *out = stream.Detach();
    return 0;
}

int CPosixFileStream::Close() {
    if (!mFile) return 0;
    // Clones share the store, and must not reach whichever file gets this descriptor next.
    if (mStore) mStore->DropDescriptor();
    mStore = {};
    // The member is cleared even if fclose fails, because the FILE is gone either way; a further
    // Close returns 0.
    const int result = std::fclose(std::exchange(mFile, nullptr));
    return result == 0 ? 0 : Fail(errno, result);
}

size_t CPosixFileStream::Read(void* buffer, size_t size, size_t count) {
    if (!mFile) return Fail(EBADF, 0);
    // Counts whole items only: with 10 bytes left and a size of 4, the result is 2.
    const size_t items = std::fread(buffer, size, count, mFile);
    if (items < count) SetLastError(std::ferror(mFile));
    return items;
}

size_t CPosixFileStream::Write(const void* buffer, size_t size, size_t count) {
    if (!mFile) return Fail(EBADF, 0);
    // Success may mean only that the items are in the stdio buffer; a disk error can show up
    // later, in Flush or Close.
    const size_t items = std::fwrite(buffer, size, count, mFile);
    if (items < count) SetLastError(std::ferror(mFile));
    return items;
}

void CPosixFileStream::Rewind() {
    if (!mFile) return SetLastError(EBADF);
    errno = 0;  // rewind has no result, so only a change of errno tells of a failure.
    std::rewind(mFile);
    SetLastError(errno);
}

int CPosixFileStream::Seek(int64_t offset, int whence) {
    if (!mFile) return Fail(EBADF, -1);
    return fseeko(mFile, offset, whence) == 0 ? 0 : Fail(errno, -1);
}

int64_t CPosixFileStream::Tell() {
    if (!mFile) return Fail(EBADF, -1);
    const int64_t position = ftello(mFile);
    return position < 0 ? Fail(errno, -1) : position;
}

// Without a file the answer is 1, which ends a loop that waits for the end. With one, it turns
// true only after a read has run into the end.
int CPosixFileStream::Eof() { return mFile ? std::feof(mFile) : Fail(EBADF, 1); }

int CPosixFileStream::Flush() {
    if (!mFile) return Fail(EBADF, -1);
    // Hands the buffer to the system but does not force it to the disk.
    return std::fflush(mFile) == 0 ? 0 : Fail(errno, -1);
}

int64_t CPosixFileStream::Length() {
    struct stat status {};
    // Asks the system for the file's size, which leaves out bytes still in the stdio buffer.
    return fstat(Fileno(), &status) == 0 ? status.st_size : Fail(errno, 0);
}

IFileStream* CPosixFileStream::CloneStream() { return new CBasicStream(mStore.Get()); }

}  // namespace tffs_imp
