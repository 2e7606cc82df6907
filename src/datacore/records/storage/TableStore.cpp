/*
 * Keeps the records of one table as rows of an SQL table, each row an id and an image of cells,
 * together with the bookkeeping rows that list its ids, indexes, calculation signatures and
 * globals. Reading methods first go through Refresh, which loads the cached state again once the
 * database's count of rollbacks has moved; writing methods start with PrepareToWrite, which
 * creates what is absent. Changes flow through Write, which settles library references and indexes
 * before it stores images and the runs of ids. Rewrite and RewriteUncopied feed Write in batches,
 * and Recover rebuilds the ids from the rows, handling rows too long for memory apart.
 */
#include "datacore/records/storage/TableStore.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <limits>

#include "basekit/text/ASCIICase.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/records/storage/LongRow.h"
#include "datacore/records/storage/RecordEpoch.h"
#include "datacore/schema/DBField.h"
#include "datacore/store/SqlBlob.h"
#include "datacore/store/SqlDatabase.h"
#include "datacore/store/SqlTransaction.h"

namespace Zelto {
namespace {

// One less than the type can hold, so that the id after the last still fits, as where a batch goes
// on from its last id plus 1.
constexpr uint64_t kLastId = std::numeric_limits<DBRecordId>::max() - 1;
// A run of 120 rows goes out as two statements of 50 rows and then 20 of a single row.
constexpr size_t kRowsPerInsert = 50;
// The limit is tested after a row is added, so a batch holds at least one row and may pass the
// limit by the length of its last one.
constexpr size_t kBytesPerRewrite = 1 << 20;
/// Rows longer than this are read a piece at a time by recovery, which must not take memory of their size.
constexpr int64_t kLongestWholeRow = int64_t{16} << 20;
/// A value of a long row that cannot be checked a piece at a time is read whole up to this length, and left out past
/// it; decoding it takes a few times as much.
constexpr uint64_t kLongestValueCheckedWhole = uint64_t{64} << 20;
/// The temporary table in which recovery writes the new image of a long row before it takes the row's place, apart
/// from the file, which then grows by no more than the new image.
constexpr std::string_view kScratchTable = "recovered_image";

constexpr std::string_view kRecordsPrefix = "records_";
// INTEGER PRIMARY KEY makes `id` SQLite's own row id. Inserting without an id and opening a row's
// cells as a blob by its id both rest on that.
constexpr std::string_view kRecordsColumns = " (id INTEGER PRIMARY KEY, cells BLOB NOT NULL)";

/// The tables that keep what the tables of records need besides their rows, shared by all of them.
struct Bookkeeping {
    std::string_view name;
    // What follows the name in CREATE TABLE. GetOwnDefinition builds its answer from the same
    // text, so a change here changes both.
    std::string_view columns;
};
// `base` is the number of the table of records and leads each key, so that one table's rows can be
// deleted alone. The key of record_indexes lets a field have one index of each kind, which is why
// GetIndex replaces an index that differs only in its other properties.
constexpr Bookkeeping kBookkeeping[] = {
    {"record_tables", " (base INTEGER PRIMARY KEY, next_id INTEGER NOT NULL, globals BLOB)"},
    {"record_ids",
     " (base INTEGER NOT NULL, block INTEGER NOT NULL, runs BLOB NOT NULL, PRIMARY KEY (base, block)) "
     "WITHOUT ROWID"},
    {"record_indexes",
     " (base INTEGER NOT NULL, field INTEGER NOT NULL, kind INTEGER NOT NULL, repetitions INTEGER, "
     "type INTEGER, language INTEGER, version INTEGER, PRIMARY KEY (base, field, kind)) WITHOUT ROWID"},
    {"record_calculations",
     " (base INTEGER NOT NULL, field INTEGER NOT NULL, signature INTEGER NOT NULL, "
     "PRIMARY KEY (base, field)) WITHOUT ROWID"},
};

// Tables that exist keep their rows, so this may run again at will; Recover counts on that to add
// only what is absent.
Error CreateBookkeeping(SqlDatabase& database) {
    for (const Bookkeeping& table : kBookkeeping) {
        const std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(table.name) + std::string(table.columns);
        if (Error error = database.Execute(sql)) return error;
    }
    return {};
}

/// Whether the rows of a table of records can be read and written by their column names, in whatever order: the
/// statements name both columns, and ids are the row ids.
bool IsRecordsTable(SqlDatabase& database, std::string_view name) {
    const std::vector<SqlDatabase::Column> columns = database.GetColumns(name);
    const auto find = [&](std::string_view wanted) {
        return std::ranges::find_if(columns, [&](const auto& column) { return column.name == wanted; });
    };
    const auto id = find("id");
    const auto isKey = [](const SqlDatabase::Column& column) { return column.keyPosition > 0; };
    // SQLite makes a column the row id only when it is the sole key column and its declared type
    // is exactly INTEGER, in any case of letters; a key declared INT would be a separate column.
    // The test against end() must stay first, since the others look into the column.
    const bool isRowID = id != columns.end() && id->keyPosition == 1 && std::ranges::count_if(columns, isKey) == 1 &&
                         ASCIICase::Equal(id->type, "INTEGER");
    return isRowID && find("cells") != columns.end();
}

bool HasBinaryCells(std::string_view image) {
    // Such a cell starts with one of two bytes, which most images lack altogether; looking for them is quicker than
    // stepping through the cells.
    const auto lacks = [image](char byte) { return !std::memchr(image.data(), byte, image.size()); };
    if (lacks(RowImage::kInlineBinary) && lacks(RowImage::kLibraryItem)) return false;
    // One of the two bytes may also stand in the middle of a value, so finding it proves nothing
    // until a cell is seen to start with it.
    for (RowImage::Cell cell; RowImage::TakeCell(image, cell);) {
        if (cell.bytes[0] == RowImage::kInlineBinary || cell.bytes[0] == RowImage::kLibraryItem) return true;
    }
    return false;
}

using ReferenceCounts = std::map<HBAbstractKey, int64_t>;

// `each` is -1 for an image that goes and 1 for one that comes. A reference that a change keeps
// adds up to 0, and two cells with the same key count twice.
void CountReferences(std::string_view image, int64_t each, ReferenceCounts& counts) {
    for (RowImage::Cell cell; RowImage::TakeCell(image, cell);) {
        if (cell.bytes[0] == RowImage::kLibraryItem) counts[RowImage::GetLibraryKey(cell.bytes)] += each;
    }
}

void AdjustReferences(DBLibrary& library, const ReferenceCounts& counts) {
    for (const auto& [key, difference] : counts) {
        // A difference of 0 is left out, so that rewriting a record without touching its binary
        // data does not disturb the library.
        if (difference != 0) library.AdjustReferenceCount(key, difference);
    }
}

/// Makes `stored` the image with a reference, counted already, in place of each piece of binary data.
Error MoveToLibrary(std::string_view image, DBLibrary& library, std::string& stored) {
    // Cells are added to the end of `stored`, which has to be empty at the start. Cells without
    // inline binary data are copied as they are.
    for (RowImage::Cell cell; RowImage::TakeCell(image, cell);) {
        std::string reference(1, RowImage::kLibraryItem);
        if (cell.bytes[0] == RowImage::kInlineBinary) {
            DBData value;
            HBAbstractKey key;
            // The value proper starts after the marker byte.
            if (Error error = value.ReadFrom(cell.bytes.substr(1), library.GetLocale())) return error;
            if (Error error = library.AddReference(value.GetBinaryData(), key)) return error;
            // `cell.bytes` now views `reference`, which lives until the end of this pass of the
            // loop; the cell must therefore be appended before then.
            cell.bytes = reference += key.GetBytes();
        }
        RowImage::Append(stored, cell);
    }
    return {};
}

/// Whether a cell holds what a record can: its count of changes, a reference to a library item or a value.
bool IsReadable(const RowImage::Cell& cell, const Locale& locale) {
    std::string_view bytes = cell.bytes;
    if (cell.field == RowImage::kModCountField) {
        uint64_t count;
        // A number that can be taken from the front is enough; bytes after it are not looked at.
        return RowImage::TakeVarInt(bytes, count);
    }
    // A reference is judged by its marker alone: whether the library has the item is not asked
    // here.
    if (bytes.starts_with(RowImage::kLibraryItem)) return true;
    if (bytes.starts_with(RowImage::kInlineBinary)) bytes.remove_prefix(1);
    // The commonest value is told readable in place, since a long text would cost twice its size to decode.
    if (std::string_view text; DBData::IsASCIIText(bytes, text)) return true;
    DBData value;
    return !value.ReadFrom(bytes, locale);
}

// Recovery leaves out unchecked cells as it does damaged ones, but also lists them in
// Repairs::passedOver, as nothing proved them unreadable.
enum class CellState { kReadable, kDamaged, kUnchecked };

/// IsReadable, for a cell of a long row. A cell longer than a piece is read a piece at a time; unless its bytes can be
/// told readable so, it is read whole when that takes no more than kLongestValueCheckedWhole, and is otherwise
/// unchecked.
Error CheckCell(LongRow& row, const LongRow::Cell& cell, const Locale& locale, CellState& state) {
    std::string_view bytes;
    if (Error error = row.Read(cell, bytes)) return error;
    // The first piece tells of a count of changes and of a reference, which read no further.
    const bool isWhole = cell.size <= bytes.size() || cell.head.field == RowImage::kModCountField ||
                         bytes.starts_with(RowImage::kLibraryItem);
    if (isWhole) {
        state = IsReadable({cell.head.field, cell.head.repetition, bytes}, locale) ? CellState::kReadable
                                                                                   : CellState::kDamaged;
        return {};
    }
    // The check is to see the value without its marker, just as IsReadable strips it before
    // decoding.
    const uint64_t skip = bytes.starts_with(RowImage::kInlineBinary) ? 1 : 0;
    DBData::FormCheck check;
    const auto add = [&check](std::string_view piece, bool last) { return check.Add(piece, last); };
    if (Error error = row.ForEachPiece(cell.start + skip, cell.size - skip, add)) return error;
    if (check.GetVerdict() != DBData::FormCheck::Verdict::kUnknown) {
        state =
            check.GetVerdict() == DBData::FormCheck::Verdict::kReadable ? CellState::kReadable : CellState::kDamaged;
        return {};
    }
    // Set before the length is tested, so that the return on the next line leaves it standing. A
    // value of 80 MiB with no verdict stays unchecked, while one of 40 MiB goes on to be read
    // whole.
    state = CellState::kUnchecked;
    if (cell.size > kLongestValueCheckedWhole) return {};
    std::string whole;
    whole.reserve(static_cast<size_t>(cell.size));
    const auto append = [&whole](std::string_view piece, bool) {
        whole += piece;
        return true;
    };
    // This pass starts at the marker, if there is one, since IsReadable strips it itself.
    if (Error error = row.ForEachPiece(cell.start, cell.size, append)) return error;
    state =
        IsReadable({cell.head.field, cell.head.repetition, whole}, locale) ? CellState::kReadable : CellState::kDamaged;
    return {};
}

/// How the cells of a long row are written anew: those that are readable and checked, with the count of changes made
/// at least 1, as for any row.
struct LongRowPlan {
    // The exact length of the new image. It must be known before anything is written, because a
    // blob opened in SQLite for writing in pieces cannot grow.
    uint64_t size = 0;
    // While this is false the stored row is left untouched and the second pass does not run.
    bool changes = false;
    /// Where the record's count of changes starts when it is 0, and is replaced by 1.
    std::optional<uint64_t> zeroCountAt;
    /// Without a count of changes, one of 1 is added at the end.
    bool hasCount = false;
};

/// The cell of a count of changes of 1.
std::string CountCellOfOne() {
    // Setting the count in an empty image gives an image with this cell alone, which can be
    // written as it stands into a longer one.
    std::string cell;
    RowImage::SetModCount(cell, 1);
    return cell;
}

}  // namespace

// The statements are built from `mName`, and the ones for many rows from the ones for one row, so
// the class has to declare these members in that order.
TableStore::TableStore(SqlDatabase& database, uint64_t table, const Locale& locale)
    : mDatabase(database),
      mTable(table),
      mLocale(locale),
      mName(GetSqlName(table)),
      mSelect("SELECT id, cells FROM " + mName + " WHERE id >= ? ORDER BY id"),
      mInsertOne("INSERT OR REPLACE INTO " + mName + " (id, cells) VALUES (?, ?)"),
      mInsertMany(mInsertOne),
      mAppendOne("INSERT INTO " + mName + " (cells) VALUES (?)"),
      mAppendMany(mAppendOne) {
    // The text copied from the single-row statement has one group of values already, hence the
    // start at 1: 49 more make 50 rows.
    for (size_t row = 1; row < kRowsPerInsert; ++row) {
        mInsertMany += ", (?, ?)";
        mAppendMany += ", (?)";
    }
}

// State

void TableStore::Refresh() {
    // The cached state holds for one value of the rollback count. Drop and Recover reset
    // `mLoadedAt` to force a load even though nothing was rolled back.
    if (mLoadedAt == mDatabase.GetRollbackCount()) return;
    const bool again = mLoadedAt.has_value();
    // Noted before loading, so a load that fails is not tried again at each call; its error stays
    // in `mStatus` until the next rollback or reset.
    mLoadedAt = mDatabase.GetRollbackCount();
    mIds.ClearAll();
    mIndexes.clear();
    mOutdatedIndexes.clear();
    mSignatures.clear();
    mStatus = Load();
    // A load may fail after some ids were taken in, and a partial list would pass for the full
    // one.
    if (mStatus) mIds.ClearAll();
    // The first load changes nothing that anybody has seen. After a rollback, though, whatever was
    // derived from the earlier state may be out of date, the set of records included.
    if (again) NoteChange(true);
}

std::string TableStore::GetSqlName(uint64_t table) { return std::string(kRecordsPrefix) + std::to_string(table); }

// Gives the definition that this code would write for a table of the given name, and leaves names
// that are neither bookkeeping nor records to FieldIndex.
std::string TableStore::GetOwnDefinition(std::string_view table) {
    for (const Bookkeeping& bookkeeping : kBookkeeping) {
        if (table == bookkeeping.name) return "CREATE TABLE " + std::string(table) + std::string(bookkeeping.columns);
    }
    // Without the limit, substr would throw for a name shorter than the prefix. Whether the prefix
    // is really there is tested below, before the number counts for anything.
    const std::string_view number = table.substr(std::min(table.size(), kRecordsPrefix.size()));
    uint64_t base = 0;
    const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), base);
    // The whole rest must be a number in the form that GetSqlName writes: records_7 passes, while
    // records_007 parses to 7 but fails the comparison with the text "7".
    if (table.starts_with(kRecordsPrefix) && failure == std::errc() && end == number.data() + number.size() &&
        std::to_string(base) == number)
        return "CREATE TABLE " + std::string(table) + std::string(kRecordsColumns);
    return FieldIndex::GetOwnDefinition(table);
}

