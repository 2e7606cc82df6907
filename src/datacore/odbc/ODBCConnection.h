#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {
class DBAuthenticationInfo;
}

namespace Zelto::TFODBC {

class ODBCLink;

struct DSNEntry {
    unistring name;
    unistring description;
};
using DSNList = std::vector<DSNEntry>;

/// Replaces the list with the data sources of the user and of the system.
Error GetDSNList(DSNList& list);

/// A connection to a data source, in which every statement commits by itself. Texts travel as UTF-8. Errors carry what
/// the driver says, without the password. Not thread-safe.
class ODBCConnection {
public:
    enum class DatabaseKind { kUnknown = 0, kAccess = 2, kOracle = 3, kSQLServer = 5, kMySQL = 6 };

    ODBCConnection() = default;
    ODBCConnection(const ODBCConnection&) = delete;
    ODBCConnection& operator=(const ODBCConnection&) = delete;
    static void DeleteODBCConnection(ODBCConnection* connection) { delete connection; }

    /// `source` is the name of a data source or, with `isFileDSN`, a connection text ("FILEDSN=...") or the path of a
    /// file data source. Ends any earlier connection, and may be tried again after a failure.
    Error Connect(const unistring& source, const DBAuthenticationInfo& credentials, bool isFileDSN);
    /// The link to the source closes as soon as no query holds a result from it.
    void Disconnect();
    bool IsConnected() const { return mLink != nullptr; }

    DatabaseKind GetDatabaseKind() const { return mKind; }
    /// Whether the major version of the database system is 10 or more.
    bool GreaterOrEqualVersion10() const { return mMajorVersion >= 10; }
    /// What identifiers are quoted with; a blank when they cannot be.
    char16_t GetQuoteChar() const { return mQuote; }

    /// Longer statements, in UTF-16 units, are refused with `kODBCError`. The limit can only be raised.
    void SetMaxQueryLength(size_t length) { mMaxQueryLength = std::max(mMaxQueryLength, length); }
    size_t GetMaxQueryLength() const { return mMaxQueryLength; }

private:
    friend class ODBCQuery;

    std::shared_ptr<ODBCLink> mLink;
    DatabaseKind mKind = DatabaseKind::kUnknown;
    int64_t mMajorVersion = 0;
    char16_t mQuote = u'"';
    size_t mMaxQueryLength = 0x40000;
};

}  // namespace Zelto::TFODBC
