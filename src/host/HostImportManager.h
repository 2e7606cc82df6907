#pragma once

#include <optional>
#include <vector>

#include "datacore/catalog/DBHeldCommits.h"
#include "engine/impexp/import/TFImportManager.h"
#include "host/TableMaker.h"

namespace Zelto {

/// An import that nobody can be asked about. A new table is named after the source, unless the options name it, and
/// gets a layout with all its fields.
class HostImportManager : public TFImportManager {
public:
    using TFImportManager::TFImportManager;

    /// Names that `count` fields can have, from those of the source's columns (which may be fewer): each as
    /// `FieldNameFor` gives it, none blank or the same as another, with a number from 2 after a name that is taken.
    /// `tried`, when given, counts the names that were looked up among those taken.
    static std::vector<unistring> MakeColumnNames(const std::vector<unistring>& names, size_t count,
                                                  size_t* tried = nullptr);
    /// The name that the schema allows a new field for the column of this name, by the rule that a file made from a
    /// document names its fields by: trimmed, within the longest name, with no line break or other control character,
    /// no character that formulas read as an operator, and no digit or point first.
    static unistring FieldNameFor(const unistring& heading);
    /// Whether the rule gives the field another name than the column's.
    static bool IsRenamed(const TableMaker::Column& column);

    // What an import tells, on the command line and in a script's run alike

    /// A line for each column whose field the rule names otherwise, with both names.
    static std::vector<unistring> DescribeRenamedColumns(const std::vector<TableMaker::Column>& columns);
    /// The columns of a table made for the records that their fields name otherwise, the reader's notices, and how
    /// many more like them it did not keep.
    std::vector<unistring> DescribeNotices() const;
    /// Whether the rows of an import that ended with `error` are told: not where it failed before it stored a record.
    bool TellsRows(const Error& error) const;
    /// How many rows and values were refused, the fields whose further repetitions were left out, and the first rows
    /// refused and values kept as text, each by its row and field, with how many values were kept as text.
    std::vector<unistring> DescribeRows() const;

protected:
    Error ImportAsNewTable(HBSerialKey<>& table) override;
    void DiscardNewTable(const HBAbstractKey& table) override;
    Error KeepNewTable() override;
    bool IsNewTableLost() const override;

    /// The reader's columns, under names that fields can have: none is blank, too long or the same as another.
    std::vector<TableMaker::Column> DescribeColumns() const;
    /// TableMaker::AddFields, and a layout for them: all of them or, after a failure or a stop, none. They reach the
    /// file with the import's first batch of records, or as it ends; until then a stop takes them back at once.
    Error MakeFields(const unistring& name, HBAbstractKey& occurrence, std::vector<TableMaker::Column>& columns);
    /// Has each column that has a field imported into it, as the source spells it.
    void MapColumns(const std::vector<TableMaker::Column>& columns);

private:
    /// What MakeFields made, until the import's first batch of records keeps it.
    std::optional<DBHeldCommits> mMade;
    /// What ImportAsNewTable tells of the columns that it named otherwise.
    std::vector<unistring> mRenamedColumns;
};

}  // namespace Zelto
