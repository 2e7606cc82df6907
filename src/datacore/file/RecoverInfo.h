#pragma once

#include "datacore/file/FileHandle.h"
#include "datacore/store/FileFormat.h"
#include "datacore/store/Keys.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace Zelto {

class DBLibraryRecoverer;
class DBLogger;

/// What one recovery is to do, and what it found.
struct RecoverInfo {
    enum Flags : uint32_t {
        kCountLibraryReferences = 0x4,
        kLayouts = 0x20,  ///< With the themes and the library.
        kScripts = 0x80,
        kMenus = 0x800,
        kDropUserState = 0x1000,
        kEverything = kCountLibraryReferences | kLayouts | kScripts | kMenus | kDropUserState,
    };

    /// A library item that nothing refers to any more.
    struct StrandedObject {
        HBAbstractKey table;  ///< The table of its library; KUnknown for the file's own.
        HBAbstractKey key;
    };

    explicit RecoverInfo(DBLogger& log, uint32_t wanted = kEverything) : logger(log), flags(wanted) {}
    bool Has(Flags flag) const { return (flags & flag) != 0; }

    DBLogger& logger;
    uint32_t flags;
    /// How long the recovery waits for a process that writes the damaged file. It only reads that file, beside any
    /// other process that reads it.
    std::chrono::milliseconds wait = FileHandle::kReaderWait;
    /// The format version of the damaged file, whose members are judged as that format kept them; the latest where
    /// its header was lost.
    uint32_t formatVersion = FileFormat::kVersion;
    /// While it is set, members report the library items that they use to it.
    DBLibraryRecoverer* libraryRecoverer = nullptr;

    uint64_t copiedRows = 0;
    /// Runs of rows that could not be read; the log tells of each.
    uint64_t lostRanges = 0;
    uint64_t repairedCount = 0;
    /// Catalogs, members and tables whose records (all or some) the new file lacks; the log names each.
    uint64_t lostParts = 0;

    std::vector<StrandedObject> strandedObjects;
    /// The table that receives them, with its container and description fields.
    HBAbstractKey strandedTableKey;
    HBAbstractKey strandedObjectFieldKey;
    HBAbstractKey strandedTextFieldKey;
};

}  // namespace Zelto
