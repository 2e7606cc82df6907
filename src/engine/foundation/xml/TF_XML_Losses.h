#pragma once

#include <cstdint>
#include <vector>

#include "basekit/text/unistring.h"

namespace Zelto {

/// What the writing of documents left out of their texts for want of a way to carry it: characters that XML 1.0 has
/// no place for, such as U+0001 to U+0008. Each loss is noted at its place, in the words of the writer that noted it:
/// a member by its kind, its name and the part of it that lost characters, or a record by its table, its field and its
/// number. The first places are kept, each once; every other loss is only counted. Used by one thread at a time.
class TF_XML_Losses {
public:
    static constexpr size_t kMostKept = 20;

    struct Place {
        unistring kind;  ///< The element of a member, or empty for a record.
        unistring name;  ///< The member's name, or the record's table.
        unistring part;  ///< The attribute or element that lost characters, or the record's field.
        int64_t record = 0;
        bool operator==(const Place&) const = default;
    };

    void Note(Place place);
    bool IsEmpty() const { return mCount == 0; }
    /// The places noted, those kept once counted once.
    uint64_t GetCount() const { return mCount; }
    const std::vector<Place>& GetKept() const { return mKept; }

private:
    std::vector<Place> mKept;
    uint64_t mCount = 0;
};

}  // namespace Zelto
