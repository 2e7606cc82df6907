#pragma once

#include "basekit/text/unistring.h"
#include "datacore/store/DBError.h"

#include <cstdint>
#include <iosfwd>

namespace TFXWB {

/// An error of the data service, with room for three texts that the host fills.
class WPError {
public:
    WPError() = default;
    /// Copies the code; the flag is clear and the texts empty.
    WPError(const Zelto::Error& error);
    WPError(const WPError& other) = default;
    WPError& operator=(const WPError& other);

    /// For the codes that tell a client to sign in again: 9, 18 and 210 to 213.
    bool IsAuthenticationError() const;

    Zelto::DBError error;
    uint8_t flag = 0;
    Zelto::unistring texts[3];
};

/// "error code = N", followed by ", error string = TEXT" when the code has a text. No line break.
std::ostream& operator<<(std::ostream& out, const WPError& error);

}  // namespace TFXWB
