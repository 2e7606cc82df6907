#pragma once

#include "engine/web/data/HLPortalData.h"

#include <memory>
#include <string>
#include <vector>

namespace Zelto {

class DBRecordCursor;

/// The state of a paged read that a host keeps between requests (HLClient::GetLayoutRowsByCursor and
/// HLClient::ContinueFetchWithSavedCursorState). Owns its cursor. Not thread-safe.
class HLSavedCursorState {
public:
    HLSavedCursorState();
    HLSavedCursorState(const HLSavedCursorState& other);
    HLSavedCursorState& operator=(const HLSavedCursorState& other);
    ~HLSavedCursorState();

    /// Null until a cursor is stored.
    DBRecordCursor* GetRecordCursorPtr() const { return cursor.get(); }
    /// Takes `newCursor` and destroys the cursor held before; giving it the cursor it holds changes nothing.
    void SetRecordCursorPtr(DBRecordCursor* newCursor);

    /// Applied when the cursor is opened; empty applies nothing.
    std::string queryText;
    std::string sortText;
    /// The field names of the layout, made while the first record is read and reused for the others.
    std::vector<std::string> fieldNameCache;
    /// The portals read with each record.
    std::vector<HLPortalInfo> portals;

private:
    std::unique_ptr<DBRecordCursor> cursor;
};

}  // namespace Zelto
