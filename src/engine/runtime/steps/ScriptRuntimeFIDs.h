#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "basekit/core/Error.h"
#include "basekit/io/File.h"

namespace Zelto {

/// The files that the data-file steps of one runtime have open, each under a number. They stay open across scripts
/// until a step closes them or the object goes. Not thread-safe.
class ScriptRuntimeFIDs {
public:
    /// Stands for no file; never handed out.
    static constexpr int64_t kNoFileID = 0;
    static constexpr size_t kMaxOpenFiles = 25;
    /// What a close step is given to close every file.
    static constexpr const char16_t* kAllFIDsCalcText = u"*";

    ScriptRuntimeFIDs() = default;
    ScriptRuntimeFIDs(const ScriptRuntimeFIDs&) = delete;
    ScriptRuntimeFIDs& operator=(const ScriptRuntimeFIDs&) = delete;
    virtual ~ScriptRuntimeFIDs();

    /// Opens an existing file for reading and writing. `id` is the new number, or kNoFileID on failure, which is
    /// kOutOfMemory while kMaxOpenFiles are open. Numbers are not used again before the counter wraps.
    Error CreateFID(const UniversalPath& path, int64_t& id);
    /// Closes one file; kFileMissing when no file has that number.
    Error DisposeFID(int64_t id);
    /// Closes every file, ignoring errors.
    void DisposeAllFIDs();
    /// Null when no file has that number.
    File* GetFile(int64_t id) const;
    /// A line for each file, in the order of the numbers: the number, a tab, the path, a carriage return.
    unistring GetOpenDataFileInfo() const;

private:
    std::map<int64_t, std::unique_ptr<File>> mFiles;
    int64_t mNextID = 1;
};

}  // namespace Zelto
