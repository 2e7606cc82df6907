/*
 * Maps each store operation to one system call on mDescriptor. Reads and writes carry their own
 * position, so they neither use nor move the descriptor's file offset.
 */
#include "engine/foundation/fs/posix/CPosixFileSoup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/foundation/fs/PathText.h"
#include "engine/foundation/fs/TFFSMemory.h"

namespace tffs_imp {

CPosixFileSoup::CPosixFileSoup(IPath* path, int flags, uint16_t permissions) {
    const Block text(CreateUTF8PathBuffer(path));
    if (text) mDescriptor = open(text.get(), flags | O_CLOEXEC, permissions);
    // Without path text open was never called and errno says nothing, hence ENOMEM.
    if (mDescriptor == -1) SetLastError(text ? errno : ENOMEM);
}

void CPosixFileSoup::DropDescriptor() {
    if (mOwnsDescriptor && mDescriptor != -1) close(mDescriptor);
    // Makes a second call harmless and sends later operations to the EBADF case, also when the
    // descriptor was only borrowed.
    mDescriptor = -1;
}

// The system calls themselves answer EBADF for the descriptor -1.

size_t CPosixFileSoup::ReadAt(int64_t position, void* buffer, size_t count) {
    // An empty request counts as an error here, not as a success of zero bytes.
    if (!buffer || count == 0) return Fail(EINVAL, 0);
    // Called once without a retry, so the result may be less than asked for, as at the end of the
    // file.
    const ssize_t moved = pread(mDescriptor, buffer, count, position);
    return moved < 0 ? Fail(errno, 0) : moved;
}

size_t CPosixFileSoup::WriteAt(int64_t position, const void* buffer, size_t count) {
    if (!buffer || count == 0) return Fail(EINVAL, 0);
    const ssize_t moved = pwrite(mDescriptor, buffer, count, position);
    return moved < 0 ? Fail(errno, 0) : moved;
}

int CPosixFileSoup::Flush() { return fsync(mDescriptor) == 0 ? 0 : Fail(errno, -1); }

void CPosixFileSoup::SetSize(int64_t size) {
    // Growing adds bytes that read as zeros; shrinking discards the tail.
    if (ftruncate(mDescriptor, size) != 0) SetLastError(errno);
}

int64_t CPosixFileSoup::GetSize() {
    struct stat status {};
    return fstat(mDescriptor, &status) == 0 ? status.st_size : Fail(errno, 0);
}

}  // namespace tffs_imp
