#pragma once

#include <string>

#include "datacore/store/DBError.h"

namespace Zelto {

class DBFileUser;

namespace TFLLM {

/// Runs one statement of the SQL that the kit's prompts ask a model for, over the records of one of the file's table
/// occurrences, and gives its rows as a JSON array of objects. Only reading is done: SELECT [DISTINCT] with columns,
/// * , ROWID or COUNT, SUM, AVG, MIN and MAX, FROM one occurrence, WHERE with comparisons, LIKE, IN, BETWEEN, IS NULL,
/// AND, OR, NOT and parentheses, ORDER BY, and FETCH FIRST n ROWS ONLY or LIMIT. Names are quoted or bare; literals
/// are quoted texts, numbers and DATE, TIME and TIMESTAMP texts; text comparisons heed case. Records that the account
/// may not read are passed over, and at most `kMaxRows` rows are given. Anything else fails with 5 and its reason.
DBError RunModelSQL(const DBFileUser& file, const std::string& sql, std::string& rows);

inline constexpr size_t kMaxRows = 500;

}  // namespace TFLLM
}  // namespace Zelto
