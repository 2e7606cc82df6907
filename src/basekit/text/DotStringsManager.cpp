#include "basekit/text/DotStringsManager.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace Zelto {

/// Every id of a manager in one automaton (Aho and Corasick's), so that a search reads the text once, whatever the
/// count of ids: each place of the automaton is the longest end of the text read so far that begins some id, and knows
/// the first id, in id order, that ends there or at any shorter end.
///
/// The automaton costs what its ids branch, not what they hold: its trie keeps a node only where an id ends or where
/// ids part, and reads the run of units that leads to a node from an id that passes it, which the manager holds. A
/// place inside a run keeps a record only where its fallback, the longest shorter end that begins an id, is longer than
/// one unit; the other places, nearly all of those of long ids, fall back to their last unit alone, or to the root.
class DotStringsManager::KeyIndex {
public:
    /// The index views the ids of `texts`, which must outlive it unchanged.
    explicit KeyIndex(const std::map<unistring, unistring>& texts) {
        mIds.reserve(texts.size());
        for (const auto& entry : texts) mIds.push_back(entry.first.view());
        std::vector<uint32_t> parents;
        BuildTrie(parents);
        LinkFallbacks(parents);
    }

    /// The first id, in id order, that occurs in the text; none for none.
    std::optional<View> Find(View text) const {
        Place place;
        uint32_t first = kNone;
        for (size_t at = 0; at < text.size() && first != 0;) {
            const Node& node = mNodes[place.node];
            if (place.node == kRoot) {
                // Most units of most texts begin no id.
                while (at < text.size() && mRootChildren[text[at]] == kNone) ++at;
                if (at == text.size()) break;
                place = {mRootChildren[text[at++]], 1};
                first = std::min(first, First(place));
            } else if (place.depth < node.depth && node.run == kNone) {
                // Inside a run whose places fall back to their last units alone: as far along it as the text goes.
                uint32_t depth = place.depth;
                for (; depth < node.depth && at < text.size() && node.units[depth] == text[at]; ++depth, ++at) {
                    if (mRootChildren[text[at]] != kNone) first = std::min(first, FirstOfUnit(text[at]));
                }
                if (depth == place.depth) {
                    place = Fallback(place);  // where the text parts from the run, its unit is read again from there
                    continue;
                }
                place.depth = depth;
                if (depth == node.depth) first = std::min(first, node.first);
            } else {
                place = Next(place, text[at++]);
                first = std::min(first, First(place));
            }
        }
        if (first == kNone) return std::nullopt;
        return mIds[first];
    }

private:
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    static constexpr uint32_t kRoot = 0;

    /// A place of the automaton: `depth` units from the root on the way to `node`, and past the node above it; the
    /// node itself where `depth` is the node's.
    struct Place {
        uint32_t node = kRoot;
        uint32_t depth = 0;
        bool operator==(const Place&) const = default;
    };

    struct Node {
        const char16_t* units = nullptr;  ///< Those of an id that passes here, which lead to the node.
        uint32_t depth = 0;               ///< The length of what leads here from the root.
        uint32_t above = 0;               ///< The depth of the node above.
        uint32_t first = kNone;           ///< The first id, in id order, that ends here or at a shorter end.
        Place fallback;                   ///< The longest shorter end that begins an id.
        uint32_t run = kNone;             ///< The records of the places that lead here, in `mRuns`; none for none.
    };

    /// A place inside a run whose fallback is longer than one unit.
    struct Record {
        uint32_t depth = 0;
        uint32_t first = kNone;
        Place fallback;
    };

    /// The records of the places of one run. A few are kept by depth; where they are many, each place of the run has a
    /// code instead: none, the node that it falls back to, or `kRecordCode` and its record, for a fallback between
    /// nodes.
    struct Run {
        std::vector<Record> records;
        std::vector<uint32_t> codes;
        bool dense = false;
    };
    static constexpr uint32_t kRecordCode = uint32_t{1} << 31;
    /// Fewer records than these are kept by depth whatever the run.
    static constexpr size_t kLeastDenseRecords = 16;

    /// The children of nodes by node and unit, in one table probed in place, so that a step costs one look.
    class EdgeTable {
    public:
        uint32_t Find(uint64_t key) const {
            if (mSlots.empty()) return kNone;
            for (size_t at = SlotOf(key);; at = (at + 1) & (mSlots.size() - 1)) {
                if (mSlots[at].child == kNone || mSlots[at].key == key) return mSlots[at].child;
            }
        }

        void Set(uint64_t key, uint32_t child) {
            if ((mCount + 1) * 2 > mSlots.size()) Grow();
            for (size_t at = SlotOf(key);; at = (at + 1) & (mSlots.size() - 1)) {
                Slot& slot = mSlots[at];
                if (slot.child == kNone) ++mCount;
                if (slot.child == kNone || slot.key == key) {
                    slot = {key, child};
                    return;
                }
            }
        }

