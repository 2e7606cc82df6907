#pragma once

#include <cstdint>

#include "engine/layout/LayoutPartList.h"

namespace Zelto {

class DBCursor;
class TFTheme;

/// Finds parts in a part list, which must outlive it, and remembers an index for its user. Lookups answer kNoPart or
/// null when they find nothing, and do not move that index.
class LayoutPartListIter {
public:
    static constexpr int16_t kNoPart = LayoutPartList::kNoPart;

    /// Has no list and finds nothing.
    LayoutPartListIter() = default;
    explicit LayoutPartListIter(LayoutPartList& list) : mList(&list) {}
    /// Loads the layout.
    explicit LayoutPartListIter(const TFLayout& layout);

    LayoutPartList* GetList() const { return mList; }
    LayoutPartList* operator->() const { return mList; }
    LayoutPartList& operator*() const { return *mList; }
    int16_t GetCount() const { return mList ? mList->GetCount() : 0; }
    bool IsValidIndex(int index) const { return mList && mList->IsValidIndex(index); }
    /// The index must be valid.
    LayoutPart& operator[](int index) const { return (*mList)[index]; }
    /// Null for an index that is not valid.
    LayoutPart* GetPart(int index) const { return IsValidIndex(index) ? &(*mList)[index] : nullptr; }

    int16_t GetIndex() const { return mIndex; }
    /// False, without moving, for an index that is not valid.
    bool SetIndex(int16_t index);

    /// The last part of that type.
    int16_t FindPart(PartType type) const;
    int16_t FindPart(PartType type, LayoutPart*& part) const;
    /// The part at the height of the point. The first part also takes what lies above it.
    int16_t FindPart(CoordPoint point) const;
    int16_t FindPart(CoordPoint point, LayoutPart*& part) const;

    /// The style that fills the space below the parts; may be null.
    const BaseStyle* GetFillerPartStyle(const TFTheme* theme) const;
    /// For a sub-summary, the level of its break field in the cursor's sort order, or -1 when that is not sorted on.
    /// -1 also for a body and for an index that is not valid; 0 for the other parts.
    int16_t FindSummaryLevel(int16_t index, const DBCursor& cursor) const;

private:
    LayoutPartList* mList = nullptr;
    int16_t mIndex = kNoPart;
};

}  // namespace Zelto
