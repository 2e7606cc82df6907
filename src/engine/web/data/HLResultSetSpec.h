#pragma once

#include "engine/web/data/FieldValue.h"
#include "engine/web/data/HLPortalData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zelto {

class HLSession;

/// What an answer says about where its records came from.
struct HLDataSourceSpec {
    /// The window's current layout.
    std::string layoutName;
    /// The base name of the open file's path.
    std::string databaseName;
    /// The layout's table occurrence.
    std::string tableName;
    /// The records of the layout's table.
    int64_t totalRecordCount = 0;
};

/// One field reference of a request.
struct HLFieldSpec {
    /// The field name, without a table occurrence prefix ("name::") and, once parsed, without "(n)".
    std::string fieldName;
    /// The value that goes with the name, as text.
    std::string operationText;
    /// The table occurrence that stood before "::".
    std::string tableName;
    /// Carried for the host; nothing here reads them.
    int32_t hostValue1 = 0;
    int32_t hostValue2 = 9;
    /// From "(n)".
    int16_t repetition = 1;
    std::string hostText;
};

/// A field to sort by.
struct HLSortFieldSpec : HLFieldSpec {
    enum Order : int32_t { kAscend = 0, kDescend = 1, kByValueList = 2 };

    int32_t hostSortValue = 0;
    int32_t sortOrder = kAscend;
    /// The value list of kByValueList.
    std::string valueListName;
};

/// One find request: its criteria by field name, and whether it omits what it finds.
struct HLFindRequest {
    bool omit = false;
    std::vector<std::pair<std::string, FieldValue>> criteria;
};

/// One request of the data service and some of its results. Plain data, copyable; a copy shares the session.
struct HLResultSetSpec {
    enum Action : int32_t {
        kMetaData = 0,
        kRead = 1,
        kFind = 2,
        kUpdate = 3,
        kCreate = 4,
        kDelete = 5,
        kDuplicate = 6,
    };
    /// For `entryMode` and `prohibitMode`.
    enum Mode : int32_t { kUserMode = 0, kScriptMode = 1 };

    int32_t action = kRead;
    std::string databaseName;
    /// The layout, or for table metadata the table occurrence, that the request names.
    std::string layoutName;
    /// The session that runs the request: its window and open file serve every record operation.
    std::shared_ptr<HLSession> session;
    /// Named parameters, among them the portal ranges "offset.<portal>" and "limit.<portal>" (keys lower-cased), and
    /// from a host also "zapier" and "sort".
    std::map<std::string, std::string> requestParams;
    /// The JSON texts of the field data and the portal rows of a create or update.
    std::string fieldDataText;
    std::string portalDataText;
    std::vector<HLFindRequest> findRequests;
    std::vector<HLSortFieldSpec> sortFields;
    /// The JSON text of the find requests.
    std::string queryText;
    /// The record of a read, update, delete or duplicate; create and duplicate leave the new record's id here.
    std::string recordId;
    /// The first record of a range read; 0 when not given.
    uint64_t offset = 0;
    /// The records of a range read or find; 0 for the default.
    uint64_t limit = 0;
    bool hasModId = false;
    /// The modification count an update expects; create, duplicate and update leave the record's new count here.
    uint64_t modId = 0;
    /// A range read that cannot stand on its first record goes on from the next one instead of failing.
    bool nextWhenNotOnRecord = false;
    /// The JSON list of the portals whose rows the answer carries.
    std::string portalNames;
    /// The JSON text of the sort.
    std::string sortText;
    /// Parameters of the host; nothing here sets or reads them.
    std::string hostTexts[7];
    /// The layout on which the answer is read, when it differs from `layoutName`.
    std::string layoutResponse;
    std::string accountName;
    std::string password;
    std::string hostText;
    /// A token credential: when not empty the sign-in uses OAuth with the token alone.
    std::string authToken;
    /// The account name and password are OAuth credentials.
    bool isOAuth = false;
    uint8_t hostFlags[3] = {};
    HLDataSourceSpec dataSource;
    std::vector<HLNewPortalRecordInfo> newPortalRecords;
    /// The message that goes with the answer's error code, when not the standard one.
    std::string errorMessage;
    std::string version;
    /// Dates in the answer: 0, 1 or 2.
    uint32_t dateFormats = 0;
    /// Commits validate in user mode only.
    int32_t entryMode = kUserMode;
    int32_t prohibitMode = kUserMode;
};

}  // namespace Zelto
