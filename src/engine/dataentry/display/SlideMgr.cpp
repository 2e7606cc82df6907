/*
 * Closes the gaps that objects leave when they shrink, with two sorted lists of records, one for
 * sliding left and one for sliding up. The host reports frames to ShrinkUpdate, a repeating field
 * as a whole after its repetitions, then calls CalcSlideDeltas, and then asks the Apply methods
 * for final frames. Records are found again by bottom right corner, object and repetition, so
 * reporting and asking must use the same corner. SlideDeltaCalculator walks each list in order,
 * since a delta rests on those of earlier records. The last delta and the follow depth carry a
 * container's movement over to its contents.
 */
#include "engine/dataentry/display/SlideMgr.h"

#include <algorithm>
#include <cstdlib>

#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/ObjectFlags.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"

namespace Zelto {
namespace {

/// The far edge that no object reaches, and the smallest shrink of no repetitions.
constexpr float kFarEdge = 32767;
/// Edges this close still count as touching.
constexpr float kVerticalSlack = 4;
constexpr float kHorizontalSlack = 8;

// The corner is kept in whole numbers, so a lookup matches only if its corner converts to the same
// integers as the recorded one.
SlideRecKey MakeKey(CoordPoint corner, const HBAbstractKey& object, int16_t repetition, bool vertical) {
    return {corner.y.AsLong(), corner.x.AsLong(), object, repetition, static_cast<uint8_t>(vertical)};
}

CoordPoint BottomRight(const CoordRect& frame) { return {frame.Right(), frame.Bottom()}; }

// Shrinking the part, and heeding all objects above, matter only for sliding up, so both bits stay
// clear without it. The latter has the opposite sense of the object's flag.
uint8_t RecordFlags(const LayoutObject& object, bool countsWhole) {
    uint8_t flags = countsWhole ? SlideRecord::kCountsWhole : 0;
    if (object.HasFlag(ObjectFlag::kSlidesLeft)) flags |= SlideRecord::kSlidesLeft;
    if (object.HasFlag(ObjectFlag::kSlidesUp)) {
        flags |= SlideRecord::kSlidesUp;
        if (object.HasFlag(ObjectFlag::kSlideShrinksPart)) flags |= SlideRecord::kShrinksPart;
        if (!object.HasFlag(ObjectFlag::kSlidesUpByDirectlyAbove)) flags |= SlideRecord::kByAllAbove;
    }
    return flags;
}

int16_t FirstShownRepetition(const FieldLayoutObject& field) {
    return std::max<int16_t>(field.GetFieldSpec().GetRepetition(), 1);
}

}  // namespace

// Object and repetition take no part, so records ending at one corner count as equal and GetIndex
// tells them apart one by one. The direction comes from the left operand, so both keys must share
// it. For sliding up, bottom 100, right 50 comes before bottom 120, right 10; for sliding left,
// after it.
bool SlideRecKey::operator<(const SlideRecKey& other) const {
    return vertical ? std::pair(bottom, right) < std::pair(other.bottom, other.right)
                    : std::pair(right, bottom) < std::pair(other.right, other.bottom);
}

SlideRecKey HorzSlideKey(CoordPoint corner, const HBAbstractKey& object, int16_t repetition) {
    return MakeKey(corner, object, repetition, false);
}

SlideRecKey VertSlideKey(CoordPoint corner, const HBAbstractKey& object, int16_t repetition) {
    return MakeKey(corner, object, repetition, true);
}

SlideRecord HorzSlideRecord() {
    SlideRecord record;
    record.key.object = KNull;
    return record;
}

SlideRecord VertSlideRecord() {
    SlideRecord record = HorzSlideRecord();
    record.key.vertical = 1;
    return record;
}

// Records

void SlideMgr::Reset(const Coord& partShrink) {
    // The last deltas, the follow depth and the setting that slides everything up are not reset
    // here.
    mPartShrink = partShrink;
    mHorizontal.clear();
    mVertical.clear();
}

const SlideMgr::SlideList& SlideMgr::GetSlideHdl(TSlideTypes type, int16_t& count) const {
    count = static_cast<int16_t>(List(type).size());
    return List(type);
}

// `position` stays where the walk stopped: on the match, on the first record of another corner, or
// on `to`. GetIndex relies on the last two for the place to insert.
bool SlideMgr::SearchSequential(const SlideList& list, const SlideRecKey& key, int16_t from, int16_t to, int16_t step,
                                int16_t& position) {
    for (position = from; position != to; position = static_cast<int16_t>(position + step)) {
        const SlideRecKey& other = list[position - 1].key;
        if (!other.IsSameCorner(key)) return false;
        if (other.IsSameObject(key)) return true;
    }
    return false;
}

// Halves the list by corner, then compares objects within that corner. With corners A, B, B, C and
// a new object at B, the middle is 2; walking back ends at A, walking forward ends at 4, so the
// new record goes in before C.
bool SlideMgr::GetIndex(const SlideRecKey& key, const SlideList& list, int16_t count, int16_t& position) const {
    int low = 1;
    int high = count;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const SlideRecKey& other = list[middle - 1].key;
        if (key < other) {
            high = middle - 1;
        } else if (key > other) {
            low = middle + 1;
        } else {
            // Records with equal corners lie side by side and the halving may land on any of them,
            // so both directions must be searched before the key counts as absent.
            if (SearchSequential(list, key, static_cast<int16_t>(middle), static_cast<int16_t>(low - 1), -1,
                                 position)) {
                return true;
            }
            // Not among them: it belongs after the last record at that corner.
            return SearchSequential(list, key, static_cast<int16_t>(middle + 1), static_cast<int16_t>(high + 1), 1,
                                    position);
        }
    }
    // Records before `low` are smaller and those from it on are larger, so inserting here keeps
    // the order. An empty list gives 1.
    position = static_cast<int16_t>(low);
    return false;
}

