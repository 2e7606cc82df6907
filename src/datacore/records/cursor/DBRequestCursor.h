#pragma once

#include "datacore/records/cursor/DBCursor.h"

namespace Zelto {

class DBRequestSet;
struct DBRequest;

/// A cursor on find requests. Their values are criteria: texts with the find mark, for any field of any occurrence,
/// whether or not it exists. A global field holds no criterion, and is read and written as it is through any cursor.
class DBRequestCursor : public DBCursor {
public:
    DBRequestCursor() = default;
    explicit DBRequestCursor(std::shared_ptr<DBRequestSet> requests, const HBAbstractKey& row = KBegin);

    std::unique_ptr<DBCursor> Clone() const override;
    bool IsRequestCursor() const override { return true; }

    std::shared_ptr<DBRequestSet> GetRequestSet() const;
    /// Leaves the cursor at KBegin.
    void SetRequestSet(std::shared_ptr<DBRequestSet> requests);
    /// Empty when the cursor is on none.
    DBRequest GetRequest() const;

    bool GetOmitState() const;
    /// With `notify`, the file user hears of it through OnFindRequestChange.
    Error SetOmitState(DBTransaction& transaction, bool omit, bool notify = false);

    bool RowExists() const override { return IsInSet(); }
    HBAbstractKey GetModCount() const override { return KUnknown; }
    Error GetReadAccess() const override { return {}; }
    Error GetCreateAccess() const override { return {}; }
    bool CanModify() const override { return true; }
    bool CanDelete() const override { return true; }

    using DBCursor::GetData;
    using DBCursor::PutData;
    Error GetData(DBData& value, const DBFieldSpec& spec, uint16_t summaryLevel = kNoSummaryLevel) const override;
    /// Numbers and dates in the criterion are rewritten from the value's locale to the file's. With `validate`, one
    /// that the field's type cannot be searched for is a DBFieldError with kFindValueInvalid.
    Error PutData(DBTransaction& transaction, DBData& value, const DBFieldSpec& spec,
                  InteractiveErrorHandler* handler = nullptr, bool validate = false) override;
    Error Create(DBTransaction& transaction, const DBCursor* source = nullptr, bool plain = false) override;
    /// The requests leave the set at once.
    Error Delete(DBTransaction& transaction, int64_t count = 1, InteractiveErrorHandler* handler = nullptr) override;

    Error ReadCalcField(const HBSerialKey<5>& context, const DBFieldSpec& field, uint16_t summaryLevel,
                        DBData& value) const override;
    Error ForEachCalcValue(const HBSerialKey<5>& context, const DBFieldSpec& field,
                           const std::function<void(const DBData&)>& visit) const override;
};

}  // namespace Zelto
