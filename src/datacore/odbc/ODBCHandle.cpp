#include "datacore/odbc/ODBCHandle.h"

#include <dlfcn.h>

#include "basekit/core/ErrorString.h"

namespace Zelto::TFODBC {
namespace {

// Drivers load the driver manager's installer library to read a source's settings and unload it again after each
// connection, and its cache of those settings is lost with it every time. Held for the life of the process, the
// library keeps its cache and reuses it. A system without the library loses nothing.
void KeepInstallerLoaded() {
    static const void* const installer = dlopen("libodbcinst.so.2", RTLD_LAZY | RTLD_NODELETE);
    (void)installer;
}

}  // namespace

ODBCHandle::ODBCHandle(SQLSMALLINT type, SQLHANDLE parent) : mType(type) {
    if (type == SQL_HANDLE_ENV) KeepInstallerLoaded();
    if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &mHandle))) mHandle = SQL_NULL_HANDLE;
    if (mHandle && type == SQL_HANDLE_ENV) {
        SQLSetEnvAttr(mHandle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
}

ODBCHandle::~ODBCHandle() {
    if (mHandle) SQLFreeHandle(mType, mHandle);
}

Error ODBCHandle::Failure(const unistring& secret) const {
    constexpr SQLSMALLINT kMaxRecords = 8;
    std::vector<unistring> lines;
    for (SQLSMALLINT record = 1; record <= kMaxRecords; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {}, message[2048] = {};
        SQLINTEGER number = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                SQLGetDiagRec(mType, mHandle, record, state, &number, message, sizeof message - 1, &length))) {
            break;
        }
        unistring text = OutputText(message).Trim();
        if (!secret.empty()) text.ReplaceAll(secret, u"***");
        lines.push_back(u"[" + OutputText(state) + u"] " + text);
    }
    return lines.empty() ? Error(Error::kODBCError)
                         : ErrorString(Error::kODBCExtendedError, unistring::Join(lines, u"\r"));
}

}  // namespace Zelto::TFODBC