// An insertion shifts the records behind it, so an index kept from NextShrinkItem may then mean
// another record.
void SlideMgr::SetShrinkItem(const SlideRecord& record, TSlideTypes type) {
    SlideList& list = List(type);
    int16_t position = 0;
    if (GetIndex(record.key, list, static_cast<int16_t>(list.size()), position)) {
        list[position - 1] = record;
    } else if (static_cast<size_t>(position) > list.size()) {
        list.push_back(record);
    } else {
        list.insert(list.begin() + (position - 1), record);
    }
}

bool SlideMgr::GetShrinkItem(SlideRecord& record, TSlideTypes type) const {
    float& lastDelta = type == kHorizontalSlide ? mLastDeltaH : mLastDeltaV;
    // No lookup takes place, so the object needs no record of its own. The shrink of 0 lets it
    // move with its container and keep its size.
    if (mFollowDepth > 0) {
        record.delta = lastDelta;
        record.shrink = 0;
        return true;
    }
    const SlideList& list = List(type);
    int16_t position = 0;
    if (!GetIndex(record.key, list, static_cast<int16_t>(list.size()), position)) return false;
    record = list[position - 1];
    // Kept in case this object is a container whose contents are followed next; ApplySliding
    // clears it for objects that are neither portals nor panels.
    if (mFollowDepth == 0) lastDelta = record.delta;
    return true;
}

// Start with an index of 0 to get the first record. The index moves on even when the call returns
// false.
bool SlideMgr::NextShrinkItem(TSlideTypes type, int16_t& index, SlideRecord& record) const {
    ++index;
    const SlideList& list = List(type);
    if (index < 1 || static_cast<size_t>(index) > list.size()) return false;
    record = list[index - 1];
    return true;
}

// Nothing is sorted here, so the record must keep the corner of the one it replaces, or the
// halving in GetIndex goes astray. An index out of range is ignored.
void SlideMgr::PutShrinkItem(TSlideTypes type, int16_t index, const SlideRecord& record) {
    SlideList& list = List(type);
    if (index >= 1 && static_cast<size_t>(index) <= list.size()) list[index - 1] = record;
}

