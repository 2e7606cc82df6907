#pragma once

#include "basekit/io/Directory.h"

namespace Zelto {

/// Where the certificates of the trusted authorities are. Process-wide and thread-safe.
class TFCertificateStore {
public:
    /// The PEM bundle inside the folder.
    static constexpr const char16_t* RootCACertName = u"ca-certificates.crt";

    /// The system's folder until another is set.
    static Directory GetDirectory();
    /// An unset path restores the system's folder.
    static void SetDirectory(const Directory& directory);
    static UniversalPath GetRootCAFile() { return GetDirectory().MakeUniversalPath(RootCACertName); }
};

}  // namespace Zelto
