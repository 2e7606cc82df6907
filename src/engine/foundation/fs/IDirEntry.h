#pragma once

#include "engine/foundation/fs/TFFSObject.h"

namespace tffs_imp {

/// One entry of a directory listing.
class IDirEntry : public TFFSObject {
public:
    virtual int64_t GetIno() const = 0;
    /// A POSIX directory-entry type, such as `kTFFSEntryDirectory` or `kTFFSEntryFile`.
    virtual uint8_t GetType() const = 0;
    virtual const char* GetName() const = 0;
};

}  // namespace tffs_imp
