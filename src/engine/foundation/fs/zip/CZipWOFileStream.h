#pragma once

#include "engine/foundation/fs/memory/CBasicStream.h"
#include "engine/foundation/fs/zip/CZipWOBytes.h"

namespace tffs_imp {

/// The stream of an entry being written. It can be read, sought and rewritten until it and its clones let go.
class CZipWOFileStream final : public CBasicStream {
public:
    CZipWOFileStream(CZipWOFileSystem* fileSystem, CZipEntry* entry)
        : CBasicStream(Adopt(new CZipWOBytes(fileSystem, entry)).Get()) {}
};

}  // namespace tffs_imp
