#pragma once

#include <memory>

namespace Zelto {

class TF_XML;

/// Starts the process-wide services of the library, and stops them when it goes. A program makes one before its first
/// session, and keeps it until the last has ended. While it lives, plug-in steps describe their parameters, and copies
/// and pastes of schema items go through a clipboard in memory. As it goes it waits for the work that the library left
/// for the disk (`DiskWork`), such as the removal of a large staging folder, which can take seconds after a creation of
/// some gigabytes; a program that would tell its user of that wait calls DiskWork::WaitUntilIdle with some patience
/// before.
class HostEnvironment {
public:
    HostEnvironment();
    ~HostEnvironment();
    HostEnvironment(const HostEnvironment&) = delete;
    HostEnvironment& operator=(const HostEnvironment&) = delete;

private:
    std::unique_ptr<TF_XML> mXML;
};

}  // namespace Zelto
