// Records beside plain SQLite with prepared statements. On a million records of eight fields, creating and reading
// should each stay within twice SQLite's time and under 200 MB, and an indexed find and the opening of a related set
// should cost about what they do on ten thousand.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <array>

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto::Test {
namespace {

/// The even fields are texts and the odd ones numbers.
constexpr int kFields = 8;
// Records per commit in Table::Fill; a million records make 1000 commits.
constexpr int64_t kBatch = 1000;
/// So many records share the number in field 1.
constexpr int64_t kGroupSize = 10;

// Halving the even field number picks the stem, so field 4 gives "Town t". The multiplication
// scatters the numbers: record 1 gets 7919 and record 127 gets 1,005,713 - 1,000,003 = 5710. As
// the modulus is prime, no two records below it share a text in the same field.
std::string MakeText(int64_t record, int field) {
    constexpr std::array kStems{"Customer c", "Long Street s", "Town t", "Pays late, invoice i"};
    constexpr int64_t kScatter = 7919, kPrime = 1'000'003;
    return kStems[field / 2] + std::to_string(record * kScatter % kPrime);
}

// Field 1 holds the group: records 5000 to 5009 all get 500. Records count from 1, so group 0 has
// only nine, and the last group has one when the count is a multiple of ten. The find and the
// related set therefore use groups from the middle.
int64_t MakeNumber(int64_t record, int field) { return field == 1 ? record / kGroupSize : record * field; }

void Report(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives the peak in kilobytes. It belongs to the whole process and never falls, so a
    // benchmark also shows the peak of those run before it.
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The engine's side of the comparison: a database with one table, where `fields[n]` is the field
// that MakeText and MakeNumber fill for number n.
class Table {
public:
    Table() {
        for (int field = 0; field < kFields; ++field) {
            fields[field] = AddField(db.File(), kFirstOccurrence, unistring(u"Field").AppendNumber(field),
                                     field % 2 ? DBDataType::kNumber : DBDataType::kText);
        }
    }
    explicit Table(int64_t count) : Table() { Fill(count); }

    void Fill(int64_t count) {
        DBTransaction transaction(true);
        // Takes the sync out of the single commits; the Sync call after the loop makes up for it
        // and belongs to the time of Fill.
        transaction.SetSyncDeferred(true);
        DBRecordCursor cursor(db.File(), kFirstOccurrence);
        DBData value(db.File());
        for (int64_t record = 1; record <= count; ++record) {
            Error error = cursor.Create(transaction);
            for (int field = 0; field < kFields; ++field) {
                if (field % 2) {
                    value.SetAsNumber(MakeNumber(record, field));
                } else {
                    value.SetAsUTF8(MakeText(record, field), value.GetLocale());
                }
                // Keeps the earliest error of the creation and the eight writes, so one check per
                // record is enough.
                error.KeepFirst(cursor.PutData(transaction, value, fields[field]));
            }
            Must(error);
            // The second condition commits a last, shorter batch: 2500 records would commit at
            // 1000, 2000 and 2500.
            if (record % kBatch == 0 || record == count) Must(transaction.Commit(nullptr, false));
        }
        Must(transaction.Sync());
    }

    TempDatabase db;
    std::array<DBFieldSpec, kFields> fields;
};

// The SQLite side, filled with the same values. Statements live only inside Fill and Read, so they
// are finalized before the destructor closes the connection, and the folder goes after that.
class PlainTable {
public:
    PlainTable() {
        sqlite3_open(std::string(mFolder / "plain.db").c_str(), &mDatabase);
        Execute(
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; "
            "CREATE TABLE plain (id INTEGER PRIMARY KEY, a, b, c, d, e, f, g, h)");
    }
    ~PlainTable() { sqlite3_close(mDatabase); }

    void Fill(int64_t count) {
        Execute("BEGIN");
        // NULL for the integer primary key lets SQLite assign the next id.
        const Statement insert = Prepare("INSERT INTO plain VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int64_t record = 1; record <= count; ++record) {
            for (int field = 0; field < kFields; ++field) {
                if (field % 2) {
                    // Parameters count from 1, hence the added one; the result columns in Read
                    // count from 0.
                    sqlite3_bind_int64(insert.get(), field + 1, MakeNumber(record, field));
                } else {
                    // SQLITE_TRANSIENT makes SQLite copy the text at once, which is needed because
                    // the temporary string is gone before the step runs.
                    sqlite3_bind_text(insert.get(), field + 1, MakeText(record, field).c_str(), -1, SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(insert.get());
            // A statement must be reset after its step before new values can be bound to it.
            sqlite3_reset(insert.get());
        }
        Execute("COMMIT");
    }

    int64_t Read() {
        int64_t sum = 0;
        for (const Statement rows = Prepare("SELECT a, b, c, d, e, f, g, h FROM plain");
             sqlite3_step(rows.get()) == SQLITE_ROW;) {
            for (int field = 0; field < kFields; field += 2) {
                benchmark::DoNotOptimize(sqlite3_column_text(rows.get(), field));
                // The text is fetched first, so the byte count is that of its UTF-8 form. Each
                // pass takes a text column and the number column after it.
                sum += sqlite3_column_bytes(rows.get(), field) + sqlite3_column_int64(rows.get(), field + 1);
            }
        }
        return sum;
    }

private:
    using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

    void Execute(const char* sql) { sqlite3_exec(mDatabase, sql, nullptr, nullptr, nullptr); }
    Statement Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(mDatabase, sql, -1, &statement, nullptr);
        return {statement, sqlite3_finalize};
    }

    TempFolder mFolder;
    sqlite3* mDatabase = nullptr;
};

template <class Kind>
void Create(benchmark::State& state) {
    // Built outside the loop, so setting up the schema is not timed. A second iteration would add
    // to the same table, which is why this runs with Once.
    Kind table;
    for (auto _ : state) table.Fill(state.range(0));
    Report(state);
}

void ReadPlain(benchmark::State& state) {
    PlainTable table;
    table.Fill(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(table.Read());
    Report(state);
}

void Read(benchmark::State& state) {
    Table table(state.range(0));
    DBData value;
    for (auto _ : state) {
        int64_t sum = 0;
        for (DBRecordCursor cursor(table.db.File(), kFirstOccurrence); cursor.GetNext();) {
            for (int field = 0; field < kFields; ++field) {
                cursor.GetData(value, table.fields[field]);
                // Does the same work as PlainTable::Read: the length of each text plus the value
                // of each number.
                sum += field % 2 ? value.GetAsNumber().AsLongLong() : std::ssize(value.GetAsView());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    Report(state);
}

void Sort(benchmark::State& state) {
    Table table(state.range(0));
    // Each round sorts a new result set, so none starts from an order that an earlier round left
    // behind. Field 0 has scattered numbers, so creation order is not sorted order.
    for (auto _ : state)
        Must(DBResultSet::Create(table.db.File(), kFirstOccurrence)->Sort({DBSortSpec::Entry(table.fields[0])}));
    Report(state);
}

void IndexedFind(benchmark::State& state) {
    Table table(state.range(0));
    const auto found = DBResultSet::Create(table.db.File(), kFirstOccurrence);
    const auto requests = MakeRequests(table.db.File(), kFirstOccurrence, {MakeRequest({{table.fields[1], "500"}})});
    // An untimed first find, so that work done only once does not weigh on the measured ones.
    Must(found->Find(requests));
    for (auto _ : state) Must(found->Find(requests));
}

void OpenRelatedSet(benchmark::State& state) {
    Table table(state.range(0));
    const HBAbstractKey group = AddOccurrence(table.db.File(), u"Group", kFirstTable);
    // Joins the table to itself: Group is a second occurrence of it, matched on field 1 at both
    // ends, so a record's related set is its own group.
    Relate(table.db.File(), table.fields[1], {group, table.fields[1].GetFieldKey()});
    const DBRecordCursor parent(table.db.File(), kFirstOccurrence, HBAbstractKey::FromSerial(state.range(0) / 2));
    // With 10,000 records the parent is record 5000, whose group 500 holds records 5000 to 5009.
    // Any other number than ten means the relation does not work as intended.
    if (DBRelatedSet::Create(parent, group)->GetRowCount() != kGroupSize) state.SkipWithError("wrong related records");
    for (auto _ : state) benchmark::DoNotOptimize(DBRelatedSet::Create(parent, group)->GetRowCount());
}

void Sizes(benchmark::internal::Benchmark* benchmark) { benchmark->Arg(10'000)->Arg(1'000'000)->UseRealTime(); }

void Once(benchmark::internal::Benchmark* benchmark) {
    // One iteration, because filling or reading a million records is long enough to time by
    // itself.
    benchmark->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(Create<PlainTable>)->Apply(Once);
BENCHMARK(Create<Table>)->Apply(Once);
BENCHMARK(ReadPlain)->Apply(Once);
BENCHMARK(Read)->Apply(Once);
BENCHMARK(Sort)->Apply(Once);
// A fixed count, so that the table is filled only once.
BENCHMARK(IndexedFind)->Apply(Sizes)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenRelatedSet)->Apply(Sizes)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Zelto::Test
