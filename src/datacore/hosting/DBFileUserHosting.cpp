// What a file user knows of the world outside its process.

#include "datacore/file/DBFileUser.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "datacore/hosting/RCConnection.h"

namespace Zelto {
namespace {

struct HostLink {
    std::mutex mutex;
    std::shared_ptr<RCConnection> connection;
};

}  // namespace

DBAnalyticsManager& DBFileUser::AnalyticsManager() const { return GetPart<DBAnalyticsManager>(); }

std::shared_ptr<RCConnection> DBFileUser::GetConnection() const {
    HostLink* link = FindPart<HostLink>();
    if (!link) return nullptr;
    const std::lock_guard lock(link->mutex);
    return link->connection;
}

void DBFileUser::SetConnection(std::shared_ptr<RCConnection> connection) {
    HostLink& link = GetPart<HostLink>();
    const std::lock_guard lock(link.mutex);
    link.connection.swap(connection);
}

bool DBFileUser::IsHostedOnCloud2() const {
    const std::shared_ptr<RCConnection> connection = GetConnection();
    return connection && connection->IsCloudHost();
}

Error DBFileUser::SessionNameChanged(const unistring& identifier) {
    SetSessionIdentifier(identifier);
    const std::shared_ptr<RCConnection> connection = GetConnection();
    return connection ? connection->SessionNameChanged(*this, identifier) : Error();
}

}  // namespace Zelto
