#pragma once

#include <cstdint>
#include <vector>

#include "engine/layout/guides/TGuide.h"

namespace Zelto {

class HBAbstractKey;
class HBPosition;

/// The guides of a layout or a window, in the order they were added.
class GuideList {
public:
    int16_t GetCount() const { return static_cast<int16_t>(mGuides.size()); }
    TGuide& operator[](int16_t index) { return mGuides[index]; }
    const TGuide& operator[](int16_t index) const { return mGuides[index]; }
    auto begin() const { return mGuides.begin(); }
    auto end() const { return mGuides.end(); }

    /// Does nothing once the list holds the 32,767 guides that can be stored.
    void Add(const TGuide& guide);
    /// Does nothing for an index outside the list.
    void Remove(int16_t index);
    void Clear() { mGuides.clear(); }

    /// A missing list is an empty one. One that breaks off keeps the guides before that, and answers false.
    bool Read(SwapIStream& in);
    bool Read(const HBPosition& position, const HBAbstractKey& key);
    bool Write(SwapOStream& out) const;
    bool Write(HBPosition& position, const HBAbstractKey& key) const;

    bool operator==(const GuideList&) const = default;

private:
    std::vector<TGuide> mGuides;
};

}  // namespace Zelto
