/*
 * Runs the Python mail server as a LocalPeer, and has Python's mail parser describe a message that
 * was kept.
 */
#include "support/engine/SMTPPeer.h"

namespace Zelto::Test {
namespace {

std::vector<std::string> Arguments(SMTPPeer::Mode mode, ServerCertificate certificate) {
    // In the order of SMTPPeer::Mode, whose value is the index: kLoginRequired is 3 and gives
    // "private". A new mode needs its name at the same place.
    constexpr const char* kModes[] = {"plain", "starttls", "tls", "private", "old", "flood", "drip", "slow", "gated"};
    const bool secure = mode == SMTPPeer::Mode::kStartTLS || mode == SMTPPeer::Mode::kTLS;
    // Without TLS the certificate argument is empty, whatever `certificate` says.
    return {kModes[static_cast<size_t>(mode)], secure ? TestAuthority::CertificateFile(certificate).string() : ""};
}

}  // namespace

SMTPPeer::SMTPPeer(Mode mode, ServerCertificate certificate)
    : LocalPeer("tests/support/engine/peers/smtp_peer.py", Arguments(mode, certificate)) {}

std::string DescribeMessage(const std::filesystem::path& file) {
    // A message without a readable date stops the script before it prints. Attachments keep their
    // bytes.
    constexpr const char* kDescribe = R"(
import email, email.policy, sys
message = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=email.policy.default)
assert message["Date"].datetime
out = sys.stdout.buffer
for name, value in message.items():
    if not name.startswith(("Content-", "MIME-", "Date")):
        out.write(f"{name}: {value}\n".encode())
for part in message.walk():
    if not part.is_multipart():
        content = part.get_payload(decode=True)
        out.write(f"[{part.get_content_type()} {part.get_filename('')}]\n".encode())
        out.write(content if part.is_attachment() else content.replace(b"\r\n", b"\n"))
)";
    return RunPython(kDescribe, {file}).output;
}

}  // namespace Zelto::Test
