#pragma once

#include <span>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class TFFileUser;

/// Makes the tables that imports ask for, and plain layouts that show them.
namespace TableMaker {

struct Column {
    /// The name of the field, which a field can have.
    unistring name;
    /// The name that the source gives the column, empty when it gives none.
    unistring heading;
    DBDataType type = DBDataType::kText;
    uint16_t repetitions = 1;
    /// Set by AddFields.
    HBAbstractKey field = KUnknown;
};

/// Gives `occurrence` a field for each column, all or none. When it is KUnknown, a table and an occurrence called
/// `name` are made for them first.
Error AddFields(TFFileUser& file, const unistring& name, HBAbstractKey& occurrence, std::span<Column> columns);
/// Puts all fields of an occurrence on its first layout, which is made with the occurrence's name when there is none.
Error ShowFields(TFFileUser& file, const HBAbstractKey& occurrence);
/// ShowFields for a table whose fields are those that AddFields gave `columns`, as one that had none: they are not
/// read again.
Error ShowFields(TFFileUser& file, const HBAbstractKey& occurrence, std::span<const Column> columns);
/// ShowFields for the table that every new file has.
Error ShowFirstTable(TFFileUser& file);
/// Takes away a table that AddFields made, with its occurrence and the layouts on it, as if it had never been made.
/// For a table that holds no record.
Error RemoveTable(TFFileUser& file, const HBAbstractKey& occurrence);

}  // namespace TableMaker
}  // namespace Zelto
