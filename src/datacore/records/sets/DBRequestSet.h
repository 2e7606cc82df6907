#pragma once

#include <map>

#include "datacore/records/sets/DBRowSet.h"

namespace Zelto {

class DBTransaction;

/// One find request. Criteria are texts in the locale of the file, and never empty.
struct DBRequest {
    std::map<DBFieldSpec, unistring> criteria;
    bool omit = false;

    bool operator==(const DBRequest&) const = default;
};

/// Find requests, in the order of their creation. DBRequestCursor edits them as rows.
class DBRequestSet : public DBRowSet {
public:
    /// The set of the list `listKey`, as DBResultSet::Create gives it; a new one is empty. `table` may be KUnknown.
    static std::shared_ptr<DBRequestSet> Create(const DBFileUser& file, const HBAbstractKey& table = KUnknown,
                                                const HBAbstractKey& listKey = KNull, Error* error = nullptr);
    ~DBRequestSet() override;

    Error GetStatus() const override;
    std::unique_ptr<DBCursor> MakeCursor() override;

    std::vector<DBRequest> GetRequests() const;
    // These act at once, and no transaction takes them back.
    /// Answers the key of the new row.
    HBAbstractKey AddRequest(DBRequest request);
    void ClearSet();
    /// From a set of any occurrence.
    void Copy(const std::shared_ptr<DBRequestSet>& source);

    /// Whether a criterion mentions a "$" variable.
    bool ContainsVariables() const;
    /// Replaces the variables in the criteria by their values. Those in quotes or after a backslash stay.
    Error ExpandVariables(DBTransaction& transaction);

    /// Keep the requests as the value of one node. A missing one is kDataMissing and a damaged one kFileDamaged; both
    /// leave the set empty.
    Error Write(HBPosition& position, const HBAbstractKey& key) const;
    Error Read(const HBPosition& position, const HBAbstractKey& key);

protected:
    void WriteList(HBPosition& list) const override;
    void ReadList(const HBPosition& list) override;

private:
    friend class DBRequestCursor;
    friend class DBTransaction;

    DBRequestSet(DBFileUser& file, const HBAbstractKey& table) : DBRowSet(file, table) {}

    std::optional<DBRequest> GetRequest(DBRecordId id) const;
    /// No request deletes the row.
    void SetRequest(DBRecordId id, std::optional<DBRequest> request);
    DBRecordId MakeId();
    void Notify(uint32_t change, DBRecordId id, const DBField* field = nullptr) const;

    std::map<DBRecordId, DBRequest> mRequests;
    DBRecordId mLastId = 0;
    /// Goes up whenever the set is emptied.
    uint64_t mGeneration = 0;
};

}  // namespace Zelto
