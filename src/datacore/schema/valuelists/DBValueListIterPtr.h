#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "basekit/core/Error.h"
#include "datacore/calc/DBData.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBCursor;
class DBValueList;

/// The items of a value list as they were at Setup, from index 0. Copies share them. For one thread at a time.
class DBValueListIterPtr {
public:
    static constexpr int64_t kNotFound = -1;

    struct Item {
        /// What a field stores when the item is chosen.
        DBData value;
        /// That of the list's second field; else empty.
        DBData secondValue;
        /// What the user sees: the value, the second value, or both with a blank between.
        unistring display;

        bool IsSeparator() const { return value.GetAsView() == u"-"; }
    };

    /// Reads the items as values of `type` in `locale`. `cursor` is the current record, which calculations and lists of
    /// related values need, and `table` the occurrence of the field that shows the list. After a failure there are no
    /// items: kValueListMissing, kNoPrivilege, kUserCanceled when the thread's task is stopped, or the error of reading
    /// the source.
    Error Setup(const DBValueList& list, const DBCursor* cursor, const HBAbstractKey& table, DBDataType type,
                const Locale& locale);
    /// Hands `visit` the items that Setup would hold, in their order, one at a time and without holding them: for a
    /// list that may be too long to hold. Fails as Setup does, or with the first error that `visit` returns, which
    /// ends the walk.
    static Error ForEachItem(const DBValueList& list, const DBCursor* cursor, const HBAbstractKey& table,
                             DBDataType type, const Locale& locale, const std::function<Error(const Item&)>& visit);
    void Reset() { *this = {}; }
    /// Whether Setup has succeeded.
    explicit operator bool() const { return mItems != nullptr; }
    const Error& GetError() const { return mError; }

    int64_t GetCount() const { return mItems ? static_cast<int64_t>(mItems->size()) : 0; }
    /// Null when there is no such item.
    const Item* GetItem(int64_t index) const { return index >= 0 && index < GetCount() ? &(*mItems)[index] : nullptr; }
    /// The first item with that value or that display text, ignoring case; else kNotFound.
    int64_t GetIndexOfValue(const DBData& value) const;
    int64_t GetIndexOfDisplayValue(std::u16string_view display) const;

    bool HasSecondField() const { return mHasSecondField; }
    /// Whether the second field is shown in place of the first.
    bool ShowsSecondFieldOnly() const { return mSecondFieldOnly; }

private:
    std::shared_ptr<const std::vector<Item>> mItems;
    Error mError;
    DBDataType mType = DBDataType::kText;
    bool mHasSecondField = false;
    bool mSecondFieldOnly = false;
};

}  // namespace Zelto
