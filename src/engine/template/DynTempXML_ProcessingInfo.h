#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// The state of one operation of the template director that the transfer objects it makes share: what the operation
/// is (its processing mode), counts per kind of catalog, and the first error.
struct DynTempXML_ProcessingInfo {
    /// The kinds of catalog that the counters stand for, in counter order.
    enum Kind : uint8_t {
        kCustomFunctions = 0,
        kAccounts = 1,
        kPrivilegeSets = 2,
        kExtendedPrivileges = 3,
        kFileAccess = 4,
        kCustomMenus = 5,
        kCustomMenuSets = 6,
        kScripts = 7,
        kScriptSteps = 8,
        kExternalDataSources = 9,
        kBaseDirectories = 10,
        kThemes = 11,
        kBaseTables = 12,
        kFields = 13,
        kTableOccurrences = 14,
        kRelationships = 15,
        kValueLists = 16,
        kLayouts = 17,
        kLayoutObjects = 18,
        kUncounted = 19,
        kPersistentStores = 20,
        kKindCount = 21,
    };
    using Counts = std::array<uint64_t, kKindCount>;

    Counts firstCounts{};
    Counts deletedCounts{};   ///< Members that delete actions removed.
    Counts replacedCounts{};  ///< Members that replace actions rewrote.
    uint32_t processingMode = 0;
    Error error;
    /// A line for each formula that could not be kept as written, which went in as a comment, saying where it stands
    /// and why, and the number of the error that says why.
    std::vector<unistring> commentedOut;
    std::vector<int> commentedOutCodes;
    /// A line for each member of the document that went in nowhere, since no file could keep it whole, naming it and
    /// why. The rest of the document goes in.
    std::vector<unistring> leftOut;
    /// A line for each script that went in whole with a block that it leaves open, which ends where the script ends:
    /// its name and the step that opens the block. Each is of error kScriptBlockNotClosed.
    std::vector<unistring> openBlocks;
    /// A line for each field, value list, script or layout that reads a field that the document deleted, and for each
    /// layout of an occurrence that it deleted, which the file keeps as it is: a formula then names the field as
    /// missing, and a value list of its values is empty.
    std::vector<unistring> readersOfDeleted;
};

}  // namespace Zelto
