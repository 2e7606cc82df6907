#pragma once

#include <string>
#include <vector>

#include "engine/foundation/fs/IPath.h"

namespace tffs_imp {

/// A path that stands for an address and not for a name: its components never change, and it is never a directory.
/// The file system is not kept and must outlive the path.
class CFixedPath : public IPath {
public:
    size_t CountPathComponents() const override { return mComponents.size(); }
    const char* GetPathComponentAt(size_t index) const override {
        return index < mComponents.size() ? mComponents[index].c_str() : nullptr;
    }
    size_t GetPathComponentLengthAt(size_t index) const override {
        return index < mComponents.size() ? mComponents[index].size() : 0;
    }
    const char* GetLastPathComponent() const override { return GetPathComponentAt(mComponents.size() - 1); }
    void AppendPathComponent(const char*) override {}
    void RemoveLastPathComponent() override {}
    bool IsDirectory() const override { return false; }
    void SetIsDirectory(bool) override {}
    IFileSystem* GetFS() const override { return mFileSystem; }
    IDirIterator* OpenDirectory() override { return nullptr; }

protected:
    CFixedPath(IFileSystem* fileSystem, std::vector<std::string> components)
        : mFileSystem(fileSystem), mComponents(std::move(components)) {}

private:
    IFileSystem* mFileSystem;
    std::vector<std::string> mComponents;
};

}  // namespace tffs_imp
