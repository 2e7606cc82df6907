#pragma once

#include "engine/foundation/fs/TFFSObject.h"

namespace tffs_imp {

class IDirIterator;
class IFileStream;
class IFileSystem;

/// Names a file or a directory by a list of components. A path whose first component is empty is absolute.
class IPath : public TFFSObject {
public:
    virtual IPath* ClonePath() const = 0;

    virtual size_t CountPathComponents() const = 0;
    /// Null beyond the end.
    virtual const char* GetPathComponentAt(size_t index) const = 0;
    /// In bytes; 0 beyond the end.
    virtual size_t GetPathComponentLengthAt(size_t index) const = 0;
    /// Null when there is none.
    virtual const char* GetLastPathComponent() const = 0;
    virtual void AppendPathComponent(const char* name) = 0;
    virtual void RemoveLastPathComponent() = 0;
    virtual bool IsDirectory() const = 0;
    virtual void SetIsDirectory(bool isDirectory) = 0;

    /// Borrowed; null for a free-standing path.
    virtual IFileSystem* GetFS() const = 0;

    /// A new stream, or null. The mode is that of `fopen`.
    virtual IFileStream* OpenStream(const char* mode) = 0;
    /// A new iterator, or null.
    virtual IDirIterator* OpenDirectory() = 0;

    /// These give 0 on success, which is all they do in a file system that has nothing to remove or make.
    virtual int RemoveFile() { return 0; }
    virtual int CreateDir(uint16_t /*permissions*/) { return 0; }
    virtual int RemoveDir() { return 0; }
};

}  // namespace tffs_imp
