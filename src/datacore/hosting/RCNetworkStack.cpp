/*
 * Reaches servers through one process-wide connector and reads the state of the machine's
 * interfaces from getifaddrs. The connector is replaced and copied under a mutex but called
 * outside it. The two interface queries share one walk and keep no state.
 */
#include "datacore/hosting/RCNetworkStack.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <mutex>

namespace Zelto {
namespace {

constinit std::mutex sConnectorMutex;

RCNetworkStack::Connector& TheConnector() {
    // Built on first use, so a connector may be set even while other static objects are still
    // being initialized.
    static RCNetworkStack::Connector sConnector;
    return sConnector;
}

template <class Visit>
void ForEachLiveInterface(Visit visit) {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) return;
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(first, freeifaddrs);
    for (const ifaddrs* item = first; item; item = item->ifa_next) {
        // An interface without an address has a null ifa_addr, which the visitors would otherwise
        // dereference.
        if (item->ifa_addr && (item->ifa_flags & IFF_UP)) visit(*item);
    }
}

}  // namespace

void RCNetworkStack::SetConnector(Connector connector) {
    const std::lock_guard lock(sConnectorMutex);
    TheConnector() = std::move(connector);
}

Error RCNetworkStack::Connect(const Endpoint& endpoint, std::shared_ptr<RCConnection>& connection) {
    std::unique_lock lock(sConnectorMutex);
    const Connector connector = TheConnector();
    // The connector runs unlocked, so a slow server does not hold up other threads, and the
    // connector may itself call Connect or SetConnector without a deadlock.
    lock.unlock();

    connection.reset();
    if (!connector) return Error::kCommandUnavailable;
    const Error error = connector(endpoint, connection);
    // A connector that reports success but sets no connection is turned into kHostUnreachable.
    return error || connection ? error : Error::kHostUnreachable;
}

bool RCNetworkStack::PlatformNetworkAvailableQuickCheck() {
    bool available = false;
    ForEachLiveInterface([&](const ifaddrs&) { available = true; });
    return available;
}

unistring RCNetworkStack::GetTCPIPAddresses() {
    std::vector<unistring> addresses;
    ForEachLiveInterface([&](const ifaddrs& item) {
        if (item.ifa_addr->sa_family != AF_INET || (item.ifa_flags & IFF_LOOPBACK)) return;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(item.ifa_addr)->sin_addr, text, sizeof text);
        addresses.emplace_back(text);
    });
    return unistring::Join(addresses, u"\r");
}

}  // namespace Zelto
