#pragma once

#include "engine/foundation/fs/TFFSObject.h"

namespace tffs_imp {

class IDirEntry;
class IPath;

/// Lists one directory.
class IDirIterator : public TFFSObject {
public:
    virtual int Close() = 0;
    /// The next entry (a new reference), or null at the end.
    virtual IDirEntry* Read() = 0;
    virtual void Rewind() = 0;
    virtual void Seek(long position) = 0;
    virtual long Tell() const = 0;
    /// A new path: that of the listed directory, directory flag included, with `name` appended.
    virtual IPath* CreateSubPath(const char* name) = 0;
};

}  // namespace tffs_imp
