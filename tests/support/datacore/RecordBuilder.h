#pragma once

// Short ways to write and read a test's records. Values are UTF-8 texts in the file's locale.

#include <string>
#include <vector>

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/DBResultSet.h"

namespace Zelto::Test {

using FieldValues = std::vector<std::pair<DBFieldSpec, std::string>>;
using Texts = std::vector<std::string>;

Error PutText(DBTransaction& transaction, DBCursor& cursor, const DBFieldSpec& field, const std::string& text,
              bool validate = false);
/// "error 101" and the like when it cannot be read.
std::string GetText(const DBCursor& cursor, const DBFieldSpec& field);

/// Each commits, and throws when that fails. The record is one of the first field's occurrence.
HBAbstractKey AddRecord(const DBFileUser& file, const FieldValues& values);
void EditRecord(const DBFileUser& file, const HBAbstractKey& record, const FieldValues& values);

/// The field in each row of a set, or in each record of its occurrence.
Texts GetColumn(const std::shared_ptr<DBRowSet>& rows, const DBFieldSpec& field);
Texts GetColumn(const DBFileUser& file, const DBFieldSpec& field);

/// One request with these criteria.
DBRequest MakeRequest(const FieldValues& criteria, bool omit = false);
std::shared_ptr<DBRequestSet> MakeRequests(const DBFileUser& file, const HBAbstractKey& occurrence,
                                           const std::vector<DBRequest>& requests);

}  // namespace Zelto::Test
