#pragma once

#include "support/datacore/LocalPeer.h"

namespace Zelto::Test {

/// A mail server. It refuses the recipient "nobody@...", and hangs up on a message for "hangup@...". Its log has a
/// line for each greeting, login, envelope command and message.
///
/// Two modes talk without end: `kFlood` greets with "220-" lines as fast as they go, and `kDrip` answers the first
/// command, which it logs, with a "250-" line every 50 ms. `kSlowAnswer` takes a second to answer the end of a
/// message that it has kept, and `kGated` answers it once OpenGate was called, or after 30 seconds without it.
class SMTPPeer : public LocalPeer {
public:
    enum class Mode {
        kPlain,
        kStartTLS,
        kTLS,
        kLoginRequired,
        kWithoutEHLO,
        kFlood,
        kDrip,
        kSlowAnswer,
        kGated,
    };

    static constexpr const char* kUser = "ann";
    static constexpr const char* kPassword = "pässword";

    explicit SMTPPeer(Mode mode = Mode::kPlain, ServerCertificate certificate = ServerCertificate::kTrusted);

    /// Lets the messages of `kGated` be answered.
    void OpenGate() const { WriteFile(Folder() / "open", ""); }
    /// The messages count from 1.
    std::filesystem::path MessageFile(int number = 1) const { return Folder() / (std::to_string(number) + ".eml"); }
};

/// What Python's mail parser finds in a message: a line "Name: value" for each header but the MIME ones and the date,
/// then for each part a line "[type file name]" and its decoded bytes, with line feeds as the line breaks of a body.
std::string DescribeMessage(const std::filesystem::path& file);

}  // namespace Zelto::Test
