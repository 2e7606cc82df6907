#pragma once

#include <cstdint>
#include <vector>

#include "basekit/geometry/CoordRect.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class FieldLayoutObject;
class LayoutObject;

/// Sliding left, or sliding up.
enum TSlideTypes : int16_t { kHorizontalSlide = 0, kVerticalSlide = 1 };

/// Where an object's frame ends, which orders the records of a direction: by right then bottom edge for sliding left,
/// by bottom then right edge for sliding up.
struct SlideRecKey {
    int32_t bottom = 0;
    int32_t right = 0;
    HBAbstractKey object = KUnknown;
    /// 0 for the record of a whole repeating field.
    int16_t repetition = 0;
    uint8_t vertical = 0;

    /// Compare the corners only.
    bool operator<(const SlideRecKey& other) const;
    bool operator>(const SlideRecKey& other) const { return other < *this; }
    bool IsSameCorner(const SlideRecKey& other) const { return bottom == other.bottom && right == other.right; }
    bool IsSameObject(const SlideRecKey& other) const {
        return object == other.object && repetition == other.repetition;
    }
};

/// `corner` is the bottom right corner of the object's frame.
SlideRecKey HorzSlideKey(CoordPoint corner, const HBAbstractKey& object, int16_t repetition);
SlideRecKey VertSlideKey(CoordPoint corner, const HBAbstractKey& object, int16_t repetition);

/// How far one object, or one repetition of a field, moves and shrinks in one direction.
struct SlideRecord {
    enum Flags : uint8_t {
        kSlidesLeft = 0x01,
        kSlidesUp = 0x02,
        kShrinksPart = 0x04,
        kByAllAbove = 0x08,
        kCountsWhole = 0x10,  ///< Counts for sliding left even as the record of a whole repeating field.
        kFirstVisibleRep = 0x20,
        kLastVisibleRep = 0x40,
    };

    bool Has(uint8_t bits) const { return (flags & bits) != 0; }

    uint8_t flags = 0;
    SlideRecKey key;
    float top = 0;
    float left = 0;
    /// Worked out by SlideMgr::CalcSlideDeltas.
    float delta = 0;
    /// The room the object gave up in this direction.
    float shrink = 0;
    /// Left out of the questions about repetitions.
    uint8_t excluded = 0;
};

SlideRecord HorzSlideRecord();
SlideRecord VertSlideRecord();

/// The bookkeeping of sliding objects for one part at a time, which the host drives: it reports where each object is
/// and how much it shrank, has the slides worked out, and then asks for each object's final frame. Records stay until
/// Reset. Indexes of records count from 1; 0 stands before the first.
class SlideMgr {
public:
    using SlideList = std::vector<SlideRecord>;

    SlideMgr() = default;

    void Reset(const Coord& partShrink);
    /// Records an object, or one repetition of a field, unless a container is being followed.
    void ShrinkUpdate(const CoordRect& frame, int16_t repetition, const Coord& shrinkH, const Coord& shrinkV,
                      bool wholeObject, const LayoutObject& object, bool excluded);
    /// Records a whole repeating field from the records of its repetitions.
    void ShrinkUpdateRepeatingFields(const FieldLayoutObject& field, bool wholeObject);
    /// Works out how far each sliding object moves, and how much the part above `bottomLimit` shrinks.
    void CalcSlideDeltas(Coord bottomLimit, bool clearPartShrink);
    Coord GetPartShrink() const { return mPartShrink; }

    /// The frame after sliding.
    CoordRect ApplySliding(const CoordPoint& corner, const CoordRect& frame, int16_t repetition,
                           const LayoutObject& object);
    /// The frame of a field, or of one of its repetitions, after sliding and shrinking.
    CoordRect ApplyShrinkage(const FieldLayoutObject& field, int16_t repetition, const CoordRect& frame,
                             bool allRepetitions);
    CoordRect ApplyHorzSliding(const CoordRect& frame, const CoordPoint& corner, const HBAbstractKey& object,
                               int16_t repetition, int16_t unused);
    CoordRect ApplyVertSliding(const CoordRect& frame, const CoordPoint& corner, const HBAbstractKey& object,
                               int16_t repetition, int16_t unused);

