/*
 * Keeps each index as an SQL table of (key, id) pairs in key order, so that a range of keys is one
 * scan. IndexSpec turns a row image into keys. Build feeds those of all rows through KeyBatch into
 * a new table, Update writes the difference between two images of one record, and Collect reads
 * the ids back. They share the table name and the SQL texts that the constructor puts together,
 * and Update and Collect need a table that Build has made.
 */
#include "datacore/records/storage/FieldIndex.h"

#include <algorithm>

#include "datacore/calc/DBData.h"
#include "datacore/records/find/RecordProgress.h"
#include "datacore/store/SqlDatabase.h"

namespace Zelto {
namespace {

// The constructor picks by position, 0 for values and 1 for words, so the order matters.
constexpr std::string_view kIndexPrefixes[] = {"values_", "words_"};
/// Before the name of an index of a run, which no table of the file can then shadow or be mistaken for.
constexpr std::string_view kRunPrefix = "temp.run_";
// Without a rowid the rows lie in the primary key's own tree. The key also makes each pair unique,
// on which INSERT OR IGNORE relies.
constexpr std::string_view kIndexColumns =
    " (key BLOB NOT NULL, id INTEGER NOT NULL, PRIMARY KEY (key, id)) WITHOUT ROWID";

/// Whether `text` is a number as std::to_string writes it.
bool IsNumber(std::string_view text) {
    // One spelling for each number: "0" and "70" pass, "07" and the empty text do not.
    return !text.empty() && (text == "0" || text[0] != '0') &&
           std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

/// Keys of a new index that wait to be inserted in their order, which fills its pages one after the other.
class KeyBatch {
public:
    void Add(std::string_view key, DBRecordId id) {
        // An offset and not a view, because mKeys may move as it grows. It is taken before the
        // append: "ab" and then "c" give {0, 2} and {2, 1}.
        mEntries.push_back({mKeys.size(), static_cast<uint32_t>(key.size()), id});
        mKeys += key;
    }
    bool IsFull() const { return mKeys.size() + mEntries.size() * sizeof(Entry) > kMaxBytes; }

    Error Flush(SqlStatement& insert) {
        // Sorts by key bytes and then id, the order of the primary key. Only the small entries
        // move, not the key bytes.
        std::ranges::sort(mEntries, {}, [&](const Entry& entry) { return std::pair(KeyOf(entry), entry.id); });
        for (const Entry& entry : mEntries) {
            if (Error error = insert.Bind(1, KeyOf(entry)).Bind(2, entry.id).Run()) return error;
        }
        mEntries.clear();
        mKeys.clear();
        return {};
    }

private:
    struct Entry {
        size_t start;
        uint32_t size;
        DBRecordId id;
    };
    // 33,554,432 bytes of keys and entries together. Build tests it after a whole row, so a batch
    // may pass it by one row's keys.
    static constexpr size_t kMaxBytes = 32 << 20;

    std::string_view KeyOf(const Entry& entry) const { return {mKeys.data() + entry.start, entry.size}; }

    std::string mKeys;
    std::vector<Entry> mEntries;
};

}  // namespace

void IndexSpec::ForEachKey(std::string_view image, const Locale& locale,
                           const std::function<void(std::string_view)>& visit) const {
    const DBData::Temp value = DBData::GetTempDBData();
    for (RowImage::Cell cell; RowImage::TakeCell(image, cell);) {
        // A cell whose bytes cannot be read gives no key and does not end the walk. With
        // repetitions at 1, a cell of repetition 2 is skipped before it is decoded.
        if (cell.field != field || cell.repetition > repetitions || value->ReadFrom(cell.bytes, locale)) continue;
        value->ConvertData(tree.GetType());
        tree.ForEachKey(kind, *value, visit);
    }
}

std::vector<std::string> IndexSpec::GetKeys(std::string_view image, const Locale& locale) const {
    std::vector<std::string> keys;
    ForEachKey(image, locale, [&](std::string_view key) { keys.emplace_back(key); });
    // Update searches these lists with binary_search, which needs this order.
    std::ranges::sort(keys);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::string FieldIndex::GetOwnDefinition(std::string_view table) {
    for (std::string_view prefix : kIndexPrefixes) {
        if (!table.starts_with(prefix)) continue;
        const std::string_view numbers = table.substr(prefix.size());
        const size_t separator = numbers.find('_');
        // "values_12_3" splits into "12" and "3" and is accepted; "values_12" has no separator,
        // and "values_12_3_4" leaves "3_4", which is no number. The definition must stay the text
        // that Build executes.
        if (separator == std::string_view::npos || !IsNumber(numbers.substr(0, separator)) ||
            !IsNumber(numbers.substr(separator + 1)))
            return {};
        return "CREATE TABLE " + std::string(table) + std::string(kIndexColumns);
    }
    return {};
}

// Table 12 and field 3 give "values_12_3", or "temp.run_values_12_3" for a run. Members are
// initialized in the order of their declaration, so mName must stay declared before the
// statements, and mSelectFrom before mSelectBetween.
FieldIndex::FieldIndex(SqlDatabase& database, uint64_t table, const IndexSpec& spec, Place place)
    : mDatabase(&database),
      mSpec(spec),
      mPlace(place),
      mName(std::string(place == Place::kRun ? kRunPrefix : "") +
            std::string(kIndexPrefixes[spec.kind == IndexKind::kWords ? 1 : 0]) + std::to_string(table) + "_" +
            std::to_string(spec.field)),
      mInsert("INSERT OR IGNORE INTO " + mName + " (key, id) VALUES (?, ?)"),
      mDelete("DELETE FROM " + mName + " WHERE key = ? AND id = ?"),
      mSelectFrom("SELECT id FROM " + mName + " WHERE key >= ?"),
      mSelectBetween(mSelectFrom + " AND key < ?") {}

Error FieldIndex::Build(const std::string& selectRows, const Locale& locale) const {
    if (Error error = Drop()) return error;
    if (Error error = mDatabase->Execute("CREATE TABLE " + mName + std::string(kIndexColumns))) return error;
    SqlStatement insert = mDatabase->Prepare(mInsert);
    SqlStatement rows = mDatabase->Prepare(selectRows);
    KeyBatch batch;
    // A build over millions of records takes seconds, and a stop ends it with nothing built.
    RecordProgress progress(Task::kUnknownEnd);
    // The query must have a first parameter, which is bound to 0 here.
    for (rows.Bind(1, int64_t{0}); rows.Step();) {
        if (!progress.Step()) return Error::kUserCanceled;
        const auto id = static_cast<DBRecordId>(rows.GetInteger(0));
        mSpec.ForEachKey(rows.GetBlob(1).AsStringView(), locale, [&](std::string_view key) { batch.Add(key, id); });
        if (!batch.IsFull()) continue;
        if (Error error = batch.Flush(insert)) return error;
    }
    // The loop also ends when a read fails, so the error is asked for first; otherwise a partly
    // read table would pass for a full index.
    return rows.GetError() ? rows.GetError() : batch.Flush(insert);
}

bool FieldIndex::IsDisplaced() const { return mDatabase->GetTableKind(mName) == SqlDatabase::TableKind::kOther; }

Error FieldIndex::Drop() const { return mDatabase->Execute("DROP TABLE IF EXISTS " + mName); }

Error FieldIndex::Update(DBRecordId id, std::string_view before, std::string_view after, const Locale& locale) const {
    const bool sameCell = RowImage::Find(before, mSpec.field) == RowImage::Find(after, mSpec.field);
    // The comparison sees a single cell of the field, so it settles the matter only when one
    // repetition is indexed.
    if (sameCell && mSpec.repetitions == 1) return {};
    const auto applyToMissing = [&](const std::string& sql, const auto& keys, const auto& others) -> Error {
        for (const std::string& key : keys) {
            if (std::ranges::binary_search(others, key)) continue;
            if (Error error = mDatabase->Prepare(sql).Bind(1, key).Bind(2, id).Run()) return error;
        }
        return {};
    };
    const auto oldKeys = mSpec.GetKeys(before, locale);
    const auto newKeys = mSpec.GetKeys(after, locale);
    // Old keys {a, b} and new keys {b, c} delete a, insert c and leave b alone. An empty `before`
    // thus inserts all keys, and an empty `after` deletes them all.
    if (Error error = applyToMissing(mDelete, oldKeys, newKeys)) return error;
    return applyToMissing(mInsert, newKeys, oldKeys);
}

Error FieldIndex::Collect(const KeyRange& range, DBRidList& records) const {
    // The low key is included and the high one is not; an empty high key means no upper end. A
    // record with several keys in the range comes up once for each.
    SqlStatement select = mDatabase->Prepare(range.high.empty() ? mSelectFrom : mSelectBetween);
    select.Bind(1, range.low);
    if (!range.high.empty()) select.Bind(2, range.high);
    while (select.Step()) records.Set(static_cast<DBRecordId>(select.GetInteger(0)));
    return select.GetError();
}

}  // namespace Zelto