// A missing table is no error: the store is then empty, and the first write creates it. Kinds and
// columns are checked before any row is read.
Error TableStore::Load() {
    const auto damaged = [this] {
        mDatabase.NoteDamage();
        return Error::kFileDamaged;
    };
    // A view or a virtual table in the place of one of ours is never read: that would run the file's own module.
    for (const Bookkeeping& table : kBookkeeping) {
        if (mDatabase.GetTableKind(table.name) == SqlDatabase::TableKind::kOther) return damaged();
    }
    const SqlDatabase::TableKind kind = mDatabase.GetTableKind(mName);
    mExists = kind != SqlDatabase::TableKind::kMissing;
    if (!mExists) return {};
    if (kind != SqlDatabase::TableKind::kOrdinary || !IsRecordsTable(mDatabase, mName)) return damaged();
    SqlStatement next = mDatabase.Prepare("SELECT next_id FROM record_tables WHERE base = ?");
    // The larger number wins, so that ids handed out earlier are not handed out again when a
    // rollback has put a smaller one back into the file.
    if (next.Bind(1, mTable).Step()) mNextId = std::max<uint64_t>(mNextId, next.GetInteger(0));
    if (next.GetError()) return next.GetError();
    SqlStatement signatures = mDatabase.Prepare("SELECT field, signature FROM record_calculations WHERE base = ?");
    for (signatures.Bind(1, mTable); signatures.Step();)
        mSignatures[signatures.GetInteger(0)] = signatures.GetInteger(1);
    if (signatures.GetError()) return signatures.GetError();
    if (Error error = LoadIds()) return error;
    // The stored next id may lie behind the ids in use; this lifts it past the highest.
    NoteIdTaken(mIds.GetLast());
    return LoadIndexes();
}

