#pragma once

#include <string>
#include <vector>

#include "engine/foundation/fs/IPath.h"

namespace tffs_imp {

/// A path that keeps its components in a list. A new one has none and is not a directory.
class CBasicPath : public IPath {
public:
    size_t CountPathComponents() const override { return mComponents.size(); }
    const char* GetPathComponentAt(size_t index) const override;
    size_t GetPathComponentLengthAt(size_t index) const override;
    const char* GetLastPathComponent() const override;
    void AppendPathComponent(const char* name) override;
    /// What remains is a directory.
    void RemoveLastPathComponent() override;
    bool IsDirectory() const override { return mIsDirectory; }
    void SetIsDirectory(bool isDirectory) override { mIsDirectory = isDirectory; }

    /// The components joined by the separator, with one more after a directory.
    std::string CopyPathToUTF8Bytes(char separator) const;

private:
    std::vector<std::string> mComponents;
    bool mIsDirectory = false;
};

}  // namespace tffs_imp
