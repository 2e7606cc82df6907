#pragma once

#include <vector>

#include "basekit/core/Error.h"
#include "basekit/locale/Locale.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

class DBData;
class DBFileUser;

/// A search for the records whose embedding is most like a vector, by cosine similarity.
class DBSemanticFind {
public:
    /// How the similarity must compare with the threshold, in the order in which a step offers them after "greater".
    /// Equal means within kEqualTolerance.
    enum class Condition { kGreater = 0, kLess = 1, kEqual = 2, kGreaterOrEqual = 3, kLessOrEqual = 4 };
    static constexpr double kEqualTolerance = 1e-9;
    /// Which records are searched.
    enum class Type { kAllRecords = 0, kFoundSet = 1 };

    /// Below every similarity, so that every record meets any condition with it.
    static constexpr double kNoThreshold = -9.0;

    /// A `count` of 0 keeps every record that meets the condition.
    DBSemanticFind(const DBFileUser& file, const Locale& locale, const HBAbstractKey& table, const DBFieldSpec& field,
                   std::vector<double> vector, int64_t count, double threshold, Condition condition, Type type,
                   bool saveResult);

    /// The best of the records, the most similar first. Those without an embedding of the vector's length do not match.
    Error Run(const DBRidList& foundSet, std::vector<DBRecordId>& best);
    /// [{"recordId": "7", "similarity": 0.9}, ...] of the last run. False unless the result was to be saved.
    bool GetResultJson(DBData& json) const;

private:
    bool MeetsCondition(double similarity) const;

    const DBFileUser& mFile;
    Locale mLocale;
    HBAbstractKey mTable;
    DBFieldSpec mField;
    std::vector<double> mVector;
    int64_t mCount;
    double mThreshold;
    Condition mCondition;
    Type mType;
    bool mSaveResult;
    std::vector<std::pair<double, DBRecordId>> mScores;
};

}  // namespace Zelto
