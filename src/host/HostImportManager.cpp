#include "host/HostImportManager.h"

#include <set>

#include "basekit/text/Unicode.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/impexp/import/TFImportTranslator.h"
#include "engine/session/TFFileUser.h"
#include "strings/host.h"

namespace Zelto {
namespace {

/// `wanted`, cut to fit and, while it is taken, followed by a number from 2 up.
unistring MakeName(const unistring& wanted, const std::function<bool(const unistring&)>& isTaken) {
    constexpr size_t kMaxNameLength = 100;
    for (int number = 1;; ++number) {
        const unistring suffix = number == 1 ? unistring() : u" " + unistring::NumToString(number);
        unistring name = wanted;
        Unicode::TruncateGraphemes(name, kMaxNameLength - suffix.size(), Unicode::Truncation::kPlain);
        if (!isTaken(name.Trim() += suffix)) return name;
    }
}

}  // namespace

Error HostImportManager::ImportAsNewTable(HBSerialKey<>& table) {
    unistring wanted = GetOptions().GetNewTableName();
    if (wanted.empty()) GetReader()->GetDataSourceBaseName(wanted);
    if (wanted.empty()) wanted = Localized(StringId::kHostUnnamedTable);
    const TFFileUser& file = GetTargetFile();
    const unistring name = MakeName(wanted, [&file](const unistring& candidate) {
        HBAbstractKey key;
        return file.GetTableCatalog().GetKeyByName(candidate, key) ||
               file.GetTableAliasCatalog().GetKeyByName(candidate, key);
    });

    std::vector<TableMaker::Column> columns = DescribeColumns();
    table = KUnknown;
    if (Error error = MakeFields(name, table, columns)) return error;
    MapColumns(columns);
    return {};
}

std::vector<TableMaker::Column> HostImportManager::DescribeColumns() const {
    const TFImportTranslator& reader = *GetReader();
    const std::vector<unistring>& names = reader.GetColumnNames();
    std::vector<TableMaker::Column> columns(reader.GetColumnCount());
    std::set<unistring, CaseInsensitiveLess> taken;
    for (unsigned index = 0; index < columns.size(); ++index) {
        unistring wanted = index < names.size() ? names[index].Trimmed() : unistring();
        wanted.ReplaceAllNewLines(u' ');
        if (wanted.empty()) wanted = FormatLocalized(StringId::kHostUnnamedColumn, {unistring::NumToString(index + 1)});
        columns[index].name = MakeName(wanted, [&taken](const unistring& name) { return !taken.insert(name).second; });
        columns[index].type = reader.GetColumnDataType(index);
        columns[index].repetitions = static_cast<uint16_t>(reader.GetRepetitionCount(index));
    }
    return columns;
}

Error HostImportManager::MakeFields(const unistring& name, HBAbstractKey& occurrence,
                                    std::vector<TableMaker::Column>& columns) {
    if (Error error = TableMaker::AddFields(GetTargetFile(), name, occurrence, columns)) return error;
    return TableMaker::ShowFields(GetTargetFile(), occurrence);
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
