// What a file user knows of the world outside its process.

#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "datacore/hosting/RCConnection.h"

namespace Zelto {

DBAnalyticsManager& DBFileUser::AnalyticsManager() const { return GetPart<DBAnalyticsManager>(); }

std::shared_ptr<RCConnection> DBFileUser::GetConnection() const { return mFile ? mFile->GetConnection() : nullptr; }

// While mFile is null the connection is dropped without notice, and GetConnection goes on
// answering null.
void DBFileUser::SetConnection(std::shared_ptr<RCConnection> connection) {
    if (mFile) mFile->SetConnection(std::move(connection));
}

bool DBFileUser::IsHostedOnCloud2() const {
    // One shared pointer serves both the test and the call, so the connection stays alive between
    // them.
    const std::shared_ptr<RCConnection> connection = GetConnection();
    return connection && connection->IsCloudHost();
}

Error DBFileUser::SessionNameChanged(const unistring& identifier) {
    // Stored before the host is told, so the new identifier stays set even when the connection
    // returns an error.
    SetSessionIdentifier(identifier);
    const std::shared_ptr<RCConnection> connection = GetConnection();
    return connection ? connection->SessionNameChanged(*this, identifier) : Error();
}

}  // namespace Zelto
