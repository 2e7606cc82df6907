#pragma once

#include <optional>
#include <vector>

#include "datacore/catalog/DBHeldCommits.h"
#include "datacore/resource/DBResource.h"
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
    /// Reads a text or dBase source in the character set that the import keeps, as a whole, or refuses it: bytes that
    /// are no UTF-8 are named by row, column and offset; UTF-16 that reads as the other byte order or as UTF-8 is
    /// told so. A step that stores no character set lets the reader find one.
    Error SetupImport(UniversalPath& path, bool noDialog, bool respecify, bool verify) override;
    /// Whether the character set was named by the user, over a dBase table's own code page. By default false.
    virtual bool NamesCharacterSet() const { return false; }
    /// The words that tell of a source in another character set; by default those of a step.
    struct SourceWords {
        ResourceId otherByteOrder;
        ResourceId notUTF16;
        ResourceId bytesNotUTF8;
    };
    virtual SourceWords GetSourceWords() const;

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
    /// Whether the import keeps to the character set of its options: one of the command line, or one that its step
    /// stores.
    bool KeepsCharacterSet() const;
    /// kInvalidEncoding naming the row and the column of the text source where the bytes that are no UTF-8 stand, such
    /// as a BLOB that the sqlite3 shell writes as it is.
    Error NameInvalidBytes(const UniversalPath& path, int64_t offset) const;

    /// What MakeFields made, until the import's first batch of records keeps it.
    std::optional<DBHeldCommits> mMade;
    /// What ImportAsNewTable tells of the columns that it named otherwise.
    std::vector<unistring> mRenamedColumns;
};

}  // namespace Zelto
