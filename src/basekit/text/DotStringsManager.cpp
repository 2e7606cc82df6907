#include "basekit/text/DotStringsManager.h"

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace Zelto {

/// Every id of a manager in one automaton (Aho and Corasick's), so that a search reads the text once, whatever the
/// count of ids: each state is the longest end of the text read so far that begins some id, and knows the first id,
/// in id order, that ends there or at any shorter end.
class DotStringsManager::KeyIndex {
public:
    explicit KeyIndex(const std::map<unistring, unistring>& texts) {
        mIds.reserve(texts.size());
        for (const auto& entry : texts) mIds.push_back(entry.first);
        Build();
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

    /// A state of the trie, numbered in depth-first order, so that a state's first child comes right after it. Ids
    /// are long runs of states of one child each, so that is all that most states keep; the further children of a
    /// state are found through `mEdges`.
    struct State {
        uint32_t fallback = 0;     ///< The state of the longest shorter end.
        uint32_t first = kNone;    ///< The first id, in id order, that ends here or at a shorter end.
        uint32_t nextSibling = 0;  ///< The next child of the same state, in unit order; 0 for none.
        char16_t unit = 0;         ///< The unit that leads here.
        bool hasChild = false;
    };

    static uint64_t EdgeKey(uint32_t state, char16_t unit) { return (static_cast<uint64_t>(state) << 16) | unit; }

    /// The ids come in code-unit order, so each shares with the one before it the states of their common beginning,
    /// and its own states follow them, each the first child of the one before.
    void Build() {
        mStates.emplace_back();
        std::vector<uint32_t> path{0};  // the states of the last id read, by depth
        View last;
        for (uint32_t rank = 0; rank < mIds.size(); ++rank) {
            const View id = mIds[rank].view();
            if (id.empty()) continue;
            size_t common = 0;
            while (common < id.size() && common < last.size() && id[common] == last[common]) ++common;
            // The state of the last id at the depth after the common part is the new one's elder sibling.
            const uint32_t elder = path.size() > common + 1 ? path[common + 1] : 0;
            path.resize(common + 1);
            for (size_t depth = common; depth < id.size(); ++depth) {
                const uint32_t parent = path.back();
                const auto state = static_cast<uint32_t>(mStates.size());
                mStates.push_back({0, kNone, 0, id[depth], false});
                if (depth == common && elder) {
                    mStates[elder].nextSibling = state;
                    mEdges.emplace(EdgeKey(parent, id[depth]), state);
                }
                mStates[parent].hasChild = true;
                path.push_back(state);
            }
            mStates[path.back()].first = std::min(mStates[path.back()].first, rank);
            last = id;
        }
    }

    uint32_t Edge(uint32_t state, char16_t unit) const {
        if (!mStates[state].hasChild) return kNone;
        if (mStates[state + 1].unit == unit) return state + 1;
        if (mStates[state + 1].nextSibling == 0) return kNone;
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
        std::vector<uint32_t> queue;
        queue.reserve(mStates.size());
        const auto children = [&](uint32_t state, auto visit) {
            if (!mStates[state].hasChild) return;
            for (uint32_t child = state + 1; child != 0; child = mStates[child].nextSibling) visit(child);
        };
        children(0, [&](uint32_t child) { queue.push_back(child); });
        for (size_t at = 0; at < queue.size(); ++at) {
            const uint32_t state = queue[at];
            children(state, [&](uint32_t child) {
                const uint32_t fallback = Next(mStates[state].fallback, mStates[child].unit);
                mStates[child].fallback = fallback;
                mStates[child].first = std::min(mStates[child].first, mStates[fallback].first);
                queue.push_back(child);
            });
        }
    }

    std::vector<unistring> mIds;
    std::vector<State> mStates;
    /// The children of a state but its first, by the state and the unit that leads to them.
    std::unordered_map<uint64_t, uint32_t> mEdges;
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