CoordRect SlideMgr::GetLayoutObjRecordFrame(const LayoutObject& object, int16_t repetition) {
    const auto* field = object.As<FieldLayoutObject>();
    if (repetition == 0 || !field || field->GetRepetitionCount() < 2) return object.GetGlobalBounds();
    // CalcFieldFrame gets a place among the shown repetitions: when 3 is the first shown,
    // repetition 5 has place 3. Repetition 1 is place 1 whatever is shown first.
    const int16_t index = repetition == 1 ? 1 : static_cast<int16_t>(repetition - FirstShownRepetition(*field) + 1);
    Coord stepH;
    Coord stepV;
    CoordRect frame;
    field->CalcFieldFrame(index, stepH, stepV, frame, {});
    return field->ConvertBounds(frame, nullptr, true);
}

// Builds the key from the frame in the layout, so it finds a record only if ShrinkUpdate was given
// a frame with that same corner. The key of `record` is overwritten even if nothing is found.
bool SlideMgr::GetLayoutObjShrinkItem(const LayoutObject& object, int16_t repetition, TSlideTypes type,
                                      SlideRecord& record) const {
    record.key = MakeKey(BottomRight(GetLayoutObjRecordFrame(object, repetition)), object.GetKey(), repetition,
                         type != kHorizontalSlide);
    return GetShrinkItem(record, type);
}

// Reporting objects

void SlideMgr::ShrinkUpdate(const CoordRect& frame, int16_t repetition, const Coord& shrinkH, const Coord& shrinkV,
                            bool wholeObject, const LayoutObject& object, bool excluded) {
    // A rotated field with two or more repetitions counts in any case, so GetSlideDH does not pass
    // over its record for repetition 0.
    bool countsWhole = wholeObject;
    if (const auto* field = object.As<FieldLayoutObject>(); field && object.GetRotation() != 0) {
        countsWhole = countsWhole || field->GetRepetitionCount() >= 2;
    }
    const CoordPoint corner = BottomRight(frame);
    SlideRecord horizontal;
    horizontal.flags = RecordFlags(object, countsWhole);
    horizontal.key = HorzSlideKey(corner, object.GetKey(), repetition);
    horizontal.top = frame.top.AsFloat();
    horizontal.left = frame.left.AsFloat();
    horizontal.excluded = excluded;
    SlideRecord vertical = horizontal;
    vertical.key.vertical = 1;
    // An object that does not slide in a direction records no shrink there, whatever was passed
    // in.
    horizontal.shrink = object.HasFlag(ObjectFlag::kSlidesLeft) ? shrinkH.AsFloat() : 0;
    vertical.shrink = object.HasFlag(ObjectFlag::kSlidesUp) ? shrinkV.AsFloat() : 0;
    if (mFollowDepth > 0) return;
    // Reporting an object again replaces its record, so its delta is 0 and its marks for visible
    // repetitions are gone until they are worked out anew.
    SetShrinkItem(horizontal, kHorizontalSlide);
    SetShrinkItem(vertical, kVerticalSlide);
}

// The sign of the count decides: at rotation 0 or 1800, a count of 4 runs down and -4 across,
// while 900 and 2700 swap the two. Counts from -1 to 1 give 0.
int SlideMgr::GetRepeatDirection(const FieldLayoutObject& field) {
    const int16_t count = field.GetNumOfReps();
    switch (field.GetRotation()) {
        case 0:
        case 1800: return count < -1 ? 1 : count > 1 ? -1 : 0;
        case 900:
        case 2700: return count > 1 ? 1 : count < -1 ? -1 : 0;
        default: return 0;
    }
}

int16_t SlideMgr::FindShrinkRepsByLayoutKey(TSlideTypes type, const HBAbstractKey& object,
                                            std::vector<SlideRecord>& records) const {
    records.clear();
    for (const SlideRecord& record : List(type)) {
        // The record of the whole field is passed over, or its shrink would be added to that of
        // its own repetitions.
        if (record.key.object == object && record.key.repetition != 0 && !record.excluded) records.push_back(record);
    }
    return static_cast<int16_t>(records.size());
}

Coord SlideMgr::CalcTotalRepsShrink(TSlideTypes type, const FieldLayoutObject& field) const {
    std::vector<SlideRecord> records;
    FindShrinkRepsByLayoutKey(type, field.GetKey(), records);
    float total = 0;
    for (const SlideRecord& record : records) total += record.shrink;
    return total;
}

