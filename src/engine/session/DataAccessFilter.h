#pragma once

#include <cstdint>

namespace Zelto {

class TFSession;
class TFWindowModel;

/// For a scope, makes a window the context of the session's formulas. With `showEdits` they also see the value that is
/// being typed there.
class DataAccessFilter {
public:
    DataAccessFilter(TFSession& session, const TFWindowModel* window, bool showEdits);
    DataAccessFilter(const TFWindowModel& window, bool showEdits);
    DataAccessFilter(const DataAccessFilter&) = delete;
    DataAccessFilter& operator=(const DataAccessFilter&) = delete;
    ~DataAccessFilter();

private:
    TFSession& mSession;
    const uint64_t mID;
};

}  // namespace Zelto