    private:
        struct Slot {
            uint64_t key = 0;
            uint32_t child = kNone;
        };

        /// 2^64 over the golden ratio: a multiple of it spreads keys that differ in few bits over the slots.
        static constexpr uint64_t kSpread = 0x9E3779B97F4A7C15u;

        size_t SlotOf(uint64_t key) const { return (key * kSpread) >> mShift; }

        void Grow() {
            std::vector<Slot> slots(std::max<size_t>(16, mSlots.size() * 2));
            slots.swap(mSlots);
            mShift = 64 - std::countr_zero(mSlots.size());
            mCount = 0;
            for (const Slot& slot : slots) {
                if (slot.child != kNone) Set(slot.key, slot.child);
            }
        }

        std::vector<Slot> mSlots;  // a power of two of them, at most half used
        size_t mCount = 0;
        int mShift = 64;
    };

    static uint64_t EdgeKey(uint32_t node, char16_t unit) { return (static_cast<uint64_t>(node) << 16) | unit; }

    static char16_t UnitAt(const Node& node, uint32_t depth) { return node.units[depth]; }
    bool IsNode(Place place) const { return place.depth == mNodes[place.node].depth; }

    uint32_t Child(uint32_t node, char16_t unit) const {
        if (node == kRoot) return mRootChildren[unit];
        return mEdges.Find(EdgeKey(node, unit));
    }

    void SetChild(uint32_t node, char16_t unit, uint32_t child) {
        if (node == kRoot) {
            mRootChildren[unit] = child;
        } else {
            mEdges.Set(EdgeKey(node, unit), child);
        }
    }

    /// Whether a place inside a run has a record, which then gives its fallback and its first id.
    bool Recorded(Place place, Place& fallback, uint32_t& first) const {
        const Node& node = mNodes[place.node];
        if (node.run == kNone) return false;
        const Run& run = mRuns[node.run];
        if (!run.dense) {
            const auto found =
                std::lower_bound(run.records.begin(), run.records.end(), place.depth,
                                 [](const Record& record, uint32_t depth) { return record.depth < depth; });
            if (found == run.records.end() || found->depth != place.depth) return false;
            fallback = found->fallback;
            first = found->first;
            return true;
        }
        const size_t at = place.depth - node.above - 1;
        const uint32_t code = at < run.codes.size() ? run.codes[at] : kNone;
        if (code == kNone) return false;
        if (code & kRecordCode) {
            const Record& record = run.records[code & ~kRecordCode];
            fallback = record.fallback;
            first = record.first;
        } else {
            fallback = {code, mNodes[code].depth};
            first = mNodes[code].first;
        }
        return true;
    }

    /// Records the place at `depth` of the run that leads to `at`; the places of a run come in the order of their
    /// depths. A run whose records would take more room than a code for each of its places takes codes.
    void AddRecord(Node& at, uint32_t depth, uint32_t first, Place fallback) {
        if (at.run == kNone) {
            at.run = static_cast<uint32_t>(mRuns.size());
            mRuns.emplace_back();
        }
        Run& run = mRuns[at.run];
        if (!run.dense && run.records.size() >= kLeastDenseRecords &&
            run.records.size() * sizeof(Record) > (depth - at.above) * sizeof(uint32_t)) {
            std::vector<Record> sparse;
            sparse.swap(run.records);
            run.dense = true;
            run.codes.reserve(at.depth - at.above - 1);
            for (const Record& record : sparse) AddCode(at, run, record.depth, record.first, record.fallback);
        }
        if (run.dense) {
            AddCode(at, run, depth, first, fallback);
        } else {
            run.records.push_back({depth, first, fallback});
        }
    }

    void AddCode(const Node& at, Run& run, uint32_t depth, uint32_t first, Place fallback) {
        run.codes.resize(depth - at.above - 1, kNone);
        if (IsNode(fallback)) {
            run.codes.push_back(fallback.node);
            return;
        }
        run.codes.push_back(kRecordCode | static_cast<uint32_t>(run.records.size()));
        run.records.push_back({depth, first, fallback});
    }

    /// The place of the one unit alone; the root where no id begins with it.
    Place PlaceOfUnit(char16_t unit) const {
        const uint32_t child = mRootChildren[unit];
        return child == kNone ? Place{} : Place{child, 1};
    }

    /// The id of the one unit alone, where there is one.
    uint32_t FirstOfUnit(char16_t unit) const {
        const uint32_t child = mRootChildren[unit];
        return child != kNone && mNodes[child].depth == 1 ? mNodes[child].first : kNone;
    }