Coord SlideMgr::CalcMinRepsShrink(TSlideTypes type, const FieldLayoutObject& field) const {
    std::vector<SlideRecord> records;
    FindShrinkRepsByLayoutKey(type, field.GetKey(), records);
    float least = kFarEdge;
    for (const SlideRecord& record : records) least = std::min(least, record.shrink);
    return least;
}

void SlideMgr::CalcVisibleRepetitions(TSlideTypes type, const FieldLayoutObject& field, int16_t& first,
                                      int16_t& last) const {
    first = last = 0;
    const int16_t firstShown = FirstShownRepetition(field);
    // These are repetition numbers, not places: four repetitions shown from number 3 on give the
    // range 3 to 6.
    const int16_t lastShown = static_cast<int16_t>(firstShown + field.GetRepetitionCount() - 1);
    std::vector<SlideRecord> records;
    FindShrinkRepsByLayoutKey(type, field.GetKey(), records);
    int16_t lowest = lastShown;
    int16_t highest = firstShown;
    bool anyVisible = false;
    for (const SlideRecord& record : records) {
        const float extent = type == kVerticalSlide ? record.key.bottom - record.top : record.key.right - record.left;
        // A repetition that gave up its full extent is gone: one 20 high with a shrink of 20 is
        // passed over, with 19 it still counts as visible.
        if (record.key.repetition > lastShown || record.shrink >= extent) continue;
        anyVisible = true;
        lowest = std::min(lowest, record.key.repetition);
        highest = std::max(highest, record.key.repetition);
    }
    if (anyVisible) {
        first = lowest;
        last = highest;
    }
}

// With no repetition visible both numbers are 0, and the marks go to the record of the whole
// field, which is why ShrinkUpdateRepeatingFields stores that one first.
void SlideMgr::SetVisibleRepetitions(TSlideTypes type, const FieldLayoutObject& field) {
    int16_t first = 0;
    int16_t last = 0;
    CalcVisibleRepetitions(type, field, first, last);
    for (const auto& [repetition, mark] :
         {std::pair(first, SlideRecord::kFirstVisibleRep), std::pair(last, SlideRecord::kLastVisibleRep)}) {
        SlideRecord record;
        // Reading the record afresh for each mark lets a single visible repetition end up with
        // both.
        if (!GetLayoutObjShrinkItem(field, repetition, type, record)) continue;
        record.flags |= mark;
        SetShrinkItem(record, type);
    }
}

void SlideMgr::ShrinkUpdateRepeatingFields(const FieldLayoutObject& field, bool wholeObject) {
    if (!field.HasFlag(ObjectFlag::kSlidesUp | ObjectFlag::kSlidesLeft) && mFollowDepth == 0) return;
    const bool down = GetRepeatDirection(field) == -1;
    // Along the direction of repeating the shrinks add up; crosswise the field can only give up
    // what every repetition gave up. Running down, with shrinks of 5, 0 and 10 in height and 30,
    // 20 and 40 in width, the field shrinks by 15 and by 20.
    const Coord shrinkH =
        down ? CalcMinRepsShrink(kHorizontalSlide, field) : CalcTotalRepsShrink(kHorizontalSlide, field);
    const Coord shrinkV = down ? CalcTotalRepsShrink(kVerticalSlide, field) : CalcMinRepsShrink(kVerticalSlide, field);
    ShrinkUpdate(field.GetGlobalBounds(), 0, shrinkH, shrinkV, wholeObject, field, false);
    SetVisibleRepetitions(kVerticalSlide, field);
    SetVisibleRepetitions(kHorizontalSlide, field);
}

// Working out and applying the slides

void SlideMgr::CalcSlideDeltas(Coord bottomLimit, bool clearPartShrink) {
    // The calculator writes to mPartShrink directly, replacing what Reset put there. Clearing it
    // afterwards leaves the deltas as they are.
    SlideDeltaCalculator(*this, bottomLimit, mPartShrink).Calculate();
    if (clearPartShrink) mPartShrink = Coord::kZero;
}