// Each block's runs are pairs of a gap and a length, counted from the end of the run before, or
// from the block's first id. StoreIdBlock writes them.
Error TableStore::LoadIds() {
    SqlStatement blocks = mDatabase.Prepare("SELECT block, runs FROM record_ids WHERE base = ?");
    for (blocks.Bind(1, mTable); blocks.Step();) {
        const auto block = static_cast<uint64_t>(blocks.GetInteger(0));
        // Keeps the multiplication below in range. A negative number in the file turns into a huge
        // one by the cast and is caught here too.
        if (block > kLastId / kIdsPerBlock) return Error::kFileDamaged;
        uint64_t id = block * kIdsPerBlock;
        const uint64_t end = id + kIdsPerBlock;
        for (std::string_view runs = blocks.GetBlob(1).AsStringView(); !runs.empty();) {
            uint64_t gap, length;
            const bool read = RowImage::TakeVarInt(runs, gap) && RowImage::TakeVarInt(runs, length);
            // The gap is tested first, because `end - id - gap` would wrap round if the gap went
            // past the block. A length of 0 is refused, since the last id of the run would come
            // before its first.
            if (!read || gap > end - id || length == 0 || length > end - id - gap) return Error::kFileDamaged;
            mIds.SetRange(id + gap, id + gap + length - 1);
            id += gap + length;
        }
    }
    return blocks.GetError();
}

// Only the descriptions are read here.
Error TableStore::LoadIndexes() {
    SqlStatement select = mDatabase.Prepare(
        "SELECT field, kind, repetitions, type, language, version FROM record_indexes WHERE base = ?");
    for (select.Bind(1, mTable); select.Step();) {
        const IndexSpec spec{
            static_cast<FieldId>(select.GetInteger(0)), static_cast<IndexKind>(select.GetInteger(1)),
            static_cast<uint16_t>(select.GetInteger(2)),
            DBMetaTree(static_cast<DBDataType>(select.GetInteger(3)), static_cast<LocaleType>(select.GetInteger(4)))};
        // An index built under another version of the tree may have its entries in another order.
        // It is set aside, not searched, and PrepareToWrite drops it when writing is due anyway.
        const bool current = static_cast<uint64_t>(select.GetInteger(5)) == spec.tree.GetVersion();
        const FieldIndex& index = (current ? mIndexes : mOutdatedIndexes).emplace_back(mDatabase, mTable, spec);
        if (index.IsDisplaced()) {
            mDatabase.NoteDamage();
            return Error::kFileDamaged;
        }
    }
    return select.GetError();
}

// The step that comes first in each writing method. It costs little when repeated, for the
// outdated indexes are gone after the first time and `mExists` skips the creation.
Error TableStore::PrepareToWrite() {
    if (GetStatus()) return mStatus;
    for (const FieldIndex& index : std::exchange(mOutdatedIndexes, {})) {
        if (Error error = DropIndex(index)) return error;
    }
    if (mExists) return {};
    if (Error error = CreateBookkeeping(mDatabase)) return error;
    if (Error error = mDatabase.Execute("CREATE TABLE IF NOT EXISTS " + mName + std::string(kRecordsColumns)))
        return error;
    mExists = true;
    // OR IGNORE keeps a row that is there already, with its next id and globals, which Recover
    // relies on. Ids begin at 1, as 0 stands for no record.
    return mDatabase.Prepare("INSERT OR IGNORE INTO record_tables (base, next_id, globals) VALUES (?, 1, NULL)")
        .Bind(1, mTable)
        .Run();
}

// The name becomes part of the statement's text, so callers pass names of bookkeeping tables that
// have a `base` column.
Error TableStore::DeleteBookkeeping(std::string_view sqlTable) {
    return mDatabase.Prepare("DELETE FROM " + std::string(sqlTable) + " WHERE base = ?").Bind(1, mTable).Run();
}

// `membership` says that the set of records changed, not just their contents. Both kinds raise
// `mVersion`, so a user that depends on contents need watch only that one.
void TableStore::NoteChange(bool membership) {
    ++mVersion;
    if (membership) ++mMembershipVersion;
    NoteDataChange();
}

const Error& TableStore::GetStatus() {
    Refresh();
    return mStatus;
}

// Empty after a failed load, so a caller that must tell damage from an empty table asks GetStatus
// as well.
const DBRidList& TableStore::GetIds() {
    Refresh();
    return mIds;
}

// Gives the first of `count` ids in a row, or 0 when it cannot: with 5 as the next id, asking for
// 3 returns 5 and leaves 8. Only memory changes here; the number reaches the file with StoreIds.
DBRecordId TableStore::ReserveIds(int64_t count) {
    // The number of ids left is `kLastId - mNextId + 1`, which would wrap round past the last id;
    // that case is therefore ruled out first.
    if (GetStatus() || count < 1 || mNextId > kLastId || static_cast<uint64_t>(count) > kLastId - mNextId + 1) return 0;
    return std::exchange(mNextId, mNextId + count);
}

