/*
 * Turns UTF-8 texts into record data and back, so that a test can state its records as plain
 * strings. Writes go through PutText under a local transaction and end in one commit, while reads
 * walk a row set with its cursor and go through GetText. A record that cannot be written throws,
 * but a field that cannot be read becomes an error text in the result.
 */
#include "support/datacore/RecordBuilder.h"

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {
namespace {

// Stops at the first value that fails, so the commit is reached only when all of them went in.
void PutAndCommit(DBTransaction& transaction, DBCursor& cursor, const FieldValues& values) {
    for (const auto& [field, text] : values) Must(PutText(transaction, cursor, field, text));
    Must(transaction.Commit(nullptr, false));
}

}  // namespace

Error PutText(DBTransaction& transaction, DBCursor& cursor, const DBFieldSpec& field, const std::string& text,
              bool validate) {
    // A cursor without a table has no file to give a locale; it refuses the write itself.
    const Locale locale = cursor.HasTable() ? cursor.GetFileUser().GetLocale() : Locale();
    DBData value = DBData::FromText(unistring(text), locale);
    return cursor.PutData(transaction, value, field, nullptr, validate);
}

std::string GetText(const DBCursor& cursor, const DBFieldSpec& field) {
    DBData value;
    const Error error = cursor.GetData(value, field);
    // The error takes the value's place, so a column keeps one entry for each row even where the
    // field cannot be read.
    return error ? "error " + std::to_string(error.GetNumber()) : value.GetAsUTF8();
}

// `values` needs at least one entry, as its first field picks the occurrence for the whole record.
HBAbstractKey AddRecord(const DBFileUser& file, const FieldValues& values) {
    DBTransaction transaction;
    DBRecordCursor cursor(file, values.front().first.GetTableKey());
    Must(cursor.Create(transaction));
    PutAndCommit(transaction, cursor, values);
    return cursor.GetRowKey();
}

void EditRecord(const DBFileUser& file, const HBAbstractKey& record, const FieldValues& values) {
    DBTransaction transaction;
    DBRecordCursor cursor(file, values.front().first.GetTableKey(), record);
    PutAndCommit(transaction, cursor, values);
}

Texts GetColumn(const std::shared_ptr<DBRowSet>& rows, const DBFieldSpec& field) {
    Texts texts;
    for (const auto cursor = rows->MakeCursor(); cursor->GetNext();) texts.push_back(GetText(*cursor, field));
    return texts;
}

Texts GetColumn(const DBFileUser& file, const DBFieldSpec& field) {
    return GetColumn(DBResultSet::Create(file, field.GetTableKey()), field);
}

DBRequest MakeRequest(const FieldValues& criteria, bool omit) {
    DBRequest request{{}, omit};
    // A field that is named twice keeps its last text.
    for (const auto& [field, text] : criteria) request.criteria[field] = unistring(text);
    return request;
}

std::shared_ptr<DBRequestSet> MakeRequests(const DBFileUser& file, const HBAbstractKey& occurrence,
                                           const std::vector<DBRequest>& requests) {
    auto set = DBRequestSet::Create(file, occurrence);
    for (const DBRequest& request : requests) set->AddRequest(request);
    return set;
}

}  // namespace Zelto::Test
