#pragma once

#include <unordered_map>

#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/RecordReader.h"
#include "datacore/records/sets/SortedRows.h"
#include "datacore/schema/DBSortSpec.h"

namespace Zelto {

/// Puts records into the order of a sort. Each record is read once, into a key whose bytes compare as the records do.
/// What cannot be read sorts as empty.
class RecordSorter {
public:
    RecordSorter(const DBFileUser& file, const HBAbstractKey& table, const DBSortSpec& spec,
                 RecordReader::Sight sight = RecordReader::Sight::kAccount);

    /// Fails only when it is cancelled.
    Error Sort(const DBRidList& records, SortedRows& sorted);
    /// Sorts rows that are in order but for `misplaced`; with few of those, it reads only a few records for each.
    Error Reposition(const DBRidList& misplaced, SortedRows& sorted);

private:
    struct Column {
        DBSortSpec::Entry entry;
        DBDataType type;
        Collator collator;
        /// For a custom order: by sort key or, without a field, by record id.
        std::unordered_map<std::string, uint32_t> ranks;
    };
    /// The bytes, and where each column but the last ends in them.
    struct Key {
        std::string bytes;
        std::vector<uint32_t> ends;
    };

    Column MakeColumn(const DBSortSpec::Entry& entry) const;
    void MakeKey(DBRecordId id, Key& key);
    void AppendColumn(const Column& column, std::string& key);
    static void AppendValue(const Column& column, const DBData& value, std::string& key);
    uint16_t GetBreak(std::string_view previous, std::string_view next, const void* ends) const;
    void Insert(DBRecordId id, SortedRows& sorted);
    bool HasSummaries() const;
    Error OrderGroups(size_t column, SortedRows& sorted);

    DBRecordCursor mCursor;
    std::vector<Column> mColumns;
    bool mBlanksLast;
    DBData mValue;
};

}  // namespace Zelto
