#pragma once

#include <cstdint>

#include "basekit/text/unistring.h"

namespace Zelto {

/// The kinds of program that host the library.
enum class ApplicationType : int32_t {
    kBasicDesktop = 0,
    kDesktop = 1,
    kRuntime = 2,  ///< A desktop program bound to one solution.
    kServerTool = 3,
    kWebClient = 4,
    kMobile = 5,
    kServer = 7,
    kWebPublishing = 8,
    kDataAPI = 9,
};

/// What the hosting program is. Process-wide and thread-safe.
class ApplicationInfo {
public:
    static const ApplicationInfo& GetInstance();

    /// `kDesktop` until a host says otherwise.
    static ApplicationType GetApplicationType();
    static void SetApplicationType(ApplicationType type);
    /// Whether the user sits at a browser, so that the program has no screen of its own.
    static bool IsWebApplication();
    /// The number by which a sign-in service knows this kind of program.
    static int32_t GetOAuthApplicationType();

    /// "1.0.0"
    static unistring GetVersionString();
    /// "1"
    static unistring GetMajorVersionString();
};

}  // namespace Zelto
