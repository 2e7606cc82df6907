#pragma once

// The driver manager's handles, for this folder only.

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "basekit/text/unistringSecure.h"

namespace Zelto::TFODBC {

/// Owns one handle, which is null when it could not be made.
class ODBCHandle {
public:
    /// An environment needs no parent.
    explicit ODBCHandle(SQLSMALLINT type, SQLHANDLE parent = SQL_NULL_HANDLE);
    ~ODBCHandle();
    ODBCHandle(const ODBCHandle&) = delete;
    ODBCHandle& operator=(const ODBCHandle&) = delete;

    operator SQLHANDLE() const { return mHandle; }

    /// The failure of the handle's last call, with its diagnostics as text and `secret` blanked out of them.
    Error Failure(const unistring& secret = {}) const;

private:
    SQLSMALLINT mType;
    SQLHANDLE mHandle = SQL_NULL_HANDLE;
};

/// An established connection, shared with the statements that depend on it.
class ODBCLink {
public:
    ~ODBCLink() { SQLDisconnect(connection); }

    ODBCHandle environment{SQL_HANDLE_ENV};
    ODBCHandle connection{SQL_HANDLE_DBC, environment};
    unistringSecure password;
};

/// The interface takes its input texts as writable, though it only reads them.
inline SQLCHAR* InputText(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

/// A text that the interface has filled in.
inline unistring OutputText(const SQLCHAR* text) { return unistring(reinterpret_cast<const char*>(text)); }

}  // namespace Zelto::TFODBC
