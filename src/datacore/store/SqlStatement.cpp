/*
 * Wraps a prepared SQLite statement through binding, stepping and reading columns, with a guard on
 * the database's mutex held as a member. The first failure stays in mError and stops Step until
 * Reset clears it, so a chain of binds ending in Run needs checking only once. To run a statement
 * again, call Reset, bind, then Step until it returns false, reading columns between steps.
 * Handles made with `keep` go back to the database's idle cache.
 */
#include "datacore/store/SqlStatement.h"

#include "datacore/store/SqlDatabase.h"

#include <sqlite3.h>

namespace Zelto {

SqlStatement::SqlStatement(SqlDatabase& database, std::string_view sql, bool keep)
    : mGuard(*database.mMutex), mDatabase(database) {
    if (!database.mHandle) {
        mError = Error::kFileNotOpen;
        return;
    }
    if (keep) {
        auto entry = database.mIdleStatements.find(sql);
        // The text is copied into a key only on a miss. The destructor uses this pointer, so the
        // entry must stay in place until then.
        mCache = entry != database.mIdleStatements.end() ? &entry->second : &database.mIdleStatements[std::string(sql)];
        if (!mCache->empty()) {
            // Taking the handle out of the cache means two live statements with the same SQL never
            // share one.
            mHandle = mCache->back();
            mCache->pop_back();
            return;
        }
    }
    Check(sqlite3_prepare_v3(database.mHandle, sql.data(), static_cast<int>(sql.size()),
                             keep ? SQLITE_PREPARE_PERSISTENT : 0, &mHandle, nullptr));
}

SqlStatement::~SqlStatement() {
    if (mHandle && mCache && mDatabase.mHandle) {
        // The next user must find no open cursor, and no binding that points at bytes the last
        // caller has since freed.
        sqlite3_reset(mHandle);
        sqlite3_clear_bindings(mHandle);
        mCache->push_back(mHandle);
    } else {
        sqlite3_finalize(mHandle);
    }
}

SqlStatement& SqlStatement::Check(int result) {
    if (result != SQLITE_OK && !mError) mError = mDatabase.Translate(result);
    return *this;
}

SqlStatement& SqlStatement::Bind(int parameter, int64_t value) {
    return mHandle ? Check(sqlite3_bind_int64(mHandle, parameter, value)) : *this;
}

SqlStatement& SqlStatement::Bind(int parameter, BlobProxy bytes) {
    // A null pointer would bind NULL, not an empty blob.
    const void* data = bytes.empty() ? static_cast<const void*>("") : bytes.data();
    // SQLite keeps only the pointer, so the caller's bytes must outlive every step until the
    // parameter is bound again.
    return mHandle ? Check(sqlite3_bind_blob64(mHandle, parameter, data, bytes.size(), SQLITE_STATIC)) : *this;
}

SqlStatement& SqlStatement::BindText(int parameter, std::string_view text) {
    if (!mHandle) return *this;
    const char* data = text.empty() ? "" : text.data();
    return Check(sqlite3_bind_text64(mHandle, parameter, data, text.size(), SQLITE_STATIC, SQLITE_UTF8));
}

SqlStatement& SqlStatement::BindDouble(int parameter, double value) {
    return mHandle ? Check(sqlite3_bind_double(mHandle, parameter, value)) : *this;
}

SqlStatement& SqlStatement::BindNull(int parameter) {
    return mHandle ? Check(sqlite3_bind_null(mHandle, parameter)) : *this;
}

SqlStatement& SqlStatement::BindZeroBlob(int parameter, uint64_t size) {
    return mHandle ? Check(sqlite3_bind_zeroblob64(mHandle, parameter, size)) : *this;
}

SqlStatement& SqlStatement::BindColumn(int parameter, const SqlStatement& source, int column) {
    if (!mHandle) return *this;
    // Columns count from 0 and parameters from 1. The source must be standing on a row.
    return Check(sqlite3_bind_value(mHandle, parameter, sqlite3_column_value(source.mHandle, column)));
}

// False means either the end or a failure; only the error tells them apart.
bool SqlStatement::Step() {
    if (mError || !mHandle) return false;
    // Some failures make SQLite roll the whole transaction back. What follows must not then commit by itself.
    if (mDatabase.mTransactionDepth > 0 && sqlite3_get_autocommit(mDatabase.mHandle) &&
        !sqlite3_stmt_readonly(mHandle)) {
        mError = mDatabase.GetRolledBackError();
        return false;
    }
    // A write outside a transaction commits by itself, and the file says where its log lies first.
    if (mDatabase.mMarkPending && mDatabase.mTransactionDepth == 0 && !sqlite3_stmt_busy(mHandle) &&
        !sqlite3_stmt_readonly(mHandle)) {
        if (Error error = mDatabase.WritePendingMark()) {
            mError = error;
            return false;
        }
    }
    // Counts runs, not steps: a query giving three rows is stepped four times, but is busy from
    // the second step on and counts once.
    if (!sqlite3_stmt_busy(mHandle)) mDatabase.mStatements.fetch_add(1, std::memory_order_relaxed);
    // A read that makes room in the cache writes pages to the log; it must not fail for a stop, since what it found
    // would then be taken for a failed read. A stop ends only the writing, and a commit, which SQLite counts as a read.
    const bool reads = mDatabase.mLogGated && !mDatabase.mCommitRefusable && sqlite3_stmt_readonly(mHandle);
    if (reads) mDatabase.GateLog(false);
    const int result = sqlite3_step(mHandle);
    if (reads) mDatabase.GateLog(true);
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) {
        Check(result);
    } else if (mDatabase.mTransactionDepth == 0 && !sqlite3_stmt_readonly(mHandle)) {
        // A write that still has rows to return has not committed yet, so this waits for
        // SQLITE_DONE.
        mDatabase.WriteMarkAfterFold();
    }
    return false;
}

Error SqlStatement::Run() {
    while (Step()) {
    }
    // Taken before Reset, which clears it.
    const Error error = mError;
    Reset();
    return error;
}

void SqlStatement::Reset() {
    if (!mHandle) return;
    sqlite3_reset(mHandle);
    // Bindings survive a reset. Without a handle the error stays, so a failed preparation is never
    // forgotten.
    mError.Clear();
}

int SqlStatement::GetColumnCount() const { return sqlite3_column_count(mHandle); }

bool SqlStatement::IsNull(int column) const { return sqlite3_column_type(mHandle, column) == SQLITE_NULL; }

int64_t SqlStatement::GetInteger(int column) const { return sqlite3_column_int64(mHandle, column); }

double SqlStatement::GetDouble(int column) const { return sqlite3_column_double(mHandle, column); }

BlobProxy SqlStatement::GetBlob(int column) const {
    const void* data = sqlite3_column_blob(mHandle, column);
    // The size is asked for after the pointer, since fetching may convert the value. An empty blob
    // gives the same result as NULL; IsNull tells them apart.
    return data ? BlobProxy(data, static_cast<size_t>(sqlite3_column_bytes(mHandle, column))) : BlobProxy();
}

// The view lasts only until the next step, reset or conversion of this column.
std::string_view SqlStatement::GetText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mHandle, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(mHandle, column)))
                : std::string_view();
}

}  // namespace Zelto
