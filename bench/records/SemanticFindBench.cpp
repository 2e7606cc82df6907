// Semantic find over stored embeddings of 768 numbers, kept in containers in their binary form: the ten records most
// like a query vector, by cosine similarity.

#include <benchmark/benchmark.h>

#include <random>

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/find/DBEmbeddingConverter.h"
#include "datacore/records/find/DBSemanticFind.h"
#include "datacore/records/sets/DBResultSet.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto::Test {
namespace {

constexpr size_t kDimension = 768;
constexpr int64_t kBatch = 1000;

// Takes the generator by reference so that its state moves on and each call gives a different
// vector.
std::vector<double> RandomVector(std::mt19937& random) {
    std::normal_distribution<double> number;
    std::vector<double> vector(kDimension);
    for (double& value : vector) value = number(random);
    return vector;
}

// Fills a table with one random embedding per record, then times finds that each bring a new query
// vector. Only the finds are timed; filling and listing the records come before the loop.
void SemanticFind(benchmark::State& state) {
    const int64_t count = state.range(0);
    TempDatabase db;
    const DBFieldSpec field = AddField(db.File(), kFirstOccurrence, u"Embedding", DBDataType::kContainer);
    // The fixed seed gives each run the same stored vectors and the same sequence of queries, so
    // that timings can be compared.
    std::mt19937 random(42);
    {
        DBTransaction transaction(true);
        transaction.SetSyncDeferred(true);
        DBRecordCursor cursor(db.File(), kFirstOccurrence);
        DBData value(db.File());
        for (int64_t record = 1; record <= count; ++record) {
            Must(cursor.Create(transaction));
            Must(DBEmbeddingConverter::ConvertEmbeddingToBinary(RandomVector(random), value));
            Must(cursor.PutData(transaction, value, field));
            // Commits every full batch and whatever remains at the end.
            if (record % kBatch == 0 || record == count) Must(transaction.Commit(nullptr, false));
        }
        Must(transaction.Sync());
    }
    const std::shared_ptr<DBResultSet> all = DBResultSet::Create(db.File(), kFirstOccurrence);
    // Fetched once, since the set of records to search is the same for each query.
    const DBRidList records = all->GetRidList();
    for (auto _ : state) {
        // Drawing the 768 numbers of the query falls within the measured time.
        DBSemanticFind find(db.File(), db.File().GetLocale(), kFirstOccurrence, field, RandomVector(random), 10,
                            DBSemanticFind::kNoThreshold, DBSemanticFind::Condition::kGreater,
                            DBSemanticFind::Type::kAllRecords, false);
        std::vector<DBRecordId> best;
        // A true result is an error. Fewer than ten matches is also a failure, because no
        // threshold is set and even the smallest table has 10,000 records.
        if (find.Run(records, best) || best.size() != 10) state.SkipWithError("the find failed");
    }
    // Items are the records searched, not the ten found.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(SemanticFind)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace Zelto::Test
