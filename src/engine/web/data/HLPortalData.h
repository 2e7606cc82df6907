#pragma once

#include "engine/web/data/FieldValue.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zelto {

class PortalLayoutObject;

/// One portal that a read returns, with the range of its rows that the request asked for.
struct HLPortalInfo {
    /// The first row, from 1; -1 (or 0) when the request gave none.
    int64_t rowOffset = -1;
    /// The number of rows; -1 (or 0) when not given.
    int64_t rowLimit = -1;
    /// The portal on the layout. Not owned.
    PortalLayoutObject* portalObject = nullptr;
};

/// One row of a portal in a create or update request.
struct HLPortalRowData {
    std::vector<std::pair<std::string, FieldValue>> fieldValues;
    /// The related record to change; empty or "0" for a new row.
    std::string recordId;
    /// The modification count that the related record must have, when `hasModId`.
    uint64_t modId = 0;
    bool hasModId = false;
};

/// The rows of one portal in a create or update request, and what writing them produced.
struct HLPortalData {
    /// The portal as the request names it, by object name or table occurrence name; lower-cased once looked up.
    std::string portalName;
    std::vector<HLPortalRowData> rows;
    /// The ids of the related records that the request created, in creation order, one per value written.
    std::vector<std::string> newRecordIds;
    /// The portal was found by its table occurrence name rather than its object name.
    uint8_t foundByTableName = 0;
    /// The portal's table occurrence, set when it was found by its object name.
    std::string tableOccurrenceName;
    /// The modification counts that go with `newRecordIds`.
    std::vector<std::string> newModIds;
};

/// One portal record that an update created.
struct HLNewPortalRecordInfo {
    /// The portal's table occurrence, or the request's portal name when the portal was found by that name.
    std::string tableOccurrenceName;
    std::string recordId;
    std::string modId;
};

}  // namespace Zelto