CoordRect SlideMgr::ApplyRecord(CoordRect frame, const SlideRecKey& key, TSlideTypes type) {
    SlideRecord record;
    record.key = key;
    // Without a record the frame comes back unchanged.
    if (!GetShrinkItem(record, type)) return frame;
    if (type == kHorizontalSlide) {
        frame.left -= record.delta;
        frame.width -= record.shrink;
    } else {
        frame.top -= record.delta;
        frame.height -= record.shrink;
    }
    return frame;
}

CoordRect SlideMgr::ApplyHorzSliding(const CoordRect& frame, const CoordPoint& corner, const HBAbstractKey& object,
                                     int16_t repetition, int16_t) {
    return ApplyRecord(frame, HorzSlideKey(corner, object, repetition), kHorizontalSlide);
}

CoordRect SlideMgr::ApplyVertSliding(const CoordRect& frame, const CoordPoint& corner, const HBAbstractKey& object,
                                     int16_t repetition, int16_t) {
    return ApplyRecord(frame, VertSlideKey(corner, object, repetition), kVerticalSlide);
}

CoordRect SlideMgr::ApplySliding(const CoordPoint& corner, const CoordRect& frame, int16_t repetition,
                                 const LayoutObject& object) {
    CoordRect result = frame;
    // An object in a followed container moves across whatever its own flag says, but moves up only
    // if it slides up itself or mSlideAllUp is set.
    if (object.HasFlag(ObjectFlag::kSlidesLeft) || mFollowDepth != 0) {
        result = ApplyHorzSliding(result, corner, object.GetKey(), repetition, 0);
    } else if (object.IsPanel()) {
        // A panel that stays put must not hand its contents the delta of an object handled
        // earlier.
        mLastDeltaH = 0;
    }
    if (object.HasFlag(ObjectFlag::kSlidesUp) || mSlideAllUp) {
        result = ApplyVertSliding(result, corner, object.GetKey(), repetition, 0);
    } else if (object.GetType() == LayoutObjectType::kTabPanel) {
        mLastDeltaV = 0;
    }
    // What a container moved by is kept for the objects in it.
    if (mFollowDepth == 0 && object.GetType() != LayoutObjectType::kPortal && !object.IsPanel()) {
        mLastDeltaH = mLastDeltaV = 0;
    }
    return result;
}

CoordRect SlideMgr::ApplyShrinkage(const FieldLayoutObject& field, int16_t repetition, const CoordRect& frame,
                                   bool allRepetitions) {
    const bool single = field.GetRepetitionCount() == 1;
    // A lone repetition is looked up under its own number; for several, the record of repetition 0
    // stands for the field.
    const int16_t whole = single ? repetition : 0;
    const int direction = GetRepeatDirection(field);
    CoordRect result = frame;
    SlideRecord record;
    SlideRecord own;
    if ((field.HasFlag(ObjectFlag::kSlidesLeft) || mFollowDepth != 0) &&
        GetLayoutObjShrinkItem(field, whole, kHorizontalSlide, record)) {
        // Repetitions running across each use their own record, though the lookup above must have
        // succeeded too. In other cases the field's record applies, and only to a lone repetition
        // or to the field as a whole.
        const bool use = direction == 1 ? GetLayoutObjShrinkItem(field, repetition, kHorizontalSlide, record)
                                        : single || allRepetitions;
        if (use) {
            result.left -= record.delta;
            result.width -= record.shrink;
        }
    }
    if (!field.HasFlag(ObjectFlag::kSlidesUp) && mFollowDepth == 0) return result;
    if (!GetLayoutObjShrinkItem(field, whole, kVerticalSlide, record)) return result;
    if (direction != -1) {
        if (single || allRepetitions) {
            result.top -= record.delta;
            result.height -= record.shrink;
        }
        return result;
    }
    if (!GetLayoutObjShrinkItem(field, repetition, kVerticalSlide, own)) return result;
    const Coord top = result.top - own.delta;
    Coord bottom = result.Bottom() - own.delta - own.shrink;
    SlideRecord next;
    // A repetition may not pull its bottom edge up further than the next one moves, or a gap would
    // open between them. With a delta of 10, a shrink of 8 and a next delta of 12, the bottom edge
    // rises by 12 instead of 18.
    if (GetLayoutObjShrinkItem(field, static_cast<int16_t>(repetition + 1), kVerticalSlide, next) &&
        own.delta + own.shrink > next.delta) {
        bottom = result.Bottom() - next.delta;
    }
    return CoordRect::FromEdges(result.left, top, result.Right(), bottom);
}

