#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// What an export could not write as the records hold it, each at its place: the field, named as a formula on the
/// layout names it, and for a value the id of its record. The first places are kept, in order and each once; every
/// other is only counted. For one thread.
class ExportNotices {
public:
    static constexpr size_t kMostKept = 20;

    enum class Kind : uint8_t {
        /// Characters that XML 1.0 has no place for, such as U+0001 to U+0008, were left out of the value.
        kCharactersXMLCannotCarry,
        /// The group separator, which stands between repetitions in a text file, was left out of the value.
        kRepetitionSeparator,
        /// The number has more digits than a double keeps, and was written as text.
        kNumberAsText,
        /// The field is a container, which the format cannot hold, and was left out whole.
        kContainerLeftOut,
        /// The field is of a table occurrence that the layout's records do not reach, and its column is empty.
        kFieldNotReached,
    };
    static constexpr size_t kKindCount = 5;

    struct Place {
        Kind kind = Kind::kCharactersXMLCannotCarry;
        /// Which field of the export it is; the name tells the user.
        size_t fieldIndex = 0;
        /// 0 for a field as a whole.
        uint64_t record = 0;
        unistring field;
        bool IsAt(const Place& other) const {
            return kind == other.kind && fieldIndex == other.fieldIndex && record == other.record;
        }
    };

    /// The warning that a kind of place gives the export.
    static Error::Code GetCode(Kind kind);
    /// A line that names the place and says what became of it there.
    static unistring Describe(const Place& place);
    /// A line that tells of `count` further places of the kind.
    static unistring DescribeMore(Kind kind, uint64_t count);

    /// `place` without its name, which `name` gives only for a place that is kept.
    template <typename Name>
    void Note(Place place, const Name& name) {
        if (IsNoted(place)) return;
        if (mKept.size() < kMostKept) {
            place.field = name();
            mKept.push_back(place);
        }
        Count(std::move(place));
    }
    bool IsEmpty() const { return mNoted.empty(); }
    const std::vector<Place>& GetKept() const { return mKept; }
    /// The places of that kind, those kept among them.
    uint64_t GetCount(Kind kind) const { return mCounts[static_cast<size_t>(kind)]; }
    /// The kinds of the places, in the order in which each was first noted.
    const std::vector<Kind>& GetKinds() const { return mNoted; }
    /// The warning of the first kind noted in a value, else of the first kind noted, whose words name the first place
    /// of each kind; none while there is no place.
    Error GetWarning() const;

private:
    bool IsNoted(const Place& place) const;
    void Count(Place place);

    std::vector<Place> mKept;
    std::vector<Kind> mNoted;
    std::array<uint64_t, kKindCount> mCounts{};
    /// The repetitions of one value, and the rows of one record, come one after the other.
    Place mLast;
};

}  // namespace Zelto