// The id is widened before 1 is added, so that the sum cannot overflow the type of an id.
void TableStore::NoteIdTaken(DBRecordId id) { mNextId = std::max(mNextId, uint64_t{id} + 1); }

// Rows

Error TableStore::Scan(DBRecordId first, const std::function<bool(DBRecordId, std::string_view)>& visit) {
    // A table not created yet has no rows to visit, which counts as success.
    if (GetStatus() || !mExists) return mStatus;
    SqlStatement rows = mDatabase.Prepare(mSelect);
    rows.Bind(1, first);
    while (rows.Step()) {
        const auto id = static_cast<uint64_t>(rows.GetInteger(0));
        // An id past the last would be cut short when passed on as a DBRecordId, so it ends the
        // scan. The bytes belong to the statement's current row, and a visitor that needs them
        // later has to copy them.
        if (id > kLastId || !visit(id, rows.GetBlob(1).AsStringView())) break;
    }
    return rows.GetError();
}

// Like Scan, but a row longer than kLongestWholeRow is announced by its id alone. The statement
// yields NULL in place of its cells, so they are not loaded. A value that is not a blob goes to
// `visit` whatever its length.
Error TableStore::ScanBounded(DBRecordId first, const std::function<bool(DBRecordId, std::string_view)>& visit,
                              const std::function<bool(DBRecordId)>& visitLong) {
    if (GetStatus() || !mExists) return mStatus;
    // SQLite tells the type and the length of a value without reading it.
    SqlStatement rows = mDatabase.Prepare(
        "SELECT id, typeof(cells) = 'blob' AND length(cells) > ?2, iif(typeof(cells) "
        "= 'blob' AND length(cells) > ?2, NULL, cells) FROM " +
        mName + " WHERE id >= ?1 ORDER BY id");
    rows.Bind(1, first).Bind(2, kLongestWholeRow);
    while (rows.Step()) {
        const auto id = static_cast<uint64_t>(rows.GetInteger(0));
        if (id > kLastId) break;
        if (rows.GetInteger(1) != 0) {
            if (!visitLong(id)) break;
        } else if (!visit(id, rows.GetBlob(2).AsStringView())) {
            break;
        }
    }
    return rows.GetError();
}

// Visits a key once for each cell that refers to it, so the same key can come several times.
Error TableStore::ForEachLibraryKey(const std::function<void(const HBAbstractKey&)>& visit) {
    // Long rows are only noted during the scan, and are opened as blobs one by one after its
    // statement has finished.
    std::vector<DBRecordId> longRows;
    const Error error = ScanBounded(
        1,
        [&](DBRecordId, std::string_view image) {
            for (RowImage::Cell cell; RowImage::TakeCell(image, cell);) {
                if (const HBAbstractKey key = RowImage::GetLibraryKey(cell.bytes); !key.empty()) visit(key);
            }
            return true;
        },
        [&](DBRecordId id) {
            longRows.push_back(id);
            return true;
        });
    if (error) return error;
    for (const DBRecordId id : longRows) {
        SqlBlob stored(mDatabase, mName, "cells", id, SqlBlob::Access::kRead);
        if (stored.GetError()) return stored.GetError();
        LongRow row(stored);
        Error failure;
        // TakeCell returns false both at the end and on a failed read; `failure`, looked at after
        // the loop, tells the two apart.
        for (LongRow::Cell cell; row.TakeCell(cell, failure);) {
            // A reference is short: a cell longer than a piece is none.
            std::string_view bytes;
            if (cell.size > LongRow::kPiece) continue;
            if (Error readFailure = row.Read(cell, bytes)) return readFailure;
            if (const HBAbstractKey key = RowImage::GetLibraryKey(bytes); !key.empty()) visit(key);
        }
        if (failure) return failure;
    }
    return {};
}

// For an id that is neither stored nor listed this succeeds with an empty image.
Error TableStore::Read(DBRecordId id, std::string& image) {
    image.clear();
    bool found = false;
    // The scan starts at `id` and stops after one row. If that row has a higher id, the record
    // asked for has no row.
    const Error error = Scan(id, [&](DBRecordId next, std::string_view bytes) {
        found = next == id;
        if (found) image = bytes;
        return false;
    });
    // A record in the list of ids has its row; without one, the disk has lost it.
    return !error && !found && mIds.IsSet(id) ? Error::kFileDamaged : error;
}

// Hands over the stored bytes without a copy, and nothing for a record that does not exist yet.
// `use` runs while the scan's statement is still on the row, so the view must not outlive the
// call.
Error TableStore::WithStored(DBRecordId id, const std::function<Error(std::string_view)>& use) {
    bool found = false;
    Error used;
    const Error error = Scan(id, [&](DBRecordId next, std::string_view bytes) {
        found = next == id;
        if (found) used = use(bytes);
        return false;
    });
    if (error || found) return error ? error : used;
    // A record in the list of ids has its row; without one, the disk has lost it.
    return mIds.IsSet(id) ? Error::kFileDamaged : use({});
}

// Gives the count without loading a long row. A row without a count, or with an unreadable one,
// gives 0 and no error, whereas a missing row is an error here, unlike in Read.
Error TableStore::ReadModCount(DBRecordId id, uint64_t& count) {
    count = 0;
    bool found = false;
    bool isLong = false;
    Error error = ScanBounded(
        id,
        [&](DBRecordId next, std::string_view image) {
            if ((found = next == id)) count = RowImage::GetModCount(image);
            return false;
        },
        [&](DBRecordId next) {
            // Only the row asked for makes `isLong` true; a long row with a higher id leaves both
            // flags false.
            found = isLong = next == id;
            return false;
        });
    if (error) return error;
    // A record in the list of ids has its row; without one, the disk has lost it.
    if (!found) return mIds.IsSet(id) ? Error::kFileDamaged : Error::kRecordMissing;
    if (!isLong) return {};
    SqlBlob stored(mDatabase, mName, "cells", id, SqlBlob::Access::kRead);
    if (stored.GetError()) return stored.GetError();
    LongRow row(stored);
    for (LongRow::Cell cell; row.TakeCell(cell, error);) {
        // Only the first repetition is the record's count; the search ends at the first such cell.
        if (cell.head.field != RowImage::kModCountField || cell.head.repetition != 1) continue;
        std::string_view bytes;
        if (Error failure = row.Read(cell, bytes)) return failure;
        if (!RowImage::TakeVarInt(bytes, count)) count = 0;
        return {};
    }
    return error;
}

