#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class RCConnection;

/// This machine's network, and the application's way to servers. Thread-safe.
class RCNetworkStack {
public:
    struct Endpoint {
        /// Empty for the data service that the application itself is set up with.
        std::string host;
        uint16_t port = 0;
        bool encrypt = true;
        bool verifyCertificate = true;
    };
    /// Sets the connection or says why not; a refused certificate travels as an `ErrorCertificate`.
    using Connector = std::function<Error(const Endpoint&, std::shared_ptr<RCConnection>&)>;

    /// An empty function takes the connector away.
    static void SetConnector(Connector connector);
    /// `kCommandUnavailable` without a connector.
    static Error Connect(const Endpoint& endpoint, std::shared_ptr<RCConnection>& connection);

    /// Whether any network interface is up, the loopback included. Sends nothing.
    static bool PlatformNetworkAvailableQuickCheck();
    /// The IPv4 addresses at which other machines can reach this one, separated by carriage returns.
    static unistring GetTCPIPAddresses();
};

}  // namespace Zelto
