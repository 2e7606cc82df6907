#pragma once

#include "engine/foundation/fs/TFFSObject.h"

namespace tffs_imp {

class IPath;

/// Makes the paths of one kind of storage.
class IFileSystem : public TFFSObject {
public:
    /// A new path, or null when this file system does not know the kind (`kTFFSPathText` and its like).
    virtual IPath* CreatePath(uint32_t kind, const void* argument) = 0;

    /// The text form of one of its paths: `BasicCopyPathToUTF8Bytes` with '/'.
    virtual size_t CopyPathToUTF8Bytes(IPath* path, size_t bufferSize, size_t* needed, void* buffer);
};

}  // namespace tffs_imp