// Deletions run at once, while images to store are gathered and inserted together at the end.
// `before` therefore shows a stored row as it was ahead of the whole call.
Error TableStore::Write(std::span<const Change> changes, DBLibrary& library) {
    if (Error error = PrepareToWrite()) return error;
    std::vector<Change> rows;
    // The changes hold views of these strings. A deque leaves its elements in place as it grows,
    // whereas a vector would move them, and the views of short strings would dangle.
    std::deque<std::string> imagesWithReferences;
    ReferenceCounts references;
    std::vector<DBRecordId> added;
    DBRidList removed;
    rows.reserve(changes.size());
    for (Change change : changes) {
        const auto apply = [&](std::string_view before) -> Error {
            // The references of the old image go, those of the new one come. Summing them over all
            // changes lets a reference that moves between records cancel out.
            CountReferences(before, -1, references);
            if (change.image && HasBinaryCells(*change.image)) {
                // This has to count the image before MoveToLibrary: it sees only references that
                // were there already, and MoveToLibrary counts the new ones itself. Counting the
                // result instead would count those twice.
                CountReferences(*change.image, 1, references);
                if (Error error = MoveToLibrary(*change.image, library, imagesWithReferences.emplace_back()))
                    return error;
                change.image = imagesWithReferences.back();
            }
            for (const FieldIndex& index : mIndexes) {
                // The index needs both images to know which entries to take out and which to add.
                // It gets the new one with references in place, as it will be stored.
                if (Error error = index.Update(change.id, before, change.image.value_or(""), mLocale)) return error;
            }
            if (change.image) {
                rows.push_back(change);
                // An empty stored image means that there was no such record, so this change adds
                // one even if it was not marked as new.
                if (before.empty()) added.push_back(change.id);
                return {};
            }
            removed.Set(change.id);
            // `before` views the row that is deleted here, so nothing may use it afterwards; the
            // scan around it stops without another step.
            return mDatabase.Prepare("DELETE FROM " + mName + " WHERE id = ?").Bind(1, change.id).Run();
        };
        // The row is read again, since a change of the schema may have rewritten it while it was open; a long one is
        // not copied for it.
        if (Error error = change.isNew ? apply({}) : WithStored(change.id, apply)) return error;
    }
    AdjustReferences(library, references);
    const bool membership = !added.empty() || !removed.IsClear();
    // Noted before the rows are inserted, so that results derived from the old state are given up
    // even when the insertion fails.
    NoteChange(membership);
    if (Error error = InsertRows(rows)) return error;
    // A change of contents alone leaves the list of ids as it is in the file, which spares writing
    // its blocks.
    return membership ? StoreIds(DBRidList(added), removed) : Error();
}

/// SQLite looks for the place of each row whose id it is given, and a new row whose id it chooses itself goes after
/// the last with no search: the id that follows the table's highest, which is the one that the record has when it is
/// the next of them.
Error TableStore::InsertRows(std::span<const Change> rows) {
    // 0 means that no row can be appended, and every row is then inserted under its own id.
    uint64_t next = 0;
    if (std::ranges::any_of(rows, &Change::isNew)) {
        SqlStatement last = mDatabase.Prepare("SELECT max(id) FROM " + mName);
        // max() yields a row even for an empty table, so having none is a failure. In an empty
        // table it is NULL, read as 0, which makes 1 the next id.
        if (!last.Step()) return last.GetError() ? last.GetError() : Error::kIOFailed;
        const int64_t highest = last.GetInteger(0);
        if (highest >= 0 && static_cast<uint64_t>(highest) < kLastId) next = static_cast<uint64_t>(highest) + 1;
    }
    const auto follows = [&next](const Change& row) { return next != 0 && row.isNew && row.id == next; };
    while (!rows.empty()) {
        // Splits the rows into runs inserted the same way. With 10 as the highest id, new records
        // 11 and 12, a change of 5 and new record 13 give three runs: 11 and 12 appended, 5 under
        // its id, 13 appended. The first row matches itself, so each run has at least one row.
        const bool appended = follows(rows.front());
        size_t count = 0;
        for (; count < rows.size() && follows(rows[count]) == appended; ++count) {
            // `follows` compares with the id due next, so this must move on within the run. The
            // maximum keeps a lower id, such as 5 above, from pulling it back.
            if (next != 0) next = std::max<uint64_t>(next, uint64_t{rows[count].id} + 1);
        }
        if (Error error = InsertRun(rows.first(count), appended)) return error;
        rows = rows.subspan(count);
    }
    return {};
}

// Goes through the rows by fifties and then one at a time. Each row must have an image to store,
// as only such changes are gathered by Write.
Error TableStore::InsertRun(std::span<const Change> rows, bool appended) {
    for (const size_t count : {kRowsPerInsert, size_t{1}}) {
        // Avoids preparing a statement that would not be used.
        if (rows.size() < count) continue;
        SqlStatement insert = mDatabase.Prepare(appended ? (count == 1 ? mAppendOne : mAppendMany)
                                                         : (count == 1 ? mInsertOne : mInsertMany));
        for (; rows.size() >= count; rows = rows.subspan(count)) {
            int parameter = 0;
            for (const Change& row : rows.first(count)) {
                if (!appended) insert.Bind(++parameter, row.id);
                insert.Bind(++parameter, *row.image);
            }
            if (Error error = insert.Run()) return error;
            // The ids that SQLite chose are those of the records, or the transaction is taken back.
            if (appended && mDatabase.GetLastInsertedRow() != rows[count - 1].id) return Error::kFileDamaged;
        }
    }
    return {};
}

// Brings the list in memory, its blocks in the file and the next id into step. Only blocks with an
// added or removed id are written.
Error TableStore::StoreIds(const DBRidList& added, const DBRidList& removed) {
    mIds |= added;
    mIds -= removed;
    NoteIdTaken(mIds.GetLast());
    DBRidList touched = added;
    touched |= removed;
    // Setting the low bits of an id gives the last id of its block, so GetNext jumps to the next
    // block touched. Were blocks 8 ids long, 10 would become 15 and the search would go on from
    // 16. This needs a block size that is a power of two.
    for (DBRecordId id = touched.GetFirst(); id != 0; id = touched.GetNext(id | (kIdsPerBlock - 1))) {
        if (Error error = StoreIdBlock(id / kIdsPerBlock)) return error;
    }
    return mDatabase.Prepare("UPDATE record_tables SET next_id = ? WHERE base = ?")
        .Bind(1, mNextId)
        .Bind(2, mTable)
        .Run();
}

// Writes what `mIds` holds in the block, so the list must be up to date before the call. A block
// left without ids loses its row.
Error TableStore::StoreIdBlock(DBRecordId block) {
    // The end of the run before, and for the first run the start of the block.
    uint64_t end = uint64_t{block} * kIdsPerBlock;
    DBRidList range;
    range.SetRange(end, end + kIdsPerBlock - 1);
    const std::vector<DBRecordId> ids = (range & mIds).ToVector();
    std::string runs;
    // In block 0, ids 1, 2, 3 and 6 give two runs: 6 - 1 is 5 where 3 would continue the first, so
    // it ends with gap 1 and length 3. The second counts from 4, with gap 2 and length 1. The
    // numbers written are 1, 3, 2, 1.
    for (size_t start = 0, stop = 0; start < ids.size(); start = stop) {
        while (stop < ids.size() && ids[stop] - ids[start] == stop - start) ++stop;
        RowImage::AppendVarInt(runs, ids[start] - end);
        RowImage::AppendVarInt(runs, stop - start);
        end = uint64_t{ids[stop - 1]} + 1;
    }
    SqlStatement store =
        mDatabase.Prepare(runs.empty() ? "DELETE FROM record_ids WHERE base = ? AND block = ?"
                                       : "INSERT OR REPLACE INTO record_ids (base, block, runs) VALUES (?, ?, ?)");
    // Only the insertion has a third parameter; the first two are the same in both statements.
    if (!runs.empty()) store.Bind(3, runs);
    return store.Bind(1, mTable).Bind(2, block).Run();
}

