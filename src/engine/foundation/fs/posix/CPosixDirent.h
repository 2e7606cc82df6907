/*
 * Takes number, type and name out of a dirent at construction, so the entry outlives the next read
 * of the directory.
 */
#pragma once

#include <dirent.h>

#include <string>

#include "engine/foundation/fs/IDirEntry.h"

namespace tffs_imp {

/// A copy of one record of a host directory.
class CPosixDirent final : public IDirEntry {
public:
    explicit CPosixDirent(const dirent& record)
        : mNumber(static_cast<int64_t>(record.d_ino)), mType(record.d_type), mName(record.d_name) {}

    int64_t GetIno() const override { return mNumber; }
    // The host's d_type, which some file systems leave as DT_UNKNOWN.
    uint8_t GetType() const override { return mType; }
    // Points into this entry and is valid only while it lives.
    const char* GetName() const override { return mName.c_str(); }

private:
    int64_t mNumber;
    uint8_t mType;
    std::string mName;
};

}  // namespace tffs_imp
