/*
 * Acts as a path that can be opened but leads nowhere: streams move no bytes and directories list
 * nothing. Its only changeable state is the directory flag, which a clone copies along with the
 * file system pointer.
 */
#pragma once

#include "engine/foundation/fs/IPath.h"
#include "engine/foundation/fs/null/CNullDirIterator.h"
#include "engine/foundation/fs/null/CNullFileStream.h"

namespace tffs_imp {

/// A path without components in the null file system, which must outlive it.
class CNullFSPath final : public IPath {
public:
    explicit CNullFSPath(IFileSystem* fileSystem) : mFileSystem(fileSystem) {}

    IPath* ClonePath() const override { return new CNullFSPath(*this); }
    size_t CountPathComponents() const override { return 0; }
    const char* GetPathComponentAt(size_t) const override { return nullptr; }
    size_t GetPathComponentLengthAt(size_t) const override { return 0; }
    const char* GetLastPathComponent() const override { return nullptr; }
    // The name is dropped, so the component count stays 0 and the last component stays null.
    void AppendPathComponent(const char*) override {}
    void RemoveLastPathComponent() override {}
    // Repeats what SetIsDirectory last stored, false at first; nothing is looked up.
    bool IsDirectory() const override { return mIsDirectory; }
    void SetIsDirectory(bool isDirectory) override { mIsDirectory = isDirectory; }
    IFileSystem* GetFS() const override { return mFileSystem; }
    // A new object on each call rather than null, so callers can go on as with a real stream.
    IFileStream* OpenStream(const char*) override { return new CNullFileStream; }
    IDirIterator* OpenDirectory() override { return new CNullDirIterator; }

private:
    IFileSystem* mFileSystem;
    bool mIsDirectory = false;
};

}  // namespace tffs_imp
