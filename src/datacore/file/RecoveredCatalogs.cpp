#include "datacore/file/RecoveredCatalogs.h"

#include "datacore/catalog/DBCatalog.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/records/storage/RowImage.h"
#include "datacore/records/storage/TableStore.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/store/Keys.h"
#include "datacore/store/SqlDatabase.h"
#include "strings/storage.h"

#include <algorithm>
#include <optional>
#include <ranges>

namespace Zelto {
namespace {

/// The least path that does not begin with `prefix`; empty when every path from `prefix` on begins with it.
std::string PrefixEnd(std::string prefix) {
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
    if (!prefix.empty()) ++prefix.back();
    return prefix;
}

/// Goes through the paths of a key tree from one sub-key of a node to the next, reading one row of each in the index of
/// paths, so that a catalog of many rows costs a seek for each member.
class PathWalk {
public:
    explicit PathWalk(SqlDatabase& database)
        : mNext(database.Prepare("SELECT path FROM tree WHERE path >= ? ORDER BY path LIMIT 1")) {}

    /// Whether the paths of the damaged file's key tree are found through an index, so that a walk of it costs what it
    /// costs in a sound file, and reads nothing but the tree.
    static bool CanWalk(SqlDatabase& damaged) {
        if (damaged.GetTableKind("tree") != SqlDatabase::TableKind::kOrdinary) return false;
        SqlStatement plan = damaged.Prepare("EXPLAIN QUERY PLAN SELECT path FROM tree WHERE path >= ? ORDER BY path");
        bool indexed = false;
        while (plan.Step()) {
            const std::string_view step = plan.GetText(plan.GetColumnCount() - 1);
            if (step.find("TEMP B-TREE") != std::string_view::npos) return false;
            indexed = indexed || step.find("(path>?)") != std::string_view::npos;
        }
        return indexed && !plan.GetError();
    }

    /// The sub-keys that follow `node` in the paths below it, in key order, up to the first row that cannot be read.
    std::vector<HBAbstractKey> GetChildKeys(const HBAbstractKey& node) {
        std::vector<HBAbstractKey> keys;
        const std::string_view prefix = node.GetBytes();
        for (std::string from = std::string(prefix) + '\0'; !from.empty();) {
            mNext.Reset();
            if (!mNext.Bind(1, BlobProxy(from)).Step()) break;
            const std::string_view path = mNext.GetBlob(0).AsStringView();
            if (!path.starts_with(prefix)) break;
            const std::string_view rest = path.substr(prefix.size());
            const size_t length = HBAbstractKey::MeasureSubKey(rest);
            // A path that is no key is passed over.
            if (length == 0) {
                from = std::string(path) + '\0';
                continue;
            }
            keys.push_back(HBAbstractKey::FromBytes(rest.substr(0, length)));
            from = PrefixEnd(std::string(path.substr(0, prefix.size() + length)));
        }
        return keys;
    }

