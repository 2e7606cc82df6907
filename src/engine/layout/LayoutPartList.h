#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/layout/LayoutPart.h"

namespace Zelto {

struct RecoverInfo;

/// The parts of a layout from top to bottom. A part keeps its address until it is removed or the list is unloaded.
/// A list that is not loaded is empty, and cannot be changed.
class LayoutPartList {
public:
    static constexpr int16_t kNoPart = -1;

    /// What RecalcOffsets works out. Of several parts of a type, the last counts.
    struct Measurements {
        int16_t bodyIndex = kNoPart;
        Coord bodyOffset;
        /// With the fields that hang below the body.
        Coord bodyHeight;
        /// The right edge of the body's objects.
        Coord bodyWidth;
        Coord leadingGrandSumHeight;
        Coord trailingGrandSumHeight;
        Coord headerHeight;
        Coord footerHeight;
        Coord topNavHeight;
        Coord bottomNavHeight;
        /// The right edge of all objects.
        Coord objectsRightEdge;
        Coord layoutHeight;
        Coord newFieldColumnWidth;
        /// The low LayoutPart::Flags of all parts together.
        uint16_t partFlags = 0;
    };

    /// Damaged parts load as blank ones, and the answer is then false. `validateStyles` applies only while the store's
    /// layout is open.
    bool Load(const HBPosition& position, const HBAbstractKey& key, LayoutObjectStore& store, bool validateStyles);
    void Unload();
    void Save(HBPosition& position, const HBAbstractKey& key, bool normalizeStyles);
    /// Unloads, removes damaged and deleted parts from what is stored, and tells whether it changed that.
    bool Recover(HBPosition& position, const HBAbstractKey& key, RecoverInfo& info);

    bool IsLoaded() const { return mStore != nullptr; }
    int16_t GetCount() const { return static_cast<int16_t>(mParts.size()); }
    bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }
    LayoutPart& operator[](int index) const { return *mParts[index]; }
    /// The parts in order, each as a reference, while the list is not changed.
    class Parts {
    public:
        class Iterator {
        public:
            using value_type = LayoutPart;
            using difference_type = std::ptrdiff_t;

            Iterator() = default;
            explicit Iterator(const std::unique_ptr<LayoutPart>* at) : mAt(at) {}
            LayoutPart& operator*() const { return **mAt; }
            LayoutPart* operator->() const { return mAt->get(); }
            Iterator& operator++() {
                ++mAt;
                return *this;
            }
            Iterator operator++(int) { return Iterator(mAt++); }
            bool operator==(const Iterator& other) const = default;

        private:
            const std::unique_ptr<LayoutPart>* mAt = nullptr;
        };

        explicit Parts(const std::vector<std::unique_ptr<LayoutPart>>& parts)
            : mBegin(parts.data()), mEnd(parts.data() + parts.size()) {}
        Iterator begin() const { return mBegin; }
        Iterator end() const { return mEnd; }

    private:
        Iterator mBegin;
        Iterator mEnd;
    };

    /// `for (LayoutPart& part : list.GetParts())`
    Parts GetParts() const { return Parts(mParts); }
    const Measurements& GetMeasurements() const { return mMeasurements; }
    /// Goes up with every RecalcOffsets.
    uint32_t GetChangeCount() const { return mChangeCount; }

    /// Where a new part belongs: a header above those of its type, a part from the sub-summaries on below them.
    int16_t GetDefaultIndex(PartType type) const;
    /// Adds a copy. A negative index stands for the default one, and is replaced by it. No object is moved.
    bool AddPart(const LayoutPart& part);
    bool AddPart(const LayoutPart& part, int16_t& index);
    /// The part's objects stay in the store.
    bool RemovePart(int16_t index);
    /// `moveObjects` has the objects below the part follow its bottom edge.
    void ResizePart(int16_t index, Coord size, bool moveObjects, bool markChanged);

    /// Works out the offsets of the parts and the measurements.
    void RecalcOffsets();
    /// Gives the styles their object types. Sub-summaries are numbered from the top, those that the user added last.
    void CalculateObjectTypes();

private:
    void Measure(int16_t index);
    bool MakeRoomForColumnHeaders(int16_t index);
    void FinishChange();

    std::vector<std::unique_ptr<LayoutPart>> mParts;
    Measurements mMeasurements;
    uint32_t mChangeCount = 0;
    LayoutObjectStore* mStore = nullptr;
};

}  // namespace Zelto