// Lets `edit` alter a copy of each image and stores those for which it returns true. The scan of a
// batch is over before Write changes the table.
Error TableStore::Rewrite(DBLibrary& library, const std::function<bool(DBRecordId, std::string&)>& edit) {
    for (DBRecordId first = 1;;) {
        std::vector<std::pair<DBRecordId, std::string>> batch;
        size_t size = 0;
        const Error error = Scan(first, [&](DBRecordId id, std::string_view image) {
            batch.emplace_back(id, image);
            return (size += image.size() + sizeof batch[0]) < kBytesPerRewrite;
        });
        // A scan that finds nothing from `first` on is the regular end, with no error set.
        if (error || batch.empty()) return error;
        std::vector<Change> changes;
        for (auto& [id, image] : batch) {
            // The change only views the image, which stays in `batch` until Write returns.
            if (edit(id, image)) changes.push_back({id, false, image});
        }
        if (Error failure = changes.empty() ? Error() : Write(changes, library)) return failure;
        first = batch.back().first + 1;
    }
}

// Differs from Rewrite in that `edit` sees the stored bytes and fills a new image only where one
// is needed. Unchanged rows take no memory and do not count towards the limit, so one scan can
// pass over any number of them.
Error TableStore::RewriteUncopied(DBLibrary& library,
                                  const std::function<bool(DBRecordId, std::string_view, std::string&)>& edit,
                                  const std::function<void(DBRecordId)>& visitLong) {
    for (DBRecordId first = 1;;) {
        std::vector<std::pair<DBRecordId, std::string>> batch;
        size_t size = 0;
        // Stays true when the scan runs out of rows, and turns false only when a full batch stops
        // it, with more rows perhaps to come.
        bool ended = true;
        std::string edited;
        const auto visit = [&](DBRecordId id, std::string_view image) {
            // Moves on for unchanged rows too, so that the next batch does not visit them again.
            first = id + 1;
            edited.clear();
            if (!edit(id, image, edited)) return true;
            batch.emplace_back(id, std::move(edited));
            ended = (size += batch.back().second.size() + sizeof batch[0]) < kBytesPerRewrite;
            return ended;
        };
        const auto visitLongOnce = [&](DBRecordId id) {
            first = id + 1;
            visitLong(id);
            return true;
        };
        // Without a visitor for long rows, these are edited like the others.
        const Error error = visitLong ? ScanBounded(first, visit, visitLongOnce) : Scan(first, visit);
        if (error) return error;
        std::vector<Change> changes;
        changes.reserve(batch.size());
        for (const auto& [id, image] : batch) changes.push_back({id, false, image});
        if (Error failure = changes.empty() ? Error() : Write(changes, library)) return failure;
        if (ended) return {};
    }
}

// Empties the table but keeps its signatures, its globals and the next id, so that ids of deleted
// records are not given out again.
Error TableStore::DeleteAll(DBLibrary& library) {
    if (Error error = PrepareToWrite()) return error;
    // With no items in the library there are no counts to settle, and the scan of all rows is
    // spared.
    if (library.HasMembers()) {
        ReferenceCounts references;
        const Error error = Scan(1, [&](DBRecordId, std::string_view image) {
            CountReferences(image, -1, references);
            return true;
        });
        if (error) return error;
        AdjustReferences(library, references);
    }
    mIds.ClearAll();
    NoteChange(true);
    if (Error error = DropAllIndexes()) return error;
    if (Error error = DeleteBookkeeping("record_ids")) return error;
    return mDatabase.Execute("DELETE FROM " + mName);
}

// Does not stop at a failed load, so a damaged table can be dropped as well.
Error TableStore::Drop() {
    Refresh();
    mSerials.clear();
    if (!mExists) return {};
    if (Error error = DropAllIndexes()) return error;
    // The rows in record_indexes are not listed here, for DropAllIndexes deletes them along with
    // the indexes.
    for (const char* sqlTable : {"record_ids", "record_calculations", "record_tables"}) {
        if (Error error = DeleteBookkeeping(sqlTable)) return error;
    }
    // Makes the next Refresh load anew. That load counts as a first one and raises no version,
    // hence the call of NoteChange here.
    mLoadedAt.reset();
    NoteChange(true);
    return mDatabase.Execute("DROP TABLE " + mName);
}

// Makes the bookkeeping anew from the rows and rewrites rows with damaged cells. The order
// matters: what can be derived is deleted before the state is loaded, so that damage in it cannot
// make the load fail.
Error TableStore::Recover(DBLibrary& library, Repairs& repairs) {
    if (!mDatabase.HasTable(mName)) return {};
    if (Error error = CreateBookkeeping(mDatabase)) return error;
    for (const char* sqlTable : {"record_ids", "record_calculations"}) {
        if (Error error = DeleteBookkeeping(sqlTable)) return error;
    }
    mLoadedAt.reset();
    if (GetStatus()) return mStatus;
    // Indexes may disagree with the rows. They are not rebuilt here, as GetIndex builds one when
    // it is asked for.
    if (Error error = DropAllIndexes()) return error;
    // Makes PrepareToWrite go through its creating part, which adds the row in record_tables if it
    // was lost; the next id and globals that are still there remain.
    mExists = false;
    if (Error error = PrepareToWrite()) return error;
    // Nothing reads these rows, so they would lie unseen.
    const std::string unreachable = "DELETE FROM " + mName + " WHERE id < 1 OR id > ?";
    if (Error error = mDatabase.Prepare(unreachable).Bind(1, static_cast<int64_t>(kLastId)).Run()) return error;
    repairs.droppedRows = static_cast<uint64_t>(mDatabase.GetChangedRows());
    const auto isDamaged = [this](const RowImage::Cell& cell) { return !IsReadable(cell, mLocale); };
    if (const std::string globals = ReadGlobals(); !globals.empty()) {
        if (const std::string sound = RowImage::Without(globals, isDamaged); sound != globals) {
            if (Error error = WriteGlobals(sound)) return error;
            ++repairs.repairedRows;
        }
    }
    DBRidList found;
    // Most rows are sound, and are told so without a copy.
    const auto isSound = [&](std::string_view image) {
        // A count of 0 also stands for a missing one, and recovery sets it to 1.
        if (RowImage::GetModCount(image) == 0) return false;
        for (RowImage::Cell cell; RowImage::TakeCell(image, cell);) {
            if (isDamaged(cell)) return false;
        }
        // TakeCell shortens `image` cell by cell, so bytes left over are a damaged end that no
        // cell could be read from.
        return image.empty();
    };
    std::vector<DBRecordId> longRows;
    const auto edit = [&](DBRecordId id, std::string_view image, std::string& sound) {
        // Every row visited becomes part of the new list of ids, whether or not it needs a repair.
        found.Set(id);
        if (isSound(image)) return false;
        sound = RowImage::Without(image, isDamaged);
        if (RowImage::GetModCount(sound) == 0) RowImage::SetModCount(sound, 1);
        if (sound == image) return false;
        ++repairs.repairedRows;
        return true;
    };
    // Long rows are noted and dealt with after the scan, since their repair replaces the row in
    // the table being scanned.
    Error error = RewriteUncopied(library, edit, [&](DBRecordId id) { longRows.push_back(id); });
    for (const DBRecordId id : longRows) {
        if (error) break;
        found.Set(id);
        error = RecoverLongRow(id, repairs);
    }
    NoteChange(true);
    // `mIds` was loaded after its blocks had been deleted, so adding the ids found makes the list
    // exactly that of the rows.
    return error ? error : StoreIds(found, {});
}