// SlideDeltaCalculator

SlideDeltaCalculator::SlideDeltaCalculator(SlideMgr& manager, Coord bottomLimit, Coord& partShrink)
    : mManager(manager), mBottomLimit(bottomLimit), mPartShrink(partShrink) {}

// Both lists are walked in sorted order because GetSlideDV and GetSlideDH read the deltas of the
// records before the current one, which must be final by then.
void SlideDeltaCalculator::Calculate() {
    mPartShrink = Coord::kZero;
    SlideMgr::SlideList& vertical = mManager.mVertical;
    float lowestKept = 0;
    for (mIndex = 0; mIndex < vertical.size(); ++mIndex) {
        SlideRecord& record = vertical[mIndex];
        mCurrent = record.key;
        if (record.Has(SlideRecord::kSlidesUp)) {
            const float delta = GetSlideDV(record.left, record.top, static_cast<float>(record.key.right),
                                           record.Has(SlideRecord::kByAllAbove));
            if (delta != 0) record.delta = delta;
        }
        if (record.key.bottom <= mBottomLimit.AsFloat()) {
            // Tracks the lowest bottom edge after sliding among the objects that end within the
            // part.
            lowestKept = std::max(lowestKept, record.key.bottom - record.delta - record.shrink);
        }
    }

    // The part shrinks as an object across its bottom edge would slide up.
    const float limit = mBottomLimit.AsFloat();
    mCurrent = {static_cast<int32_t>(limit), static_cast<int32_t>(kFarEdge), KUnknown, 1, 1};
    // Standing past the last record lets the walk take in the whole list; the limit alone then
    // ends it.
    mIndex = vertical.size();
    // Called for its effect on mPartShrink, which each earlier call overwrote as well, so it must
    // come after the loop. Passing a top raised by the slack makes the walk take records ending
    // exactly at the limit and none below.
    GetSlideDV(0, limit - kVerticalSlack, kFarEdge, true);
    // The part may not cut into what remains in it: with a limit of 200, a shrink of 50 and a
    // lowest edge at 170, the shrink is cut to 30.
    if (limit - mPartShrink.AsFloat() < lowestKept) mPartShrink = std::max(limit - lowestKept, 0.0f);

    SlideMgr::SlideList& horizontal = mManager.mHorizontal;
    for (mIndex = 0; mIndex < horizontal.size(); ++mIndex) {
        SlideRecord& record = horizontal[mIndex];
        if (!record.Has(SlideRecord::kSlidesLeft)) continue;
        mCurrent = record.key;
        const float delta = GetSlideDH(record.left, record.top, static_cast<float>(record.key.bottom));
        if (delta != 0) record.delta = delta;
    }
}

