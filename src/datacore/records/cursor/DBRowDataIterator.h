#pragma once

#include <cstddef>
#include <vector>

#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

class DBRequestCursor;

/// Walks the fields that hold criteria in a cursor's request, in the order of their keys. The cursor must outlive it.
class DBRowDataIterator {
public:
    enum class Position { kStart, kEnd };

    explicit DBRowDataIterator(const DBRequestCursor& cursor, Position position = Position::kStart);

    /// Starts again, with the request that the cursor is on now.
    void Reset(Position position = Position::kStart);
    /// Each tells whether the iterator is on a field afterwards.
    bool Next();
    bool Prev();
    const DBFieldSpec& GetFieldSpec() const { return mFields[mIndex - 1]; }
    size_t GetCount() const { return mFields.size(); }

private:
    const DBRequestCursor& mCursor;
    std::vector<DBFieldSpec> mFields;
    size_t mIndex = 0;
};

}  // namespace Zelto
