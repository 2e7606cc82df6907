#pragma once

#include "engine/web/data/FieldValue.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zelto {

/// What an entry of a record's metadata holds. Only the two named values reach an answer.
enum RecordMetaDataType : int32_t {
    kRecordMetaDataRecordId = 0,  ///< "recordId"
    kRecordMetaDataModId = 1,     ///< "modId"
};

/// Where the rows of one portal of a record came from, and how many there were.
struct HLRelatedSetSpec {
    /// Base name of the file that holds the portal's base table.
    std::string databaseName;
    std::string tableOccurrenceName;
    /// Written to an answer only when not empty.
    std::string portalObjectName;
    /// The related records.
    uint64_t foundCount = 0;
    /// The rows in the answer.
    uint64_t returnedCount = 0;
};

/// One field of a record in an answer: its name and one value per repetition shown.
using HLFieldEntry = std::pair<std::string, std::vector<FieldValue>>;
using HLFieldEntries = std::vector<HLFieldEntry>;
/// One related row: the related record's id and its fields.
using HLPortalRow = std::pair<std::string, HLFieldEntries>;
/// One portal of a record: the portal's name and its rows.
using HLPortalEntry = std::pair<std::string, std::vector<HLPortalRow>>;

/// One record of an answer. Plain data, copyable.
struct RecordData {
    /// Reserves room for the record id and the modification count.
    RecordData();

    HLFieldEntries fieldData;
    std::vector<HLPortalEntry> portalData;
    /// The key of the record in an external data source; written only when not empty.
    std::string foreignResourceKey;
    /// The record id first, then the modification count.
    std::vector<std::pair<RecordMetaDataType, std::string>> recordMetaData;
    /// One entry per portal of the record.
    std::vector<HLRelatedSetSpec> relatedSets;
};

}  // namespace Zelto