// `slid` follows how far the bottom edge of the last counted record rose, and falls back to 0 at a
// record that does not slide. The result is that distance, less whatever would push the object
// into one it overlaps sideways. Also sets mPartShrink on the way.
float SlideDeltaCalculator::GetSlideDV(float left, float top, float right, bool allAbove) {
    const SlideMgr::SlideList& list = mManager.mVertical;
    float partShrink = 0;
    float slid = 0;
    float previousSlide = 0;
    float previousBottom = 0;
    bool previousShrinksPart = false;
    float floor = 0;
    float deepest = 0;
    for (size_t index = 0; index < mIndex && list[index].key.bottom <= top + kVerticalSlack; ++index) {
        const SlideRecord& record = list[index];
        const float bottom = static_cast<float>(record.key.bottom);
        const bool overlaps = left + kVerticalSlack <= record.key.right && record.left <= right - kVerticalSlack;
        const bool above = record.key.object != mCurrent.object || record.key.bottom < mCurrent.bottom;
        // The record of a whole repeating field is skipped since its repetitions count one by one.
        // Of the current object itself, only repetitions that end higher are counted.
        if (!(allAbove || overlaps) || record.key.repetition == 0 || !above) continue;
        float slide = 0;
        float recordTop = record.top;
        if (record.Has(SlideRecord::kSlidesUp)) {
            // Slides in a run replace one another instead of adding up, so the previous share
            // comes out before the new one goes in: slides of 10 and then 25 shrink the part by
            // 25.
            if (previousShrinksPart) partShrink -= previousSlide;
            // Keeps the moved bottom edge from passing the previous one. After a record ending at
            // 50 that rose by 20, one ending at 55 with a shrink of 30 counts as 25, so both end
            // at 30.
            slide = std::min(record.delta + record.shrink, bottom - previousBottom + previousSlide);
            if (record.Has(SlideRecord::kShrinksPart)) partShrink += slide;
            slid += slide - previousSlide;
            previousShrinksPart = record.Has(SlideRecord::kShrinksPart);
            recordTop = std::min(record.top, bottom - record.shrink);
        } else {
            // It does not move, so whatever is below it stops under it.
            partShrink = 0;
            slid = 0;
        }
        previousBottom = bottom;
        previousSlide = slide;
        if (overlaps) {
            // The floor is the lowest edge the object must stay under, counted only where the two
            // overlap sideways. Even a record shrunk to nothing holds it 1 below its moved top.
            floor = std::max({floor, bottom - record.delta - record.shrink, recordTop - record.delta + 1});
            deepest = std::max(deepest, bottom);
        }
    }
    mPartShrink = partShrink;
    // An overlap already present in the layout is allowed to remain. With top 100, slid 30, floor
    // 80 and nothing reaching below 100, the excess is 10 and the object slides 20, landing at 80;
    // had a record reached to 102, it would slide 22.
    const float excess = floor - (top - slid) - std::max(deepest - top, 0.0f);
    return excess > 0 ? slid - excess : slid;
}

// Works as GetSlideDV does, but across: `slid` is how far the right edge of the last counted
// record moved, and 0 after one that does not slide.
float SlideDeltaCalculator::GetSlideDH(float left, float top, float bottom) {
    const SlideMgr::SlideList& list = mManager.mHorizontal;
    const bool tall = bottom - top > kHorizontalSlack;
    // Taller objects are narrowed by the slack at both ends, so neighbours that merely touch this
    // row do not count as beside it.
    const float rangeTop = tall ? top + kHorizontalSlack : top;
    const float rangeBottom = tall ? bottom - kHorizontalSlack : bottom;
    float slid = 0;
    float previousSlide = 0;
    float lastRight = 0;
    float leftmost = kFarEdge;
    bool adjacent = false;
    for (size_t index = 0; index < mIndex && list[index].key.right < left + kHorizontalSlack; ++index) {
        const SlideRecord& record = list[index];
        const float right = static_cast<float>(record.key.right);
        const bool across = record.key.bottom >= rangeTop && record.top <= rangeBottom;
        const bool counted = record.key.repetition != 0 || record.Has(SlideRecord::kCountsWhole);
        const bool before = record.key.object != mCurrent.object || record.key.right <= mCurrent.right;
        if (!across || !counted || !before) continue;
        if (record.Has(SlideRecord::kSlidesLeft)) {
            slid -= previousSlide;
            // Keeps the moved right edge from passing that of the record before it.
            const float slide = std::min(record.delta + record.shrink, right - lastRight + previousSlide);
            slid += slide;
            previousSlide = slide;
            // True when the shrink equals the full width, so nothing of the object is left.
            adjacent = record.shrink + record.left == right;
        } else {
            slid = 0;
            previousSlide = 0;
            adjacent = false;
        }
        lastRight = right;
        leftmost = std::min(leftmost, record.left);
    }
    // An object that shrank to nothing leaves its gap to this one too.
    if (adjacent) slid += std::max(left - lastRight, 0.0f);
    // The object never moves past the leftmost edge of the counted records. After one from 10 to
    // 60 that shrank by 50, an object at 70 slides 50 plus the gap of 10 and lands at 10. With no
    // record counted the result is 0.
    return std::max(std::min(slid, left - leftmost), 0.0f);
}

}  // namespace Zelto
