/*
 * Reads, creates, changes and deletes records through a cursor's place in a set. Values and rights
 * come from a RecordReader, which is built on first use and kept in mReader until the cursor turns
 * to another file, table or proxy, or its mInternal changes. Writes go to RecordWriter and
 * RecordDeleter within the caller's transaction, whose held rows gather the notices that the
 * public writing methods deliver at the end. A cursor may have no table, so HasTable is asked
 * before the proxy or the reader is used.
 */
#include "datacore/records/cursor/DBRecordCursor.h"

#include <typeinfo>

#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/RecordReader.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/edit/HeldRows.h"
#include "datacore/records/edit/RecordDeleter.h"
#include "datacore/records/edit/RecordWriter.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/sets/DBResultSet.h"

namespace Zelto {
namespace {

using Selector = DBAccess::Selector;

/// Whether the account may do that with the cursor's record. The layer's own cursors do not ask, because a condition
/// of the rights may itself ask for the record's access.
bool Allows(const DBRecordCursor& cursor, Selector selector) {
    RecordReader& reader = RecordReader::Of(cursor);
    return reader.GetSight() == RecordReader::Sight::kInternal || reader.Allows(selector);
}

}  // namespace

DBRecordCursor::DBRecordCursor() = default;

// Set has to follow Attach, which leaves the cursor at KBegin and would undo a row chosen earlier.
DBRecordCursor::DBRecordCursor(std::shared_ptr<DBRecordSet> records, const HBAbstractKey& row) {
    Attach(std::move(records));
    Set(row);
}

DBRecordCursor::DBRecordCursor(const DBFileUser& file, const HBAbstractKey& table, const HBAbstractKey& row)
    : DBRecordCursor(DBResultSet::Create(file, table), row) {}

// mReader is not copied: a reader is built around one cursor, so the copy makes its own when it
// first reads. The list of deferred fields is shared, so the copy of a deferring cursor defers as
// well.
DBRecordCursor::DBRecordCursor(const DBRecordCursor& other)
    : DBCursor(other),
      mDeferredFields(other.mDeferredFields),
      mCachesRelated(other.mCachesRelated),
      mInternal(other.mInternal) {}

DBRecordCursor& DBRecordCursor::operator=(const DBRecordCursor& other) {
    // Compared while the members still describe the old place, because the assignment of the base
    // replaces them. A move between rows of one table keeps the reader, and so does assigning a
    // cursor to itself.
    const bool sameTable = mFile == other.mFile && mTableKey == other.mTableKey && mProxy == other.mProxy;
    if (!sameTable || mInternal != other.mInternal) mReader.reset();
    mDeferredFields = other.mDeferredFields;
    mCachesRelated = other.mCachesRelated;
    mInternal = other.mInternal;
    // Last, and through a copy: `other` may be the parent that the set being let go of owns.
    DBCursor::operator=(DBRecordCursor(other));
    return *this;
}

DBRecordCursor::~DBRecordCursor() = default;

std::unique_ptr<DBCursor> DBRecordCursor::Clone() const { return std::make_unique<DBRecordCursor>(*this); }

// Const methods build the reader too, so mReader is mutable. It is filled without a lock, so two
// threads must not read through one cursor at once.
RecordReader& DBRecordCursor::Reader() const {
    if (!mReader) mReader = std::make_unique<RecordReader>(*this);
    return *mReader;
}

// The cast checks nothing. It relies on the constructors and setters of this class attaching
// nothing but a DBRecordSet. Without a set the result is null.
std::shared_ptr<DBRecordSet> DBRecordCursor::GetRecordSet() const {
    return std::static_pointer_cast<DBRecordSet>(mRowSet);
}

void DBRecordCursor::SetRecordSet(std::shared_ptr<DBRecordSet> records) {
    // A null set counts as another table, so the reader goes as well. This has to be settled
    // before Attach changes what the cursor is on.
    const bool sameTable = records && &records->GetFileUser() == mFile && records->GetTableKey() == mTableKey &&
                           &records->GetTableProxy() == mProxy.get();
    if (!sameTable) mReader.reset();
    Attach(std::move(records));
}

void DBRecordCursor::SetRelatedSet(std::shared_ptr<DBRelatedSet> records) { SetRecordSet(std::move(records)); }

// The record and the rights to it

bool DBRecordCursor::RowExists() const { return HasTable() && mProxy->GetView().Exists(GetRecordId()); }

// KUnknown stands both for a cursor without a table and for a count that could not be read.
HBAbstractKey DBRecordCursor::GetModCount() const {
    uint64_t count = 0;
    if (!HasTable() || Reader().ReadModCount(count)) return KUnknown;
    return HBAbstractKey::FromSerial(count);
}

// Existence is settled first, so a deleted record is reported as missing and no condition of the
// rights is worked out for it.
Error DBRecordCursor::GetReadAccess() const {
    if (!RowExists()) return Error::kRecordMissing;
    return Allows(*this, Selector::kView) ? Error::kNone : Error::kRecordAccessDenied;
}

// Asks nothing about the current record, since a new one needs none. A plan with an error of its
// own is reported ahead of a read-only file, and the rights come last.
Error DBRecordCursor::GetCreateAccess() const {
    if (!HasTable()) return Error::kTableMissing;
    if (const Error& status = Reader().Plan().GetStatus()) return status;
    if (mProxy->IsReadOnly()) return Error::kFileReadOnly;
    return Allows(*this, Selector::kCreate) ? Error::kNone : Error::kRecordAccessDenied;
}

// Editing needs the right to view as well. Existence is not asked, so true does not promise that
// there is a record.
bool DBRecordCursor::CanModify() const {
    return HasTable() && !mProxy->IsReadOnly() && Allows(*this, Selector::kView) && Allows(*this, Selector::kEdit);
}

bool DBRecordCursor::CanDelete() const {
    return HasTable() && !mProxy->IsReadOnly() && Allows(*this, Selector::kView) && Allows(*this, Selector::kDelete);
}

// Reading

Error DBRecordCursor::GetData(DBData& value, const DBFieldSpec& spec, uint16_t summaryLevel) const {
    if (HasTable()) return Reader().Read(value, mTableKey, spec, summaryLevel, RecordReader::Purpose::kValue);
    value.Clear();
    return Error::kRecordMissing;
}

bool DBRecordCursor::GetStoredASCII(const DBFieldSpec& spec, std::string_view& text) const {
    return HasTable() && Reader().ReadStoredASCII(spec, text);
}

bool DBRecordCursor::GetStoredText(const DBFieldSpec& spec, StoredText& text) const {
    if (!HasTable()) return false;
    // Fills one of the two texts, and isASCII tells which. On kNone isASCII is false as well, so
    // only the returned value tells whether there is a text at all.
    const RecordReader::StoredText stored = Reader().ReadStoredText(spec, text.ascii, &text.unicode);
    text.isASCII = stored == RecordReader::StoredText::kASCII;
    return stored != RecordReader::StoredText::kNone;
}

Error DBRecordCursor::ReadCalcField(const HBSerialKey<5>& context, const DBFieldSpec& field, uint16_t summaryLevel,
                                    DBData& value) const {
    if (!HasTable()) return GetData(value, field);
    // A formula reads from the occurrence that its context gives, where GetData starts from the
    // cursor's own table. ForEachCalcValue finds its start in the same way.
    const HBAbstractKey& from = Reader().GetStart(context, field.GetTableKey());
    return Reader().Read(value, from, field, summaryLevel, RecordReader::Purpose::kFormula);
}

Error DBRecordCursor::ForEachCalcValue(const HBSerialKey<5>& context, const DBFieldSpec& field,
                                       const std::function<void(const DBData&)>& visit) const {
    if (!HasTable()) return Error::kRecordMissing;
    return Reader().ForEachValue(Reader().GetStart(context, field.GetTableKey()), field, visit);
}

// Writing. The notices go out last, because those who hear them may use this cursor and the transaction.

Error DBRecordCursor::PutData(DBTransaction& transaction, DBData& value, const DBFieldSpec& spec,
                              InteractiveErrorHandler* handler, bool validate) {
    if (!HasTable()) return Error::kRecordMissing;
    const Error error = RecordWriter::PutData(transaction, *this, value, spec, handler, validate);
    // Delivered after a failure too, so whatever was gathered before the error is not left
    // waiting.
    transaction.GetHeldRows().DeliverNotices();
    return error;
}

Error DBRecordCursor::Create(DBTransaction& transaction, const DBCursor* source, bool plain) {
    const Error error = CreateRecord(transaction, 0, source, plain);
    transaction.GetHeldRows().DeliverNotices();
    return error;
}

Error DBRecordCursor::CreateWithKey(DBTransaction& transaction, const HBAbstractKey& key) {
    const DBRecordId id = ToRecordId(key);
    // An id of 0 has to be refused here: CreateRecord is given 0 by Create to mean that no key was
    // chosen, so the caller would get a record under some other key.
    const Error error = id != 0 ? CreateRecord(transaction, id, nullptr, false) : Error::kOutOfRange;
    transaction.GetHeldRows().DeliverNotices();
    return error;
}

// Delivers no notices itself; both callers do so once it has returned.
Error DBRecordCursor::CreateRecord(DBTransaction& transaction, DBRecordId id, const DBCursor* source, bool plain) {
    if (Error error = GetCreateAccess()) return error;
    const auto* original = dynamic_cast<const DBRecordCursor*>(source);
    // A source that is a request cursor, or is on another base table, fails before anything is
    // written. No source at all is fine and leaves `original` null.
    if (source && (!original || !IsSameBaseTable(*original))) return Error::kTableMissing;
    const RecordWriter::NewRecord record{id, original, plain};
    // The class is final, so its type alone tells, with no search of the hierarchy for each new record.
    const DBRowSet* const rows = mRowSet.get();
    const auto* related =
        rows && typeid(*rows) == typeid(DBRelatedSet) ? static_cast<const DBRelatedSet*>(rows) : nullptr;
    const Error error = related ? RecordWriter::CreateRelated(transaction, related->GetParent(), *this, record)
                                : RecordWriter::Create(transaction, *this, record);
    // The writer was given this cursor and has put it on the new record, so GetRecordId names that
    // one. A cursor without a set has nothing to add it to.
    if (!error && mRowSet) static_cast<DBRecordSet&>(*mRowSet).AddCreated(GetRecordId());
    return error;
}

Error DBRecordCursor::CreateKeys(DBTransaction&, HBAbstractKey& first, int64_t count) {
    if (Error error = GetCreateAccess()) return error;
    // Held until the ids are set aside, so that two callers cannot be given overlapping runs. With
    // a count of 100 and a first serial of 501, the caller may use 501 to 600.
    const auto guard = mProxy->GetView().Lock();
    first = HBAbstractKey::FromSerial(mProxy->GetView().GetStore().ReserveIds(count));
    return first == KUnknown ? Error::kOutOfRange : Error::kNone;
}

Error DBRecordCursor::Delete(DBTransaction& transaction, int64_t count, InteractiveErrorHandler*) {
    // The records are chosen first, for a related set loses each as it is deleted.
    std::vector<DBRecordId> records;
    // The walk is made by a copy, so this cursor stays on its row.
    DBRecordCursor walker = *this;
    walker.SetBreakRange();
    // Rows whose record no longer exists are passed over and not counted: with a count of 3 and
    // the second row gone, the first, third and fourth are taken. A count of 1 never steps on.
    for (bool more = IsValidRowKey(); more && std::ssize(records) < count; more = count > 1 && walker.GetNext()) {
        if (walker.RowExists()) records.push_back(walker.GetRecordId());
    }
    // A count of 0 or less asks for nothing and succeeds; otherwise finding no record is an error.
    if (records.empty()) return count > 0 ? Error::kRecordMissing : Error::kNone;
    // So that the cursor knows its place once the row has gone.
    GetRowOffset();
    const Error error = RecordDeleter(transaction).Delete(*this, records);
    transaction.GetHeldRows().DeliverNotices();
    return error;
}

void DBRecordCursor::DeferDependencies(DBTransaction&, std::vector<HBAbstractKey> written, bool autoEnter) {
    // The pointer itself is the sign of deferral, so a list is made even when `written` is empty.
    mDeferredFields = std::make_shared<std::vector<HBAbstractKey>>(std::move(written));
    if (autoEnter != GetAutoEntry().enabled) SetAutoEntryEnabled(autoEnter);
}

Error DBRecordCursor::DoDeferredDependencies(DBTransaction& transaction) {
    // A record that this transaction has not touched has no held row, and then there is nothing to
    // settle. Deferral is not switched off here, so later writes go on waiting.
    PendingRow* row = HasTable() ? transaction.GetHeldRows().Find(*this) : nullptr;
    if (row) RecordWriter(transaction, *this, *row).Settle();
    transaction.GetHeldRows().DeliverNotices();
    return {};
}

}  // namespace Zelto
