#pragma once

#include "basekit/core/BlobProxy.h"
#include "basekit/core/Error.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct sqlite3_stmt;

namespace Zelto {

class SqlDatabase;

/// One use of a compiled statement, which holds the connection's mutex and goes back to its cache afterwards.
///
///     SqlStatement select = database.Prepare("SELECT data FROM records_129 WHERE id > ?");
///     select.Bind(1, id);
///     while (select.Step()) Use(select.GetBlob(0));
///     return select.GetError();
class SqlStatement {
public:
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    ~SqlStatement();

    // Parameters count from 1. Bytes are not copied: they must stay until the statement has run.
    SqlStatement& Bind(int parameter, int64_t value);
    SqlStatement& Bind(int parameter, BlobProxy bytes);
    SqlStatement& BindText(int parameter, std::string_view text);
    SqlStatement& BindDouble(int parameter, double value);
    SqlStatement& BindNull(int parameter);
    /// A blob of `size` zero bytes, which SQLite writes without holding it, for incremental writing afterwards.
    SqlStatement& BindZeroBlob(int parameter, uint64_t size);
    /// Binds a column of the current row of `source`, whatever its type.
    SqlStatement& BindColumn(int parameter, const SqlStatement& source, int column);

    /// Moves to the next row. False at the end and on an error.
    bool Step();
    /// Runs the statement to its end and makes it ready to be bound and run again.
    Error Run();
    /// Makes the statement ready to be bound and run again, and forgets an error of its last run.
    void Reset();
    const Error& GetError() const { return mError; }

    // Columns count from 0. Bytes stay valid until the next step.
    int GetColumnCount() const;
    bool IsNull(int column) const;
    int64_t GetInteger(int column) const;
    double GetDouble(int column) const;
    /// The stored bytes; those of a text are in the database's own encoding, which need not be UTF-8.
    BlobProxy GetBlob(int column) const;
    /// The UTF-8 of a text, whatever the database's encoding; other values as text.
    std::string_view GetText(int column) const;

private:
    friend class SqlDatabase;

    SqlStatement(SqlDatabase& database, std::string_view sql, bool keep);
    SqlStatement& Check(int result);

    std::unique_lock<std::recursive_mutex> mGuard;
    SqlDatabase& mDatabase;
    sqlite3_stmt* mHandle = nullptr;
    std::vector<sqlite3_stmt*>* mCache = nullptr;
    Error mError;
};

}  // namespace Zelto
