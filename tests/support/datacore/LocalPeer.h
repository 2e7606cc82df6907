#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/basekit/Sandbox.h"

namespace Zelto::Test {

/// What is wrong with a test server's certificate for 127.0.0.1, if anything.
enum class ServerCertificate { kTrusted, kUntrusted, kMisnamed, kExpired, kSelfSigned };

/// A certificate authority that is made on first use and is, from then on, the only one that the process trusts.
class TestAuthority {
public:
    /// A PEM file with the certificate and its key.
    static std::filesystem::path CertificateFile(ServerCertificate kind);
    /// The RSA key of a service account.
    static std::filesystem::path AccountKeyFile();
};

/// A server on 127.0.0.1 that lives as long as this object: a Python script that gets a new folder as its first
/// argument, prints its port, and writes what it hears to the file "log" in that folder.
class LocalPeer {
public:
    LocalPeer(const std::filesystem::path& script, const std::vector<std::string>& arguments);
    ~LocalPeer() { Stop(); }
    LocalPeer(const LocalPeer&) = delete;
    LocalPeer& operator=(const LocalPeer&) = delete;

    int Port() const { return mPort; }
    /// "127.0.0.1:port"
    std::string Address() const { return "127.0.0.1:" + std::to_string(mPort); }
    const TempFolder& Folder() const { return mFolder; }
    std::string Log() const { return ReadFile(mFolder / "log"); }
    /// From now on connections are refused.
    void Stop();

private:
    TempFolder mFolder;
    pid_t mProcess = 0;
    int mChannel = -1;
    int mPort = 0;
};

}  // namespace Zelto::Test
