/*
 * Reads, overwrites and copies one stored value by byte offset through SQLite's incremental blob
 * calls. The constructor locks the connection and opens the handle that the other calls use;
 * without a handle, reads and writes return the error it kept. Copying alternates the two, through
 * one buffer.
 */
#include "datacore/store/SqlBlob.h"

#include "datacore/store/SqlDatabase.h"

#include "basekit/thread/Task.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace Zelto {
namespace {

/// The bytes that a value is copied by at a time.
constexpr uint64_t kPiece = 1 << 20;

}  // namespace

SqlBlob::SqlBlob(SqlDatabase& database, const std::string& table, const std::string& column, int64_t row, Access access,
                 Place place)
    : mGuard(*database.mMutex), mDatabase(database) {
    if (!database.mHandle) {
        mError = Error::kFileNotOpen;
        return;
    }
    const bool writes = access == Access::kReadWrite;
    const int result = sqlite3_blob_open(database.mHandle, place == Place::kFile ? "main" : "temp", table.c_str(),
                                         column.c_str(), row, writes ? 1 : 0, &mHandle);
    if (result != SQLITE_OK) {
        // A value that is not there to read is damage of what is read, not of the connection.
        mError = writes ? database.Translate(result) : Error::kFileDamaged;
        // Translate goes by the low byte of the code and may find no error in it, but a missing
        // handle must leave one for Read and Write to return.
        if (!mError) mError = Error::kFileDamaged;
        return;
    }
    mSize = static_cast<uint64_t>(sqlite3_blob_bytes(mHandle));
}

// The guard is a member, released after this body, so the handle closes under the mutex.
SqlBlob::~SqlBlob() { sqlite3_blob_close(mHandle); }

Error SqlBlob::Read(uint64_t offset, char* into, size_t length) {
    if (!mHandle) return mError;
    // Subtracting cannot wrap once the offset is within the size: of 10 bytes, 5 from offset 8 are
    // refused, as 5 > 2.
    if (offset > mSize || length > mSize - offset) return Error::kFileDamaged;
    const int result = sqlite3_blob_read(mHandle, into, static_cast<int>(length), static_cast<int>(offset));
    return result == SQLITE_OK ? Error() : Error(Error::kFileDamaged);
}

Error SqlBlob::Write(uint64_t offset, std::string_view bytes) {
    if (!mHandle) return mError;
    if (offset > mSize || bytes.size() > mSize - offset) return Error::kFileDamaged;
    return mDatabase.Translate(
        sqlite3_blob_write(mHandle, bytes.data(), static_cast<int>(bytes.size()), static_cast<int>(offset)));
}

Error SqlBlob::Copy(SqlBlob& from, SqlBlob& to, Task& task) {
    const uint64_t size = from.GetSize();
    // Values that did not open have size 0 too, so CopyBlob checks both errors first.
    if (size != to.GetSize()) return Error::kFileDamaged;
    std::string piece(std::min(size, kPiece), '\0');
    for (uint64_t offset = 0; offset < size; offset += kPiece) {
        if (!task.Continue()) return Error::kUserCanceled;
        // The last piece may be shorter: 2,621,440 bytes go as two of 1,048,576 and one of
        // 524,288.
        const auto length = static_cast<size_t>(std::min(size - offset, kPiece));
        if (Error error = from.Read(offset, piece.data(), length)) return error;
        if (Error error = to.Write(offset, {piece.data(), length})) return error;
    }
    return {};
}

}  // namespace Zelto
