/*
 * Ranks records by the cosine between a stored embedding and the query vector. Run reads the field
 * record by record, drops what has no usable embedding or misses the threshold, then sorts and
 * cuts the rest. The scored pairs stay in mScores, from which GetResultJson builds its text, so
 * Run has to come first.
 */
#include "datacore/records/find/DBSemanticFind.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "datacore/calc/DBData.h"
#include "datacore/calc/DBJson.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/find/DBEmbeddingConverter.h"
#include "datacore/records/find/RecordProgress.h"
#include "datacore/records/sets/DBResultSet.h"

namespace Zelto {
namespace {

// `b` must be at least as long as `a`, whose length sets how far both are read.
double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

}  // namespace

DBSemanticFind::DBSemanticFind(const DBFileUser& file, const Locale& locale, const HBAbstractKey& table,
                               const DBFieldSpec& field, std::vector<double> vector, int64_t count, double threshold,
                               Condition condition, Type type, bool saveResult)
    : mFile(file),
      mLocale(locale),
      mTable(table),
      mField(field),
      mVector(std::move(vector)),
      mCount(count),
      mThreshold(threshold),
      mCondition(condition),
      mType(type),
      mSaveResult(saveResult) {}

bool DBSemanticFind::MeetsCondition(double similarity) const {
    // This has to precede the comparisons: under kLess, no cosine would be below -9.
    if (mThreshold == kNoThreshold) return true;
    switch (mCondition) {
        case Condition::kGreater: return similarity > mThreshold;
        case Condition::kEqual: return std::abs(similarity - mThreshold) <= kEqualTolerance;
        case Condition::kGreaterOrEqual: return similarity >= mThreshold;
        case Condition::kLess: return similarity < mThreshold;
        case Condition::kLessOrEqual: return similarity <= mThreshold;
        default: return true;
    }
}

Error DBSemanticFind::Run(const DBRidList& foundSet, std::vector<DBRecordId>& best) {
    mScores.clear();
    DBRecordCursor cursor(DBResultSet::Create(mFile, mTable, KNull, mType == Type::kFoundSet ? &foundSet : nullptr));
    RecordProgress progress(cursor.GetRowCount());
    const double length = std::sqrt(Dot(mVector, mVector));
    DBData value;
    // Clearing in the loop's last clause also covers each `continue`, so no record sees the
    // numbers of the one before.
    for (std::vector<double> vector; cursor.GetNext(); vector.clear()) {
        if (!progress.Step()) return Error::kUserCanceled;
        const Error error = cursor.GetData(value, mField);
        if (error && !IsReadDenied(error) && error != Error::kRecordMissing) return error;
        // The length check guards the Dot calls below.
        if (error || DBEmbeddingConverter::GetEmbeddings(value, vector) || vector.size() != mVector.size()) continue;
        // For (3, 4) and (4, 3) this is 24 / (5 * 5) = 0.96.
        const double similarity = Dot(vector, mVector) / (length * std::sqrt(Dot(vector, vector)));
        // A vector of zeros divides 0 by 0, and the result that is not finite is dropped here.
        // Rounding can lift parallel vectors slightly above 1, which the clamp takes back before
        // the threshold is applied.
        if (!std::isfinite(similarity) || !MeetsCondition(std::clamp(similarity, -1.0, 1.0))) continue;
        mScores.emplace_back(std::clamp(similarity, -1.0, 1.0), cursor.GetRecordId());
    }
    // Only the similarity is compared, so records that score the same keep the cursor's order.
    std::ranges::stable_sort(mScores, std::greater(), &std::pair<double, DBRecordId>::first);
    // Cutting after the sort drops the least similar, whichever condition was set.
    if (mCount > 0 && std::ssize(mScores) > mCount) mScores.resize(mCount);
    best.clear();
    for (const auto& [similarity, id] : mScores) best.push_back(id);
    return {};
}

bool DBSemanticFind::GetResultJson(DBData& json) const {
    if (!mSaveResult) return false;
    Json::Value results(Json::arrayValue);
    for (const auto& [similarity, id] : mScores) {
        Json::Value& result = results.append(Json::objectValue);
        result["recordId"] = std::to_string(id);
        result["similarity"] =
            DBJson::MakeNumber(FixPt(similarity).AsUnistring(Locale(Locale::Type::kCanonical)).ToUTF8());
    }
    std::string text;
    DBJson::Write(results, text);
    return !json.SetAsUTF8(text, mLocale);
}

}  // namespace Zelto
