#pragma once

#include <cstdint>
#include <map>

#include "basekit/core/Error.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBFileUser;
class DBLibrary;
class DBLibraryMember;
class Task;
struct RecoverInfo;

/// Tells the glyphs that users added, and that are worth keeping unused, from those that come with the application.
class DBLibraryMemberChecker {
public:
    virtual ~DBLibraryMemberChecker() = default;
    virtual bool IsCustomGlyph(const DBLibraryMember& member) const = 0;
};

/// Counts the references to one library's items afresh while a file is recovered.
class DBLibraryRecoverer {
public:
    DBLibraryRecoverer(const DBFileUser& file, const HBAbstractKey& table, Task& task, RecoverInfo& info);

    void AddReference(const HBAbstractKey& key, int64_t count = 1) { mCounts[key] += count; }
    /// Stores the counts. Of the items without a reference, custom glyphs stay, other glyphs go, and the rest are
    /// listed as stranded in the recovery's info.
    void ApplyReferenceCountDeltas(const DBLibraryMemberChecker* checker = nullptr);
    /// Moves each stranded item into a new record of the table that the recovery's info names.
    Error MoveStrandedObjects();

private:
    DBLibrary& mLibrary;
    Task& mTask;
    RecoverInfo& mInfo;
    std::map<HBAbstractKey, int64_t> mCounts;
};

}  // namespace Zelto
