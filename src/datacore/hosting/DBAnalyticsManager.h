#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "basekit/text/unistring.h"

namespace Zelto {

/// Counts the use of features by one file user. The counts stay in memory and are sent nowhere. Thread-safe.
class DBAnalyticsManager {
public:
    void RecordTag(const unistring& tag, const unistring& detail = {});
    void RecordEvent(int32_t event, uint32_t value);

    size_t GetTagCount(const unistring& tag, const unistring& detail = {}) const;
    size_t GetEventCount(int32_t event, uint32_t value) const;

private:
    mutable std::mutex mMutex;
    std::map<std::pair<unistring, unistring>, size_t> mTags;
    std::map<std::pair<int32_t, uint32_t>, size_t> mEvents;
};

}  // namespace Zelto
