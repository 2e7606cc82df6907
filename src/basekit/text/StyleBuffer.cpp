/*
 * Keeps a sorted vector of style runs in step with a text by cutting and mending it. Split makes
 * runs begin exactly at the edges of a range, the runs between are changed, dropped or inserted,
 * and Normalize then merges equal neighbours and drops runs of no length. Modify and Replace both
 * follow that order, and Merge is a series of Modify calls, one for each source run. Move and Read
 * put in new starts and leave the mending to Normalize.
 */
#include "basekit/text/StyleBuffer.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/CharacterStyle.h"
#include "basekit/text/ParagraphStyle.h"

#include <algorithm>

namespace Zelto {

template <class Style>
auto StyleBuffer<Style>::FindRun(size_t position) const -> const Run& {
    static const Run kPlain{};
    // Takes the first run that starts past the position and steps back one: with starts 0, 5 and
    // 9, position 5 finds 9 and returns the run at 5. Stepping back needs the first run to start
    // at 0.
    return mRuns.empty() ? kPlain : std::ranges::upper_bound(mRuns, position, {}, &Run::start)[-1];
}

template <class Style>
size_t StyleBuffer<Style>::GetNextRunStart(size_t position) const {
    const auto next = std::ranges::upper_bound(mRuns, position, {}, &Run::start);
    return next == mRuns.end() ? kEnd : next->start;
}

template <class Style>
size_t StyleBuffer<Style>::Split(size_t position) {
    if (mRuns.empty()) mRuns.emplace_back();
    if (position >= kEnd) return mRuns.size();
    const size_t index = &FindRun(position) - mRuns.data();
    if (mRuns[index].start == position) return index;
    mRuns.insert(mRuns.begin() + index + 1, Run{static_cast<uint32_t>(position), mRuns[index].style});
    return index + 1;
}

template <class Style>
void StyleBuffer<Style>::Normalize(size_t first) {
    size_t kept = first;
    for (size_t i = first; i < mRuns.size(); ++i) {
        // Of runs with the same start only the last holds any units, so starts 0, 3, 3, 7 lose the
        // first 3.
        const bool isEmpty = i + 1 < mRuns.size() && mRuns[i + 1].start == mRuns[i].start;
        if (isEmpty || (kept > 0 && mRuns[kept - 1].style == mRuns[i].style)) continue;
        if (kept != i) mRuns[kept] = std::move(mRuns[i]);
        ++kept;
    }
    mRuns.resize(kept);
    if (kept == 1 && mRuns.front().style == Style()) mRuns.clear();
}

template <class Style>
void StyleBuffer<Style>::Modify(size_t from, size_t to, const std::function<void(Style&)>& change) {
    if (from >= to) return;
    const size_t first = Split(from);
    for (size_t i = first, last = Split(to); i < last; ++i) change(mRuns[i].style);
    Normalize(first);
}

template <class Style>
void StyleBuffer<Style>::Merge(size_t from, size_t to, const StyleBuffer& source, size_t sourceFrom,
                               void (*combine)(Style&, const Style&)) {
    if (empty() && source.empty()) return;
    while (from < to) {
        const Style& style = source.FindRun(sourceFrom).style;
        const size_t next = source.GetNextRunStart(sourceFrom);
        // With from 10, to 20, sourceFrom 1 and source runs at 0 and 4, the first piece is 10 to
        // 13 and the second, in the open last run, 13 to 20.
        const size_t end = next == kEnd ? to : std::min(to, from + (next - sourceFrom));
        Modify(from, end, [&](Style& own) { combine(own, style); });
        from = end;
        sourceFrom = next;
    }
}

template <class Style>
void StyleBuffer<Style>::Replace(size_t from, size_t to, size_t length, size_t textLength) {
    const bool reachesEnd = from + length == textLength;
    if (mRuns.empty() || (reachesEnd && from == to)) return;
    // Copied, as the cuts below may move or erase the run that it is in.
    const Style inserted = FindRun(from < to || from == 0 ? from : from - 1).style;
    const size_t first = Split(from);
    // A replacement that reaches the end also drops a run that starts there, so that the inserted
    // style holds for later text.
    const size_t last = reachesEnd ? mRuns.size() : Split(to);
    auto tail = mRuns.erase(mRuns.begin() + first, mRuns.begin() + last);
    for (auto run = tail; run != mRuns.end(); ++run)
        run->start = static_cast<uint32_t>(run->start - to + from + length);
    if (length > 0) mRuns.insert(tail, Run{static_cast<uint32_t>(from), inserted});
    Normalize(first);
}

template <class Style>
void StyleBuffer<Style>::Move(const std::function<size_t(size_t)>& map) {
    for (Run& run : mRuns) run.start = static_cast<uint32_t>(map(run.start));
    Normalize();
}

template <class Style>
void StyleBuffer<Style>::Write(SwapOStream& out) const {
    out.WriteVarInt(mRuns.size());
    for (const Run& run : mRuns) out.WriteVarInt(run.start) << run.style;
}

template <class Style>
void StyleBuffer<Style>::Read(SwapIStream& in, size_t textLength) {
    mRuns.clear();
    for (uint64_t count = in.ReadVarInt(); count > 0 && in; --count) {
        const uint64_t start = in.ReadVarInt();
        if (start > textLength || (mRuns.empty() ? start != 0 : start <= mRuns.back().start)) in.SetFailed();
        mRuns.push_back({static_cast<uint32_t>(start), in.Read<Style>()});
    }
    if (!in) mRuns.clear();
    Normalize();
}

// The member definitions are visible only here, so a style needs a line of its own to be linked.
template class StyleBuffer<CharacterStyle>;
template class StyleBuffer<ParagraphStyle>;

}  // namespace Zelto
