#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Zelto {

class SwapIStream;
class SwapOStream;

/// The runs of one kind of style (CharacterStyle or ParagraphStyle) in a text, ordered by their starts. A run reaches
/// to the next one. The first starts at 0, neighbours differ, and a text that is plain throughout has none. The last
/// may start at the very end of the text, and then holds for what is appended.
template <class Style>
class StyleBuffer {
public:
    struct Run {
        uint32_t start;
        Style style;

        friend bool operator==(const Run&, const Run&) = default;
    };
    static constexpr size_t kEnd = 0xFFFFFFFF;

    bool empty() const { return mRuns.empty(); }
    size_t size() const { return mRuns.size(); }
    auto begin() const { return mRuns.begin(); }
    auto end() const { return mRuns.end(); }

    /// The run that holds the position; a plain run from 0 when there are none.
    const Run& FindRun(size_t position) const;
    /// The start of the run after that one, or kEnd.
    size_t GetNextRunStart(size_t position) const;

    /// Changes the styles of a range; one that ends at kEnd goes on for ever.
    void Modify(size_t from, size_t to, const std::function<void(Style&)>& change);
    /// Gives the range the styles that `source` has from `sourceFrom` on, each combined by `combine(own, source's)`.
    void Merge(size_t from, size_t to, const StyleBuffer& source, size_t sourceFrom,
               void (*combine)(Style&, const Style&));
    /// Follows the replacement of a range by `length` units in a text that now has `textLength`. They take the style
    /// of the first unit replaced, or else of the one before them.
    void Replace(size_t from, size_t to, size_t length, size_t textLength);
    void Move(const std::function<size_t(size_t)>& map);
    void clear() { mRuns.clear(); }

    void Write(SwapOStream& out) const;
    /// Fails the stream when the runs do not fit a text of that length.
    void Read(SwapIStream& in, size_t textLength);

    friend bool operator==(const StyleBuffer&, const StyleBuffer&) = default;

private:
    /// Makes a run start at the position and returns its index.
    size_t Split(size_t position);
    /// Restores the invariants, which hold for the runs before `first`.
    void Normalize(size_t first = 0);

    std::vector<Run> mRuns;
};

}  // namespace Zelto
