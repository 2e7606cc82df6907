#pragma once

namespace Zelto {

/// Starts the process-wide services of the library, and stops them when it goes. A program makes one before its first
/// session, and keeps it until the last has ended.
class HostEnvironment {
public:
    HostEnvironment();
    ~HostEnvironment();
    HostEnvironment(const HostEnvironment&) = delete;
    HostEnvironment& operator=(const HostEnvironment&) = delete;
};

}  // namespace Zelto
