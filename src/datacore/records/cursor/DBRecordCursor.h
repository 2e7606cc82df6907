#pragma once

#include "datacore/records/cursor/DBCursor.h"

namespace Zelto {

class DBRecordSet;
class RecordReader;

/// A cursor on records.
class DBRecordCursor : public DBCursor {
public:
    DBRecordCursor();
    explicit DBRecordCursor(std::shared_ptr<DBRecordSet> records, const HBAbstractKey& row = KBegin);
    /// On a set of its own with all records of an occurrence or a base table.
    DBRecordCursor(const DBFileUser& file, const HBAbstractKey& table, const HBAbstractKey& row = KBegin);
    DBRecordCursor(const DBRecordCursor& other);
    DBRecordCursor& operator=(const DBRecordCursor& other);
    ~DBRecordCursor() override;

    std::unique_ptr<DBCursor> Clone() const override;
    bool IsRequestCursor() const override { return false; }

    std::shared_ptr<DBRecordSet> GetRecordSet() const;
    /// Each leaves the cursor at KBegin.
    void SetRecordSet(std::shared_ptr<DBRecordSet> records);
    void SetRelatedSet(std::shared_ptr<DBRelatedSet> records);

    bool RowExists() const override;
    HBAbstractKey GetModCount() const override;
    Error GetReadAccess() const override;
    Error GetCreateAccess() const override;
    bool CanModify() const override;
    bool CanDelete() const override;

    using DBCursor::GetData;
    using DBCursor::PutData;
    Error GetData(DBData& value, const DBFieldSpec& spec, uint16_t summaryLevel = kNoSummaryLevel) const override;
    Error PutData(DBTransaction& transaction, DBData& value, const DBFieldSpec& spec,
                  InteractiveErrorHandler* handler = nullptr, bool validate = false) override;
    /// The text of a text field's value, valid until the next read, when the record stores it as ASCII that GetData
    /// would only widen. False, and GetData is needed, for any other value.
    bool GetStoredASCII(const DBFieldSpec& spec, std::string_view& text) const;
    /// A text field's value as the record stores it without styles, which GetData would only widen or expand.
    struct StoredText {
        bool isASCII = false;
        std::string_view ascii;  ///< Valid until the next read.
        unistring unicode;       ///< Kept from value to value, so that its room serves the next.
    };
    /// False, and GetData is needed, for any value that is not such a text.
    bool GetStoredText(const DBFieldSpec& spec, StoredText& text) const;
    /// In a related set the new record is given the values that relate it.
    Error Create(DBTransaction& transaction, const DBCursor* source = nullptr, bool plain = false) override;
    /// Each record goes together with the related ones that its relationships delete, or not at all. Until the commit
    /// they stay in found sets, and read as missing.
    Error Delete(DBTransaction& transaction, int64_t count = 1, InteractiveErrorHandler* handler = nullptr) override;

    // Writing many records

    /// Sets aside `count` consecutive keys. Nobody else is ever given them, so they need no locks.
    Error CreateKeys(DBTransaction& transaction, HBAbstractKey& first, int64_t count);
    /// Create under such a key; kIDExists when it is in use.
    Error CreateWithKey(DBTransaction& transaction, const HBAbstractKey& key);
    /// From now on, what follows from a value that is written (calculations, lookups, entered formulas) waits for
    /// DoDeferredDependencies or the commit, and lookups leave the fields with the keys `written` alone. `autoEnter` is
    /// SetAutoEntryEnabled.
    void DeferDependencies(DBTransaction& transaction, std::vector<HBAbstractKey> written = {}, bool autoEnter = true);
    /// For the cursor's record.
    Error DoDeferredDependencies(DBTransaction& transaction);
    /// Whether the cursor remembers which records are related to its own until something changes.
    void SetRelatedSetCaching(bool caching) { mCachesRelated = caching; }

    Error ReadCalcField(const HBSerialKey<5>& context, const DBFieldSpec& field, uint16_t summaryLevel,
                        DBData& value) const override;
    Error ForEachCalcValue(const HBSerialKey<5>& context, const DBFieldSpec& field,
                           const std::function<void(const DBData&)>& visit) const override;

private:
    friend class RecordReader;
    friend class RecordWriter;

    RecordReader& Reader() const;
    Error CreateRecord(DBTransaction& transaction, DBRecordId id, const DBCursor* source, bool plain);

    mutable std::unique_ptr<RecordReader> mReader;
    /// Set while dependencies are deferred.
    std::shared_ptr<const std::vector<HBAbstractKey>> mDeferredFields;
    bool mCachesRelated = true;
    /// The layer's own cursors read whatever the account's rights, and never see text that is still being typed.
    bool mInternal = false;
};

}  // namespace Zelto
