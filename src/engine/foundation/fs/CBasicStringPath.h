#pragma once

#include "engine/foundation/fs/CBasicPath.h"
#include "engine/foundation/fs/PathText.h"

namespace tffs_imp {

/// A free-standing path: a text split into components, with no file system to open anything in.
class CBasicStringPath final : public CBasicPath {
public:
    CBasicStringPath(const char* text, char separator) { InitBasicPathFromUTF8Bytes(this, text, separator); }

    IPath* ClonePath() const override { return new CBasicStringPath(*this); }
    IFileSystem* GetFS() const override { return nullptr; }
    IFileStream* OpenStream(const char*) override { return nullptr; }
    IDirIterator* OpenDirectory() override { return nullptr; }
};

}  // namespace tffs_imp
