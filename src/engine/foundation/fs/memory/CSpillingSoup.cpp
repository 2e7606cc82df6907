/*
 * Sends reads and writes to a CChunkySoup until a write would end past mHeldBytes, when Spill
 * copies the bytes to a nameless file and mDescriptor takes over for good. mSize is the size
 * callers see, while mExtent remembers how far writes ever reached, so that cut-off bytes survive
 * the move. A failed spill sets mSpillFailed, and the store then stays in memory.
 */
#include "engine/foundation/fs/memory/CSpillingSoup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "basekit/io/File.h"

namespace tffs_imp {
namespace {

constexpr size_t kCopyPiece = size_t{1} << 20;
constexpr mode_t kPrivateFileMode = 0600;

/// A new file in the process's temporary folder that no name reaches: it goes when the descriptor closes, however
/// the process ends. -1 when it cannot be made.
int OpenNamelessTemporary() {
    const std::string path = Zelto::File::Temporary(u".entry").StdioPath();
    // O_EXCL makes the call fail when the name is already taken, instead of opening that file.
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
    if (descriptor >= 0) unlink(path.c_str());
    return descriptor;
}

}  // namespace

CSpillingSoup::~CSpillingSoup() {
    if (mDescriptor >= 0) close(mDescriptor);
}

size_t CSpillingSoup::ReadAt(int64_t position, void* buffer, size_t count) {
    if (!HasSpilled()) return mMemory->ReadAt(position, buffer, count);
    // Bytes that SetSize cut off are still in the file; this limit is what hides them.
    count = buffer ? CountWithin(mSize, position, count) : 0;
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t moved = pread(mDescriptor, bytes + done, count - done, position + static_cast<int64_t>(done));
        // A signal came before any byte moved, so the same piece is tried again.
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) return Fail(errno, done);
        // Within the size but past the file's end lie bytes that were never written, which read as zeros.
        if (moved == 0) {
            std::memset(bytes + done, 0, count - done);
            break;
        }
        done += static_cast<size_t>(moved);
    }
    return count;
}

size_t CSpillingSoup::WriteAt(int64_t position, const void* buffer, size_t count) {
    if (!buffer || position < 0) return 0;
    const int64_t end = position + static_cast<int64_t>(count);
    // Tests where the write ends, not how much is held: with a limit of 1000, 200 bytes at 900
    // spill, and so does one byte at 5000. The move comes first, so the whole write lands in one
    // place.
    if (!HasSpilled() && !mSpillFailed && end > static_cast<int64_t>(mHeldBytes)) Spill();
    if (!HasSpilled()) {
        const size_t written = mMemory->WriteAt(position, buffer, count);
        // Taken from the memory store, since a write there may fall short.
        mSize = mMemory->GetSize();
        mExtent = std::max(mExtent, position + static_cast<int64_t>(written));
        return written;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t moved = pwrite(mDescriptor, bytes + done, count - done, position + static_cast<int64_t>(done));
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) {
            // A result of zero sets no errno, so the error is chosen here.
            SetLastError(moved < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<size_t>(moved);
    }
    mSize = std::max(mSize, position + static_cast<int64_t>(done));
    mExtent = std::max(mExtent, mSize);
    return done;
}

void CSpillingSoup::SetSize(int64_t size) {
    // The file itself is neither cut nor extended; ReadAt makes up for the difference.
    mSize = size;
    if (!HasSpilled()) mMemory->SetSize(size);
}

bool CSpillingSoup::Spill() {
    const int descriptor = OpenNamelessTemporary();
    if (descriptor < 0) {
        mSpillFailed = true;
        return false;
    }
    // All that the memory ever held, so that bytes cut off come back as they would there.
    std::vector<char> piece(kCopyPiece);
    // ReadAt stops at the store's size, so that is widened first. After writing 3000 bytes and
    // cutting to 1000, all 3000 are copied while mSize stays 1000.
    mMemory->SetSize(mExtent);
    for (int64_t at = 0; at < mExtent; at += static_cast<int64_t>(kCopyPiece)) {
        const size_t count = mMemory->ReadAt(at, piece.data(), kCopyPiece);
        size_t done = 0;
        while (done < count) {
            const ssize_t moved =
                pwrite(descriptor, piece.data() + done, count - done, at + static_cast<int64_t>(done));
            if (moved < 0 && errno == EINTR) continue;
            if (moved <= 0) {
                close(descriptor);
                // Undoes the widening, so the memory store again has the size callers were told.
                mMemory->SetSize(mSize);
                mSpillFailed = true;
                return false;
            }
            done += static_cast<size_t>(moved);
        }
    }
    // Set only after the last byte is copied, because HasSpilled reads it. Until then the memory
    // store remains the full copy, and a failure loses nothing.
    mDescriptor = descriptor;
    mMemory.reset();
    return true;
}

}  // namespace tffs_imp
