/*
 * Holds the kind of the hosting program in one process-wide atomic, from which the other queries
 * about it are derived, and takes the version from TF_VERSION.
 */
#include "basekit/process/ApplicationInfo.h"

#include <atomic>

namespace Zelto {
namespace {

// Constant initialization makes it readable from other static initializers.
constinit std::atomic<ApplicationType> sApplicationType = ApplicationType::kDesktop;

}  // namespace

const ApplicationInfo& ApplicationInfo::GetInstance() {
    static constexpr ApplicationInfo sInstance;
    return sInstance;
}

ApplicationType ApplicationInfo::GetApplicationType() { return sApplicationType; }

void ApplicationInfo::SetApplicationType(ApplicationType type) { sApplicationType = type; }

bool ApplicationInfo::IsWebApplication() {
    // Read once, so that both comparisons see the same value.
    const ApplicationType type = GetApplicationType();
    return type == ApplicationType::kWebClient || type == ApplicationType::kWebPublishing;
}

int32_t ApplicationInfo::GetOAuthApplicationType() { return static_cast<int32_t>(GetApplicationType()); }

unistring ApplicationInfo::GetVersionString() { return unistring(TF_VERSION); }

unistring ApplicationInfo::GetMajorVersionString() { return GetVersionString().Split(u'.').front(); }

}  // namespace Zelto
