#include "basekit/text/DotStringsManager.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>

namespace Zelto {

/// Every id of a manager in one automaton (Aho and Corasick's), so that a search reads the text once, whatever the
/// count of ids: each state is the longest end of the text read so far that begins some id, and knows the first id,
/// in id order, that ends there or at any shorter end.
class DotStringsManager::KeyIndex {
public:
    explicit KeyIndex(const std::map<unistring, unistring>& texts) {
        mStates.emplace_back();
        for (const auto& entry : texts) {
            const uint32_t rank = static_cast<uint32_t>(mIds.size());
            mIds.push_back(entry.first);
            uint32_t state = 0;
            for (const char16_t unit : entry.first.view()) state = Child(state, unit);
            if (!entry.first.empty()) mStates[state].first = std::min(mStates[state].first, rank);
        }
        LinkFallbacks();
    }

    /// The first id, in id order, that occurs in the text; null for none.
    const unistring* Find(View text) const {
        uint32_t state = 0;
        uint32_t first = kNone;
        for (const char16_t unit : text) {
            state = Next(state, unit);
            first = std::min(first, mStates[state].first);
            if (first == 0) break;
        }
        return first == kNone ? nullptr : &mIds[first];
    }

private:
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    struct State {
        uint32_t fallback = 0;  ///< The state of the longest shorter end.
        uint32_t first = kNone;
    };

    static uint64_t EdgeKey(uint32_t state, char16_t unit) { return (static_cast<uint64_t>(state) << 16) | unit; }

    /// The state after `unit` in the trie, made when missing.
    uint32_t Child(uint32_t state, char16_t unit) {
        const auto [edge, made] = mEdges.try_emplace(EdgeKey(state, unit), static_cast<uint32_t>(mStates.size()));
        if (made) {
            mStates.emplace_back();
            mChildren.resize(mStates.size());
            mChildren[state].push_back(unit);
        }
        return edge->second;
    }

    uint32_t Edge(uint32_t state, char16_t unit) const {
        const auto edge = mEdges.find(EdgeKey(state, unit));
        return edge == mEdges.end() ? kNone : edge->second;
    }

    uint32_t Next(uint32_t state, char16_t unit) const {
        for (;;) {
            if (const uint32_t next = Edge(state, unit); next != kNone) return next;
            if (state == 0) return 0;
            state = mStates[state].fallback;
        }
    }

    /// Breadth first, so that a state's fallback, being shallower, is complete before the state.
    void LinkFallbacks() {
        mChildren.resize(mStates.size());
        std::deque<uint32_t> queue;
        for (const char16_t unit : mChildren[0]) queue.push_back(Edge(0, unit));
        while (!queue.empty()) {
            const uint32_t state = queue.front();
            queue.pop_front();
            for (const char16_t unit : mChildren[state]) {
                const uint32_t child = Edge(state, unit);
                mStates[child].fallback = Next(mStates[state].fallback, unit);
                mStates[child].first = std::min(mStates[child].first, mStates[mStates[child].fallback].first);
                queue.push_back(child);
            }
        }
        mChildren.clear();
        mChildren.shrink_to_fit();
    }

    std::vector<unistring> mIds;
    std::vector<State> mStates;
    std::unordered_map<uint64_t, uint32_t> mEdges;
    /// While the automaton is made: the units that lead out of each state.
    std::vector<std::vector<char16_t>> mChildren;
};

unistring DotStringsManager::DeriveStringID(View prefix, View text) {
    unistring id(prefix);
    return id.append(text);
}

unistring DotStringsManager::SetValueToMap(View prefix, const unistring& value, bool add, DotStringsManager* manager) {
    if (!manager || !value.ContainsNonSpace()) return value;
    unistring id = DeriveStringID(prefix, value);
    // No strings file could carry the id.
    if (id.size() > kMaxIdLength) return value;
    if (manager->HasMapKey(id)) return id;
    if (!add) return value;
    manager->UpdateMapValue(id, value);
    return id;
}

unistring DotStringsManager::GetMapValue(View id) const {
    const auto found = mTexts.find(unistring(id));
    return found == mTexts.end() ? unistring() : found->second;
}

unistring DotStringsManager::GetMapKey(View text) const {
    for (const auto& [id, value] : mTexts) {
        if (value.view() == text) return id;
    }
    return {};
}

std::vector<unistring> DotStringsManager::GetMapKeys(View text) const {
    std::vector<unistring> ids;
    for (const auto& [id, value] : mTexts) {
        if (value.view() == text) ids.push_back(id);
    }
    return ids;
}

unistring DotStringsManager::ContainsMapKeyInString(View text) const {
    if (mTexts.empty() || text.empty()) return {};
    if (!mKeyIndex) mKeyIndex = std::make_shared<const KeyIndex>(mTexts);
    const unistring* id = mKeyIndex->Find(text);
    return id ? *id : unistring();
}

bool DotStringsManager::UpdateMapValue(View id, const unistring& text) {
    if (id.empty()) return false;
    if (mTexts.insert_or_assign(unistring(id), text).second) mKeyIndex.reset();
    return true;
}

bool DotStringsManager::RemoveMapKey(View id) {
    if (mTexts.erase(unistring(id)) == 0) return false;
    mKeyIndex.reset();
    return true;
}

}  // namespace Zelto
