/*
 * Keeps one running count for each exact pair of keys, under one mutex for both maps, so a tag
 * recorded without a detail is counted apart from the same tag with one.
 */
#include "datacore/hosting/DBAnalyticsManager.h"

namespace Zelto {

void DBAnalyticsManager::RecordTag(const unistring& tag, const unistring& detail) {
    const std::lock_guard lock(mMutex);
    ++mTags[{tag, detail}];
}

void DBAnalyticsManager::RecordEvent(int32_t event, uint32_t value) {
    const std::lock_guard lock(mMutex);
    ++mEvents[{event, value}];
}

size_t DBAnalyticsManager::GetTagCount(const unistring& tag, const unistring& detail) const {
    const std::lock_guard lock(mMutex);
    // Looks the pair up without inserting it, so asking about one never recorded answers 0 and
    // leaves the map unchanged.
    const auto entry = mTags.find({tag, detail});
    return entry == mTags.end() ? 0 : entry->second;
}

size_t DBAnalyticsManager::GetEventCount(int32_t event, uint32_t value) const {
    const std::lock_guard lock(mMutex);
    const auto entry = mEvents.find({event, value});
    return entry == mEvents.end() ? 0 : entry->second;
}

}  // namespace Zelto