    /// The key that the row at `path` holds as its value, or KNull.
    HBAbstractKey GetKeyValue(SqlDatabase& database, const HBAbstractKey& path) {
        SqlStatement select = database.Prepare("SELECT value FROM tree WHERE path = ?");
        if (!select.Bind(1, BlobProxy(path.GetBytes())).Step() || select.IsNull(0)) return KNull;
        return HBAbstractKey::FromStored(select.GetBlob(0));
    }

private:
    SqlStatement mNext;
};

/// A catalog member's key, which tells it from the marks that a catalog keeps among its members.
bool IsMemberKey(const HBAbstractKey& key) { return key.IsRealSerialKey(); }

bool HasRow(SqlDatabase& database, const std::string& sql, uint64_t table) {
    SqlStatement select = database.Prepare(sql);
    return select.Bind(1, static_cast<int64_t>(table)).Step();
}

/// Whether a row of the table holds a value of a field, and not only the count of its changes, which every row holds
/// and which a table keeps when it has no fields left.
bool HoldsFieldValues(SqlDatabase& copy, const std::string& records) {
    // Longer than any count alone; SQLite gives the length of a value without reading it.
    constexpr int64_t kLongestCount = 16;
    SqlStatement longer = copy.Prepare("SELECT 1 FROM " + records + " WHERE length(cells) > ? LIMIT 1");
    if (longer.Bind(1, kLongestCount).Step()) return true;
    SqlStatement shorter = copy.Prepare("SELECT cells FROM " + records + " WHERE length(cells) <= ?");
    for (shorter.Bind(1, kLongestCount); shorter.Step();) {
        std::string_view image = shorter.GetBlob(0).AsStringView();
        for (RowImage::Cell cell; RowImage::TakeCell(image, cell);) {
            if (cell.field != RowImage::kModCountField) return true;
        }
    }
    return false;
}

/// How many records the list of ids gives the table: each block of ids is a run of gaps and lengths, and holds no more
/// than a block's ids, whatever a damaged one says.
uint64_t CountListedRecords(SqlDatabase& copy, uint64_t table) {
    uint64_t count = 0;
    SqlStatement blocks = copy.Prepare("SELECT runs FROM record_ids WHERE base = ?");
    for (blocks.Bind(1, static_cast<int64_t>(table)); blocks.Step();) {
        uint64_t inBlock = 0;
        std::string_view runs = blocks.GetBlob(0).AsStringView();
        for (uint64_t gap, length; RowImage::TakeVarInt(runs, gap) && RowImage::TakeVarInt(runs, length);) {
            inBlock += std::min<uint64_t>(length, TableStore::kIdsPerBlock - inBlock);
        }
        count += inBlock;
    }
    return count;
}

uint64_t CountRows(SqlDatabase& database, const std::string& table) {
    if (!database.HasTable(table)) return 0;
    SqlStatement count = database.Prepare("SELECT count(*) FROM " + table);
    return count.Step() ? static_cast<uint64_t>(count.GetInteger(0)) : 0;
}

/// A name for the log: the table's, or else its number.
unistring NameOfTable(DBFileUser& file, const HBAbstractKey& table) {
    const unistring name = file.GetTableCatalog().GetMemberName(table);
    return name.empty() ? unistring::NumToString(table.GetSerialKeyValue()) : name;
}

}  // namespace

void RecoveredCatalogs::Take(SqlDatabase& damaged, SqlDatabase& copy) {
    PathWalk copied(copy);
    std::optional<PathWalk> shown;
    if (PathWalk::CanWalk(damaged)) shown.emplace(damaged);
    const auto childKeys = [&](const HBAbstractKey& node) {
        std::set<HBAbstractKey> keys;
        for (const HBAbstractKey& key : copied.GetChildKeys(node)) keys.insert(key);
        if (shown) {
            for (const HBAbstractKey& key : shown->GetChildKeys(node)) keys.insert(key);
        }
        return keys;
    };

    mCatalogs.clear();
    for (const HBAbstractKey& top : childKeys(KNull)) {
        // The items of a library are no catalog of the file's own: each is kept where something refers to it, and one
        // that nothing refers to goes into a table of its own. Nor is the user's saved state, which lies under KStatus
        // and the keys of table occurrences, and which recovery drops.
        if (top == KLibraryDefs || top == KStatus || top.IsTableAliasKey()) continue;
        if (top != KFieldDefs) {
            AddCatalog(top, copy, shown ? &damaged : nullptr);
            continue;
        }
        for (const HBAbstractKey& table : childKeys(KFieldDefs)) {
            AddCatalog(KFieldDefs + table, copy, shown ? &damaged : nullptr);
        }
    }
    // Every file has accounts: it is made with an administrator and the guest, and each opening writes the guest again.
    // One that shows none has lost them, though nothing is left to name them by.
    if (std::ranges::none_of(mCatalogs, [](const Catalog& catalog) { return catalog.path == KAccountDefs; })) {
        mCatalogs.push_back({KAccountDefs});
    }

    std::set<uint64_t> tables;
    for (const HBAbstractKey& table : childKeys(KTableDefs + KItems)) {
        if (IsMemberKey(table)) tables.insert(table.GetSerialKeyValue());
    }
    SqlStatement counted = copy.Prepare("SELECT base FROM record_ids");
    while (counted.Step()) tables.insert(static_cast<uint64_t>(counted.GetInteger(0)));

    mTablesWithRecords.clear();
    for (const uint64_t table : tables) {
        const std::string records = TableStore::GetSqlName(table);
        if (HasRow(copy, "SELECT 1 FROM record_ids WHERE base = ? AND length(runs) > 0", table) ||
            (copy.HasTable(records) && HasRow(copy, "SELECT ? FROM " + records + " LIMIT 1", table))) {
            mTablesWithRecords.emplace(table, CountListedRecords(copy, table));
        }
    }
    // A table whose records hold values had fields, whatever is left of their catalog.
    for (const uint64_t table : std::views::keys(mTablesWithRecords)) {
        const HBAbstractKey fields = KFieldDefs + HBAbstractKey::FromSerial(table);
        if (std::ranges::none_of(mCatalogs, [&](const Catalog& catalog) { return catalog.path == fields; }) &&
            copy.HasTable(TableStore::GetSqlName(table)) && HoldsFieldValues(copy, TableStore::GetSqlName(table))) {
            mCatalogs.push_back({fields});
        }
    }
}

void RecoveredCatalogs::AddCatalog(const HBAbstractKey& path, SqlDatabase& copy, SqlDatabase* damaged) {
    Catalog catalog{path};
    PathWalk copied(copy);
    for (const HBAbstractKey& key : copied.GetChildKeys(path + KItems)) {
        if (IsMemberKey(key)) catalog.copied.insert(key);
    }
    const auto addUnread = [&](const HBAbstractKey& key, const unistring& name) {
        if (IsMemberKey(key) && !catalog.copied.contains(key)) catalog.unread.try_emplace(key, name);
    };
    // The list of names holds the way from each member back to its entry, whose key is the name folded.
    const HBAbstractKey listed = path + KIndex + KNameList + KItems;
    for (const HBAbstractKey& key : copied.GetChildKeys(listed)) {
        const HBAbstractKey name = copied.GetKeyValue(copy, listed + key);
        addUnread(key, name.empty() ? unistring() : unistring::FromUTF8(name.GetData()));
    }
    if (damaged) {
        for (const HBAbstractKey& key : PathWalk(*damaged).GetChildKeys(path + KItems)) addUnread(key, {});
    }
    if (!catalog.copied.empty() || !catalog.unread.empty()) mCatalogs.push_back(std::move(catalog));
}

void RecoveredCatalogs::NoteDefaults(SqlDatabase& copy) {
    PathWalk opened(copy);
    for (Catalog& catalog : mCatalogs) {
        for (const HBAbstractKey& key : opened.GetChildKeys(catalog.path + KItems)) {
            if (!catalog.copied.contains(key)) catalog.defaults.insert(key);
        }
    }
}

Error RecoveredCatalogs::Check(DBFileUser& file, RecoverInfo& info) const {
    SqlDatabase& copy = file.GetFile()->GetDatabase();
    PathWalk kept(copy);
    Error error;
    for (const Catalog& catalog : mCatalogs) {
        std::set<HBAbstractKey> members;
        for (const HBAbstractKey& key : kept.GetChildKeys(catalog.path + KItems)) members.insert(key);
        const auto isKept = [&](const HBAbstractKey& key) {
            return members.contains(key) && !catalog.defaults.contains(key);
        };
        // A member that the file showed and that only recovery could make again, a table from its fields, is kept. One
        // that the file never showed, the administrator that recovery makes where none is left, is no member kept.
        const bool keepsAny = std::ranges::any_of(catalog.copied, isKept) ||
                              std::ranges::any_of(std::views::keys(catalog.unread), isKept);

        const bool isFields = catalog.path.StartsWith(KFieldDefs) && catalog.path != KFieldDefs;
        const unistring name =
            isFields ? NameOfTable(file, catalog.path.GetLastSubKey()) : DBCatalog(file, catalog.path).GetCatalogName();
        if (!keepsAny && catalog.path == KAccountDefs) {
            info.logger.Log(StringId::kRecoveryAccountsLost, Error::kFileDamaged, name);
            error = Error::kFileDamaged;
            continue;
        }
        if (!keepsAny) {
            ++info.lostParts;
            info.logger.Log(isFields ? StringId::kRecoveryFieldsLost : StringId::kRecoveryCatalogLost,
                            Error::kFileDamaged, name);
            continue;
        }
        // A member that was copied and is gone was deleted by its catalog's recovery, which names it. One that only a
        // default stands for now is named too.
        for (const auto& [key, itemName] : catalog.unread) {
            if (isKept(key)) continue;
            ++info.lostParts;
            info.logger.Log(isFields ? StringId::kRecoveryFieldLost : StringId::kRecoveryMemberLost,
                            Error::kFileDamaged, name,
                            itemName.empty() ? unistring::NumToString(key.GetSerialKeyValue()) : itemName);
        }
    }
    for (const auto& [table, listed] : mTablesWithRecords) {
        const unistring name = NameOfTable(file, HBAbstractKey::FromSerial(table));
        // Rows that the list of ids lacked are kept too, so that this never counts more than were lost.
        const uint64_t kept = CountRows(copy, TableStore::GetSqlName(table));
        if (kept > 0 && kept >= listed) continue;
        ++info.lostParts;
        if (kept > 0) {
            info.logger.Log(StringId::kRecoveryRecordsLeftOut, Error::kFileDamaged, name,
                            FormatCount(StringId::kRecordCount, listed - kept));
        } else {
            info.logger.Log(StringId::kRecoveryRecordsLost, Error::kFileDamaged, name,
                            FormatCount(StringId::kRecordCount, listed));
        }
    }
    return error;
}

}  // namespace Zelto
