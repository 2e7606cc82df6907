// Where the life of a file user meets its schema and its accounts.

#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"

namespace Zelto {

Error DBFileUser::InitializeNewFile() {
    // TODO(schema): the default table, fonts, preferences, privilege sets and accounts; sign in with full access
    return {};
}

void DBFileUser::WriteCatalogDefaults() {
    // TODO(schema): the defaults of the schema's and the accounts' catalogs
}

void DBFileUser::RecoverSchema(Task&, RecoverInfo&) {
    // TODO(schema): DBCatalog::Recover for the schema's and the accounts' catalogs
}

// TODO(security): files have no accounts yet, so everybody has full access in all that follows

Error DBFileUser::SignIn(const DBAuthenticationInfo&) { return {}; }

void DBFileUser::SignInForRecovery() {}

const DBAuthenticationInfo& DBFileUser::GetAuthenticationInfo() const { return DBAuthenticationInfo::sEmptyInfo; }

unistring DBFileUser::GetAccountName() const { return {}; }

bool DBFileUser::HasGlobalAccess() const { return true; }

bool DBFileUser::HasAccess(uint32_t) const { return true; }

}  // namespace Zelto
