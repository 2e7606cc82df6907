#include "host/HostImportManager.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "basekit/text/Unicode.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/store/StoppableCommits.h"
#include "engine/impexp/import/ImportError.h"
#include "engine/impexp/import/TFImportTranslator.h"
#include "engine/session/TFFileUser.h"
#include "strings/host.h"
#include "strings/storage.h"

namespace Zelto {
namespace {

/// `wanted`, cut to fit and, while it is taken, followed by a number from 2 up. The numbers start at `number`, which is
/// left after the one taken: where the taken names only grow, a later search for the same name need not try again
/// those that were taken before.
unistring MakeName(const unistring& wanted, const std::function<bool(const unistring&)>& isTaken, int& number) {
    constexpr size_t kMaxNameLength = 100;
    for (;; ++number) {
        const unistring suffix = number == 1 ? unistring() : u" " + unistring::NumToString(number);
        unistring name = wanted;
        Unicode::TruncateGraphemes(name, kMaxNameLength - suffix.size(), Unicode::Truncation::kPlain);
        if (!isTaken(name.Trim() += suffix)) {
            ++number;
            return name;
        }
    }
}

}  // namespace

Error HostImportManager::ImportAsNewTable(HBSerialKey<>& table) {
    unistring wanted = GetOptions().GetNewTableName();
    if (wanted.empty()) GetReader()->GetDataSourceBaseName(wanted);
    if (wanted.empty()) wanted = Localized(StringId::kHostUnnamedTable);
    const TFFileUser& file = GetTargetFile();
    int number = 1;
    const unistring name = MakeName(
        wanted,
        [&file](const unistring& candidate) {
            HBAbstractKey key;
            return file.GetTableCatalog().GetKeyByName(candidate, key) ||
                   file.GetTableAliasCatalog().GetKeyByName(candidate, key);
        },
        number);

    std::vector<TableMaker::Column> columns = DescribeColumns();
    table = KUnknown;
    if (Error error = MakeFields(name, table, columns)) return error;
    MapColumns(columns);
    mRenamedColumns = DescribeRenamedColumns(columns);
    return {};
}

void HostImportManager::DiscardNewTable(const HBAbstractKey& table) {
    // Until the first batch of records is committed, the table is not in the file, nor after that commit failed.
    const bool inFile = !mMade || mMade->IsKept();
    mMade.reset();
    if (inFile) (void)TableMaker::RemoveTable(GetTargetFile(), table);
}

bool HostImportManager::IsNewTableLost() const { return mMade && !mMade->IsOpen() && !mMade->IsKept(); }

Error HostImportManager::KeepNewTable() {
    const Error error = mMade ? mMade->Keep() : Error();
    mMade.reset();
    return error;
}

std::vector<unistring> HostImportManager::MakeColumnNames(const std::vector<unistring>& names, size_t count,
                                                          size_t* tried) {
    std::vector<unistring> made(count);
    std::set<unistring, CaseInsensitiveLess> taken;
    std::map<unistring, int, CaseInsensitiveLess> nextNumbers;
    for (size_t index = 0; index < count; ++index) {
        unistring wanted = index < names.size() ? FieldNameFor(names[index]) : unistring();
        if (wanted.empty()) wanted = FormatLocalized(StringId::kHostUnnamedColumn, {unistring::NumToString(index + 1)});
        made[index] = MakeName(
            wanted,
            [&taken, tried](const unistring& name) {
                if (tried) ++*tried;
                return !taken.insert(name).second;
            },
            nextNumbers.try_emplace(wanted, 1).first->second);
    }
    return made;
}

unistring HostImportManager::FieldNameFor(const unistring& heading) {
    unistring name = heading.Trimmed();
    name.ReplaceAllNewLines(u' ');
    DBCatalogMember::CleanNameForConversion(name, true);
    return name;
}

bool HostImportManager::IsRenamed(const TableMaker::Column& column) {
    const unistring heading = column.heading.Trimmed();
    return !heading.empty() && FieldNameFor(heading) != heading;
}

std::vector<unistring> HostImportManager::DescribeRenamedColumns(const std::vector<TableMaker::Column>& columns) {
    std::vector<unistring> lines;
    for (const TableMaker::Column& column : columns) {
        if (!IsRenamed(column)) continue;
        lines.push_back(FormatLocalized(StringId::kHostColumnRenamed,
                                        {Unicode::QuotedInPart(column.heading.Trimmed()), column.name}));
    }
    return lines;
}

std::vector<unistring> HostImportManager::DescribeNotices() const {
    std::vector<unistring> lines = mRenamedColumns;
    const TFImportTranslator* reader = GetReader();
    if (!reader) return lines;
    std::ranges::copy(reader->GetNotices(), std::back_inserter(lines));
    if (const int64_t untold = reader->GetUntoldNoticeCount(); untold > 0) {
        lines.push_back(FormatCount(StringId::kHostUntoldNotices, untold));
    }
    return lines;
}

bool HostImportManager::TellsRows(const Error& error) const {
    return !error || error == ImportError::kIncomplete || GetImportedCount() > 0;
}

std::vector<unistring> HostImportManager::DescribeRows() const {
    using namespace StringId;
    static constexpr std::pair<DBDataType, ResourceId> kTypeWords[] = {
        {DBDataType::kNumber, kHostTypeNumber},
        {DBDataType::kDate, kHostTypeDate},
        {DBDataType::kTime, kHostTypeTime},
        {DBDataType::kTimeStamp, kHostTypeTimestamp},
    };
    const auto count = [](ResourceId noun, int64_t number) { return FormatCount(noun, std::max<int64_t>(number, 0)); };
    std::vector<unistring> lines;
    if (GetRefusedCount() > 0 || GetRefusedValueCount() > 0) {
        lines.push_back(FormatLocalized(kHostRefusedSummary, {count(kRecordCount, GetRefusedCount()),
                                                              count(kHostValueCount, GetRefusedValueCount())}));
    }
    for (const RepetitionsLeftOut& field : GetRepetitionsLeftOut()) {
        lines.push_back(FormatLocalized(kHostRepetitionsLeftOut, {field.field, count(kHostRepetitionCount, field.kept),
                                                                  count(kHostValueCount, field.values)}));
    }
    for (const RowRefused& row : GetRefusedRows()) {
        const unistring number = unistring::NumToString(row.row);
        lines.push_back(row.field.empty() ? FormatLocalized(kHostRowRefusedAlone, {number, row.reason})
                                          : FormatLocalized(kHostRowRefused, {number, row.field, row.reason}));
    }
    if (GetKeptAsTextCount() <= 0) return lines;
    for (const ValueKeptAsText& value : GetTextValues()) {
        const auto* word = std::ranges::find(kTypeWords, value.type, &std::pair<DBDataType, ResourceId>::first);
        const unistring type = word == std::end(kTypeWords) ? unistring() : Localized(word->second);
        lines.push_back(FormatLocalized(kHostValueKeptAsText, {unistring::NumToString(value.row), value.field,
                                                               Unicode::QuotedInPart(value.text), type}));
    }
    lines.push_back(FormatCount(kHostValuesKeptAsText, static_cast<uint64_t>(GetKeptAsTextCount())));
    return lines;
}

std::vector<TableMaker::Column> HostImportManager::DescribeColumns() const {
    const TFImportTranslator& reader = *GetReader();
    std::vector<TableMaker::Column> columns(reader.GetColumnCount());
    const std::vector<unistring>& headings = reader.GetColumnNames();
    std::vector<unistring> names = MakeColumnNames(headings, columns.size());
    for (unsigned index = 0; index < columns.size(); ++index) {
        columns[index].name = std::move(names[index]);
        if (index < headings.size()) columns[index].heading = headings[index];
        // A field takes a type that has a name, whatever a source tells of its column.
        const DBDataType type = reader.GetColumnDataType(index);
        const bool named = type == DBDataType::kNumber || IsDateOrTimeType(type) || type == DBDataType::kContainer;
        columns[index].type = named ? type : DBDataType::kText;
        columns[index].repetitions = static_cast<uint16_t>(reader.GetRepetitionCount(index));
    }
    return columns;
}

Error HostImportManager::MakeFields(const unistring& name, HBAbstractKey& occurrence,
                                    std::vector<TableMaker::Column>& columns) {
    // The table, its fields and its layout are hundreds of thousands of rows when the source has many columns, which
    // would take seconds to delete again; they are held until the first batch of records instead. Their own commits
    // are part of that, and a stop in one of them writes nothing of it.
    if (Error error = KeepNewTable()) return error;
    mMade.emplace(GetTargetFile());
    if (Error error = mMade->GetError()) {
        mMade.reset();
        return error;
    }
    const bool made = occurrence == KUnknown;
    // A table without fields, as one just made, then has those of the columns alone, which are not read again.
    const bool bare = made || !GetTargetFile().GetFieldCatalog(occurrence).HasMembers();
    Error error;
    {
        const StoppableCommits stoppable;
        error = TableMaker::AddFields(GetTargetFile(), name, occurrence, columns);
        if (!error) {
            error = bare ? TableMaker::ShowFields(GetTargetFile(), occurrence, columns)
                         : TableMaker::ShowFields(GetTargetFile(), occurrence);
        }
        if (!error && StoppableCommits::IsStopAsked()) error = Error::kUserCanceled;
    }
    if (error) {
        mMade.reset();
        if (made) occurrence = KUnknown;
        return error;
    }
    mMade->KeepWithNextBatch();
    return {};
}

void HostImportManager::MapColumns(const std::vector<TableMaker::Column>& columns) {
    TFImportOptions::FieldMap& map = GetOptions().GetFieldMap();
    map.assign(columns.size(), {});
    for (size_t index = 0; index < columns.size(); ++index) {
        if (columns[index].field == KUnknown) continue;
        map[index].field = columns[index].field;
        map[index].mapping = TFImportOptions::MappingOption::kImport;
        map[index].Set(TFImportFieldMapEntry::kKeepOriginalData, true);
    }
}

}  // namespace Zelto