// Works in two passes over the cells: the first settles what is kept and how long the result is,
// the second writes it to the scratch table. Only then is the stored row replaced, so the source
// remains whole while it is read.
Error TableStore::RecoverLongRow(DBRecordId id, Repairs& repairs) {
    const std::string cellOfOne = CountCellOfOne();
    const auto headSize = [](const LongRow::Cell& cell) {
        std::string head;
        RowImage::AppendHead(head, cell.head, cell.size);
        return head.size();
    };
    const std::string insert = "INSERT INTO " + mName + " (id, cells) VALUES (?, zeroblob(?))";
    LongRowPlan plan;
    {
        // The blobs are opened inside this block so that they are closed before the row under them
        // is deleted.
        SqlBlob stored(mDatabase, mName, "cells", id, SqlBlob::Access::kRead);
        if (stored.GetError()) return stored.GetError();
        LongRow row(stored);
        // The cells that are kept are learnt in one pass and written in another, so that none is held; the states of
        // the long ones are kept, since each takes a pass of its own to check.
        std::vector<CellState> longStates;
        Error failure;
        uint64_t end = 0;
        for (LongRow::Cell cell; row.TakeCell(cell, failure);) {
            end = cell.start + cell.size;
            CellState state;
            if (Error error = CheckCell(row, cell, mLocale, state)) return error;
            // One state for each long cell, in the order of the cells. The second pass takes them
            // in the same order and by the same test of length; the two tests must stay alike.
            if (cell.size > LongRow::kPiece) longStates.push_back(state);
            if (state == CellState::kUnchecked) repairs.passedOver.emplace_back(id, cell.head.field);
            if (state != CellState::kReadable) {
                plan.changes = true;
                continue;
            }
            // The first count of changes is the record's, as RowImage::GetModCount reads it.
            if (cell.head.field == RowImage::kModCountField && cell.head.repetition == 1 && !plan.hasCount) {
                plan.hasCount = true;
                std::string_view bytes;
                uint64_t count = 0;
                if (Error error = row.Read(cell, bytes)) return error;
                if (RowImage::TakeVarInt(bytes, count) && count == 0) {
                    // The cell is known again in the second pass by where it starts. Its length is
                    // replaced by that of the new cell, so the `continue` below skips the usual
                    // sum.
                    plan.zeroCountAt = cell.start;
                    plan.changes = true;
                    plan.size += cellOfOne.size();
                    continue;
                }
            }
            plan.size += headSize(cell) + cell.size;
        }
        if (failure) return failure;
        // If the last cell ends before the row does, the rest is a damaged end and has to go, even
        // when each cell is sound.
        plan.changes = plan.changes || end != row.GetSize() || !plan.hasCount;
        if (!plan.changes) return {};
        if (!plan.hasCount) plan.size += cellOfOne.size();
        ++repairs.repairedRows;

        if (Error error = mDatabase.Execute("CREATE TEMP TABLE IF NOT EXISTS " + std::string(kScratchTable) +
                                            " (id INTEGER PRIMARY KEY, cells BLOB NOT NULL)"))
            return error;
        const std::string scratchInsert =
            "INSERT OR REPLACE INTO temp." + std::string(kScratchTable) + " (id, cells) VALUES (1, zeroblob(?))";
        // The scratch table has a single row, which is replaced for each long record. zeroblob
        // reserves the full length, to be filled in pieces.
        if (Error error = mDatabase.Prepare(scratchInsert).Bind(1, static_cast<int64_t>(plan.size)).Run()) return error;
        SqlBlob scratch(mDatabase, std::string(kScratchTable), "cells", 1, SqlBlob::Access::kReadWrite,
                        SqlBlob::Place::kTemporary);
        if (scratch.GetError()) return scratch.GetError();
        uint64_t at = 0;
        const auto put = [&](std::string_view bytes) {
            const Error error = scratch.Write(at, bytes);
            at += bytes.size();
            return error;
        };
        row.Rewind();
        auto longState = longStates.begin();
        for (LongRow::Cell cell; row.TakeCell(cell, failure);) {
            CellState state = CellState::kDamaged;
            if (cell.size > LongRow::kPiece) {
                // Long cells were checked in full by the first pass, and checking them again would
                // read each once more. Short ones are cheap to check again, so their states are
                // not kept.
                state = *longState++;
            } else if (Error error = CheckCell(row, cell, mLocale, state)) {
                return error;
            }
            if (state != CellState::kReadable) continue;
            if (plan.zeroCountAt == cell.start) {
                if (Error error = put(cellOfOne)) return error;
                continue;
            }
            std::string head;
            RowImage::AppendHead(head, cell.head, cell.size);
            Error written = put(head);
            // Returning false stops the reading as soon as a piece cannot be written. The error is
            // in `written`, which is why it is tested after ForEachPiece as well.
            const auto copy = [&](std::string_view piece, bool) { return !(written = put(piece)); };
            if (Error error = written ? written : row.ForEachPiece(cell.start, cell.size, copy)) return error;
            if (written) return written;
        }
        if (failure) return failure;
        if (!plan.hasCount) {
            if (Error error = put(cellOfOne)) return error;
        }
        // A shorter result would leave zero bytes at the end of the reserved blob, so the two
        // passes must agree to the byte.
        if (at != plan.size) return Error::kFileDamaged;
    }
    // The new image takes the row's place, a piece at a time.
    const std::string remove = "DELETE FROM " + mName + " WHERE id = ?";
    if (Error error = mDatabase.Prepare(remove).Bind(1, id).Run()) return error;
    if (Error error = mDatabase.Prepare(insert).Bind(1, id).Bind(2, static_cast<int64_t>(plan.size)).Run())
        return error;
    {
        SqlBlob scratch(mDatabase, std::string(kScratchTable), "cells", 1, SqlBlob::Access::kRead,
                        SqlBlob::Place::kTemporary);
        SqlBlob stored(mDatabase, mName, "cells", id, SqlBlob::Access::kReadWrite);
        if (scratch.GetError() || stored.GetError()) return scratch.GetError() ? scratch.GetError() : stored.GetError();
        Task task;
        if (Error error = SqlBlob::Copy(scratch, stored, task)) return error;
    }
    // The scratch image is not needed once it is copied, and may be as long as the record.
    return mDatabase.Execute("DELETE FROM temp." + std::string(kScratchTable));
}

// Indexes