    /// A place without a record falls back to its last unit alone, which is the longest shorter end that begins an
    /// id wherever none longer does.
    Place Fallback(Place place) const {
        if (IsNode(place)) return mNodes[place.node].fallback;
        Place fallback;
        if (uint32_t first; Recorded(place, fallback, first)) return fallback;
        return place.depth > 1 ? PlaceOfUnit(UnitAt(mNodes[place.node], place.depth - 1)) : Place{};
    }

    uint32_t First(Place place) const {
        if (IsNode(place)) return mNodes[place.node].first;
        Place fallback;
        if (uint32_t first; Recorded(place, fallback, first)) return first;
        return place.depth > 1 ? FirstOfUnit(UnitAt(mNodes[place.node], place.depth - 1)) : kNone;
    }

    Place Next(Place place, char16_t unit) const {
        for (;;) {
            const Node& node = mNodes[place.node];
            if (place.depth < node.depth) {
                if (UnitAt(node, place.depth) == unit) return {place.node, place.depth + 1};
            } else if (const uint32_t child = Child(place.node, unit); child != kNone) {
                return {child, place.depth + 1};
            }
            if (place.node == kRoot) return {};
            place = Fallback(place);
        }
    }

    /// The ids come in code-unit order, so each parts from the one before it where their common beginning ends: at a
    /// node of the one before, or inside the run that leads to one, which is then split there.
    void BuildTrie(std::vector<uint32_t>& parents) {
        mNodes.emplace_back();
        parents.push_back(kRoot);
        mRootChildren.assign(size_t{1} << 16, kNone);
        std::vector<uint32_t> path{kRoot};  // the nodes of the last id, from the root
        View last;
        for (uint32_t rank = 0; rank < mIds.size(); ++rank) {
            const View id = mIds[rank];
            if (id.empty()) continue;
            const auto common =
                static_cast<uint32_t>(std::mismatch(id.begin(), id.end(), last.begin(), last.end()).first - id.begin());
            while (path.size() > 1 && mNodes[path[path.size() - 2]].depth >= common) path.pop_back();
            if (const uint32_t below = path.back(); mNodes[below].depth > common) {
                const uint32_t parent = path[path.size() - 2];
                const auto split = static_cast<uint32_t>(mNodes.size());
                mNodes.push_back({mNodes[below].units, common, mNodes[below].above, kNone, {}});
                parents.push_back(parent);
                SetChild(parent, UnitAt(mNodes[split], mNodes[split].above), split);
                mNodes[below].above = common;
                parents[below] = split;
                SetChild(split, UnitAt(mNodes[below], common), below);
                path.back() = split;
            }
            const auto leaf = static_cast<uint32_t>(mNodes.size());
            mNodes.push_back({id.data(), static_cast<uint32_t>(id.size()), common, rank, {}});
            parents.push_back(path.back());
            SetChild(path.back(), id[common], leaf);
            path.push_back(leaf);
            last = id;
        }
    }

    /// Depth by depth, so that a place's fallback, being shallower, is complete before the place: the fallback of a
    /// place is where that of the place before it goes on the place's unit.
    void LinkFallbacks(const std::vector<uint32_t>& parents) {
        // The nodes but the root, by the depth where their runs start.
        std::vector<uint32_t> byStart(mNodes.size() - 1);
        for (uint32_t node = 1; node < mNodes.size(); ++node) byStart[node - 1] = node;
        std::ranges::sort(byStart, [&](uint32_t a, uint32_t b) {
            return std::pair(mNodes[a].above, a) < std::pair(mNodes[b].above, b);
        });

        std::vector<std::pair<uint32_t, Place>> runs;  // the runs that reach this depth, with their last fallback
        auto starting = byStart.begin();
        for (uint32_t depth = 1; starting != byStart.end() || !runs.empty(); ++depth) {
            for (; starting != byStart.end() && mNodes[*starting].above + 1 == depth; ++starting) {
                runs.emplace_back(*starting, mNodes[parents[*starting]].fallback);
            }
            size_t kept = 0;
            for (auto [node, fallback] : runs) {
                Node& at = mNodes[node];
                fallback = depth == 1 ? Place{} : Next(fallback, UnitAt(at, depth - 1));
                if (depth == at.depth) {
                    at.fallback = fallback;
                    at.first = std::min(at.first, First(fallback));
                    continue;
                }
                if (fallback.depth > 1) AddRecord(at, depth, First(fallback), fallback);
                runs[kept++] = {node, fallback};
            }
            runs.resize(kept);
        }
        for (Run& run : mRuns) {
            run.records.shrink_to_fit();
            run.codes.shrink_to_fit();
        }
    }

    std::vector<View> mIds;
    std::vector<Node> mNodes;
    /// The children of the root, by unit; those of the other nodes are in `mEdges`.
    std::vector<uint32_t> mRootChildren;
    EdgeTable mEdges;
    std::vector<Run> mRuns;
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
    const std::optional<View> id = mKeyIndex->Find(text);
    return id ? unistring(*id) : unistring();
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
