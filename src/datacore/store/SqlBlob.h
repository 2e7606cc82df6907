#pragma once

#include "basekit/core/Error.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3_blob;

namespace Zelto {

class SqlDatabase;
class Task;

/// A value of one row of a table with row ids, open to be read or written a piece at a time, so that a value of any
/// size takes little memory. Holds the connection's mutex while it lives, as a statement does; a statement that
/// changes the row makes it unreadable.
class SqlBlob {
public:
    enum class Access { kRead, kReadWrite };
    /// Where the table lies: in the file, or among the connection's temporary tables.
    enum class Place { kFile, kTemporary };

    /// A value that is not a blob or a text, or a row that is missing, cannot be opened.
    SqlBlob(SqlDatabase& database, const std::string& table, const std::string& column, int64_t row, Access access,
            Place place = Place::kFile);
    SqlBlob(const SqlBlob&) = delete;
    SqlBlob& operator=(const SqlBlob&) = delete;
    ~SqlBlob();

    /// Why the value could not be opened: kFileDamaged for one that is not there to read.
    const Error& GetError() const { return mError; }
    /// Its bytes; 0 when it could not be opened.
    uint64_t GetSize() const { return mSize; }
    /// Fills `length` bytes at `into` from `offset` on. kFileDamaged when they cannot be read or lie past the end.
    Error Read(uint64_t offset, char* into, size_t length);
    /// Overwrites bytes from `offset` on; the size stays as it is.
    Error Write(uint64_t offset, std::string_view bytes);
    /// Copies `from` whole into `to`, which is of the same size, a mebibyte at a time; the task is asked between the
    /// pieces. Two values of one table would slow each other down, as each write makes SQLite look for the other anew.
    static Error Copy(SqlBlob& from, SqlBlob& to, Task& task);

private:
    std::unique_lock<std::recursive_mutex> mGuard;
    SqlDatabase& mDatabase;
    sqlite3_blob* mHandle = nullptr;
    uint64_t mSize = 0;
    Error mError;
};

}  // namespace Zelto