const FieldIndex* TableStore::GetIndex(const IndexSpec& spec, bool mayWrite) {
    if (GetStatus()) return nullptr;
    // Only an index equal in all properties will do; one on the same field and kind with others is
    // replaced further down.
    const auto found = std::ranges::find(mIndexes, spec, &FieldIndex::GetSpec);
    if (found != mIndexes.end()) return &*found;
    const auto replaced = [&](const FieldIndex& old) {
        return old.GetSpec().field == spec.field && old.GetSpec().kind == spec.kind;
    };
    if (!mayWrite) {
        // Without leave to write, only an index of this run can be given up. One stored in the
        // file stays listed, next to the one built now.
        std::erase_if(mIndexes, [&](const FieldIndex& old) {
            return old.GetPlace() == FieldIndex::Place::kRun && replaced(old);
        });
        return BuildRunIndex(spec);
    }

    SqlTransaction transaction(mDatabase, SqlTransaction::Durability::kDeferred);
    if (transaction.GetError() || PrepareToWrite()) return nullptr;
    // Takes the old index out of the list only; its row in record_indexes is overwritten below, as
    // the key of field and kind is the same.
    std::erase_if(mIndexes, replaced);
    const FieldIndex index(mDatabase, mTable, spec);
    if (index.Build(mSelect, mLocale)) return nullptr;
    const Error error =
        mDatabase
            .Prepare(
                "INSERT OR REPLACE INTO record_indexes (base, field, kind, repetitions, type, language, version) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)")
            .Bind(1, mTable)
            .Bind(2, spec.field)
            .Bind(3, static_cast<int64_t>(spec.kind))
            .Bind(4, spec.repetitions)
            .Bind(5, static_cast<int64_t>(spec.tree.GetType()))
            .Bind(6, static_cast<int64_t>(spec.tree.GetLanguage()))
            .Bind(7, spec.tree.GetVersion())
            .Run();
    // The index is listed only once it is committed. The pointer leads into `mIndexes`, so it
    // should not be kept across calls that change that list.
    return error || transaction.Commit() ? nullptr : &mIndexes.emplace_back(index);
}

const FieldIndex* TableStore::BuildRunIndex(const IndexSpec& spec) {
    // A write transaction would take the file; a savepoint writes the temporary database alone, and keeps the rows of
    // the build together.
    constexpr std::string_view kSavepoint = "run_index";
    if (mDatabase.Execute("SAVEPOINT " + std::string(kSavepoint))) return nullptr;
    const FieldIndex index(mDatabase, mTable, spec, FieldIndex::Place::kRun);
    const Error error = index.Build(mSelect, mLocale);
    // Rolling back to a savepoint undoes the build but leaves the savepoint open, so it must still
    // be released below.
    if (error) mDatabase.Execute("ROLLBACK TO " + std::string(kSavepoint));
    // The release stands first in the condition so that it runs even when the build has failed.
    if (mDatabase.Execute("RELEASE " + std::string(kSavepoint)) || error) return nullptr;
    return &mIndexes.emplace_back(index);
}

Error TableStore::DropIndex(const FieldIndex& index) {
    if (Error error = index.Drop()) return error;
    // An index of this run was not entered in record_indexes, so there is no row to delete.
    if (index.GetPlace() == FieldIndex::Place::kRun) return {};
    return mDatabase.Prepare("DELETE FROM record_indexes WHERE base = ? AND field = ? AND kind = ?")
        .Bind(1, mTable)
        .Bind(2, index.GetSpec().field)
        .Bind(3, static_cast<int64_t>(index.GetSpec().kind))
        .Run();
}

Error TableStore::DropIndexes(FieldId field) {
    Refresh();
    Error error;
    // Goes through all indexes of the field even if one cannot be dropped, and reports the first
    // error. Each of them leaves the list either way.
    std::erase_if(mIndexes, [&](const FieldIndex& index) {
        if (index.GetSpec().field == field) error.KeepFirst(DropIndex(index));
        return index.GetSpec().field == field;
    });
    return error;
}

Error TableStore::DropAllIndexes() {
    for (auto* indexes : {&mIndexes, &mOutdatedIndexes}) {
        for (const FieldIndex& index : std::exchange(*indexes, {})) {
            if (Error error = DropIndex(index)) return error;
        }
    }
    return {};
}

// Calculations, globals and serial numbers

const TableStore::Signatures& TableStore::GetSignatures() {
    Refresh();
    return mSignatures;
}

// The new set replaces the old one altogether: a field that is not in `signatures` loses its
// entry.
Error TableStore::SetSignatures(const Signatures& signatures) {
    if (Error error = PrepareToWrite()) return error;
    if (Error error = DeleteBookkeeping("record_calculations")) return error;
    mSignatures = signatures;
    SqlStatement insert =
        mDatabase.Prepare("INSERT INTO record_calculations (base, field, signature) VALUES (?, ?, ?)");
    for (const auto& [field, signature] : signatures) {
        if (Error error = insert.Bind(1, mTable).Bind(2, field).Bind(3, signature).Run()) return error;
    }
    return {};
}

// Gives an empty image for a table without globals and equally when reading fails, so the result
// alone does not tell the two apart.
std::string TableStore::ReadGlobals() {
    if (GetStatus() || !mExists) return {};
    SqlStatement select = mDatabase.Prepare("SELECT globals FROM record_tables WHERE base = ?");
    return select.Bind(1, mTable).Step() ? std::string(select.GetBlob(0).AsStringView()) : std::string();
}

// An UPDATE is enough, since PrepareToWrite has seen to it that the table's row exists.
Error TableStore::WriteGlobals(std::string_view image) {
    if (Error error = PrepareToWrite()) return error;
    return mDatabase.Prepare("UPDATE record_tables SET globals = ? WHERE base = ?")
        .Bind(1, image)
        .Bind(2, mTable)
        .Run();
}

// Gives the next serial value and steps on. With 7 in the field and an increment of 1, two
// postponed calls give 7 and 8; the field still says 7, and `next` is 9 until WriteSerials stores
// it. If the field is set to 20 in between, the following call gives 20.
Error TableStore::TakeSerial(DBField& field, int32_t increment, bool postpone, unistring& value) {
    const auto id = static_cast<FieldId>(field.GetKey().GetSerialKeyValue());
    const unistring stored = field.GetNextSerialValue();
    Serial& serial = mSerials[id];
    // Somebody who has set the field's value meanwhile has the last word.
    if (serial.stored != stored) serial = {stored, stored};
    value = serial.next;
    DBDataArg::IncrementSerialNumber(serial.next, FixPt(increment), mLocale);
    if (postpone) return {};
    const Error error = field.SetNextSerialValue(serial.next);
    // The field itself now holds the next value, so no entry is needed. `serial` refers into the
    // map and must not be used after this.
    mSerials.erase(id);
    return error;
}

// Stores the serial values that TakeSerial postponed. An entry goes when its field no longer
// exists or no longer has the value the entry started from.
Error TableStore::WriteSerials(const std::function<std::optional<DBField>(FieldId)>& getField) {
    for (auto serial = mSerials.begin(); serial != mSerials.end();) {
        std::optional<DBField> field = getField(serial->first);
        // An entry stays until the field is seen to have moved on, for this write may yet be rolled back.
        if (!field || field->GetNextSerialValue() != serial->second.stored) {
            serial = mSerials.erase(serial);
            continue;
        }
        if (Error error = field->SetNextSerialValue(serial->second.next)) return error;
        // The entry is kept although it is written. The next call finds the field changed and
        // removes it; after a rollback the field has its old value again, and the entry is written
        // once more.
        ++serial;
    }
    return {};
}

}  // namespace Zelto
