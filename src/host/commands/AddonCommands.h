#pragma once

// Add-ons: those that a file has installed and those that can be installed, installing, uninstalling and packing.

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/file/FileHandle.h"

#include <chrono>

namespace Zelto {

class HostSession;

enum class AddonAction { kList, kInstall, kUninstall, kPack };

/// What `addon` is asked to do. The errors of each say what they are about.
struct AddonCommand {
    /// Lists the file's installed add-ons and the add-ons that it could install, a tab-separated line each, in
    /// `output`; the others change the file through a copy that takes its place only when they succeed.
    Error Run(HostSession& session, const UniversalPath& path, unistring& output) const;

    AddonAction action = AddonAction::kList;
    /// To install: a package folder, or the identifier or title of an add-on in the add-on folders. To uninstall: the
    /// installed name or the instance id. To pack: the folder in which the package is made, by default the user's
    /// add-on folder, where an installation finds it.
    unistring subject;
    /// The name of the installation, by default the add-on's title; for a package, its title, by default the file's.
    unistring name;
    /// Where an installation's layout objects are placed; none when empty.
    unistring layout;
    /// How long listing and packing, which only read the file, wait for a process that writes it.
    std::chrono::milliseconds readerWait = FileHandle::kReaderWait;
};

}  // namespace Zelto
