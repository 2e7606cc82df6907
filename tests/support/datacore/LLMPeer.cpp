/*
 * Starts the model server script, gives the endpoint for a type of provider, and splits the
 * server's log into requests.
 */
#include "support/datacore/LLMPeer.h"

#include <sstream>

namespace Zelto::Test {
namespace {

std::vector<std::string> Arguments(const std::string& key, std::optional<ServerCertificate> certificate) {
    // A dash holds the place of an empty key, so that the certificate remains the second argument.
    std::vector<std::string> arguments = {key.empty() ? "-" : key};
    if (certificate) arguments.push_back(TestAuthority::CertificateFile(*certificate));
    return arguments;
}

}  // namespace

LLMPeer::LLMPeer(std::string key, std::optional<ServerCertificate> certificate)
    : LocalPeer("tests/support/datacore/peers/llm_peer.py", Arguments(key, certificate)),
      mScheme(certificate ? "https://" : "http://") {}

unistring LLMPeer::Endpoint(TFLLM::LLMType type) const {
    using enum TFLLM::LLMType;
    // The server tells providers apart by path; types not named here share v1/.
    switch (type) {
        case kCohere: return unistring::FromUTF8(Root() + "v2/");
        case kGoogle: return unistring::FromUTF8(Root() + "v1beta/");
        default: return unistring::FromUTF8(Root() + "v1/");
    }
}

std::vector<std::string> LLMPeer::Requests() const {
    std::vector<std::string> lines;
    std::istringstream log(Log());
    // The log is read anew at each call, so the result grows as requests come in.
    for (std::string line; std::getline(log, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace Zelto::Test