    // Records

    /// Fills in the record with the key of `record`. While a container is followed, any answers the last delta.
    bool GetShrinkItem(SlideRecord& record, TSlideTypes type) const;
    /// Replaces the record with the same key, or inserts it in order.
    void SetShrinkItem(const SlideRecord& record, TSlideTypes type);
    /// The record after `index`, which moves on; false past the end.
    bool NextShrinkItem(TSlideTypes type, int16_t& index, SlideRecord& record) const;
    void PutShrinkItem(TSlideTypes type, int16_t index, const SlideRecord& record);
    const SlideList& GetSlideHdl(TSlideTypes type, int16_t& count) const;
    /// Whether a record has the key; otherwise `position` is where it belongs.
    bool GetIndex(const SlideRecKey& key, const SlideList& list, int16_t count, int16_t& position) const;
    /// From `from` toward `to`, which is not looked at, among the records at the key's corner.
    static bool SearchSequential(const SlideList& list, const SlideRecKey& key, int16_t from, int16_t to, int16_t step,
                                 int16_t& position);
    bool GetLayoutObjShrinkItem(const LayoutObject& object, int16_t repetition, TSlideTypes type,
                                SlideRecord& record) const;
    /// In layout coordinates: that of a shown repetition, or of the whole object.
    static CoordRect GetLayoutObjRecordFrame(const LayoutObject& object, int16_t repetition);

    // Repetitions

    int16_t FindShrinkRepsByLayoutKey(TSlideTypes type, const HBAbstractKey& object,
                                      std::vector<SlideRecord>& records) const;
    Coord CalcTotalRepsShrink(TSlideTypes type, const FieldLayoutObject& field) const;
    /// 32767 without any record.
    Coord CalcMinRepsShrink(TSlideTypes type, const FieldLayoutObject& field) const;
    /// 1 when the repetitions run across the page, -1 down it, 0 for one.
    static int GetRepeatDirection(const FieldLayoutObject& field);
    void CalcVisibleRepetitions(TSlideTypes type, const FieldLayoutObject& field, int16_t& first, int16_t& last) const;
    void SetVisibleRepetitions(TSlideTypes type, const FieldLayoutObject& field);
    void DumpSlideMgr() const {}

    /// While above 0 nothing is recorded, and every object moves across by the last delta.
    void SetFollowDepth(int32_t depth) { mFollowDepth = depth; }
    int32_t GetFollowDepth() const { return mFollowDepth; }
    /// Every object moves up, not only those that slide.
    void SetSlideAllUp(bool all) { mSlideAllUp = all; }

private:
    friend class SlideDeltaCalculator;

    SlideList& List(TSlideTypes type) { return type == kHorizontalSlide ? mHorizontal : mVertical; }
    const SlideList& List(TSlideTypes type) const { return type == kHorizontalSlide ? mHorizontal : mVertical; }
    CoordRect ApplyRecord(CoordRect frame, const SlideRecKey& key, TSlideTypes type);

    SlideList mHorizontal;
    SlideList mVertical;
    Coord mPartShrink;
    mutable float mLastDeltaH = 0;
    mutable float mLastDeltaV = 0;
    int32_t mFollowDepth = 0;
    bool mSlideAllUp = false;
};

/// Works out the deltas of one SlideMgr.
class SlideDeltaCalculator {
public:
    /// `partShrink` receives how much the part shrinks.
    SlideDeltaCalculator(SlideMgr& manager, Coord bottomLimit, Coord& partShrink);

    void Calculate();
    /// How far the record at the current index slides up, given its edges.
    float GetSlideDV(float left, float top, float right, bool allAbove);
    /// How far the record at the current index slides left.
    float GetSlideDH(float left, float top, float bottom);

private:
    SlideMgr& mManager;
    Coord mBottomLimit;
    Coord& mPartShrink;
    /// In the list being walked; the records before it are done.
    size_t mIndex = 0;
    SlideRecKey mCurrent;
};

}  // namespace Zelto
