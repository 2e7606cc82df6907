#pragma once

#include <array>
#include <cstdint>

#include "datacore/security/Privilege.h"

namespace Zelto {

/// What a privilege set allows in one table. A new object allows nothing.
class DBAccess {
public:
    enum class Selector : uint8_t { kCreate = 0, kView = 1, kEdit = 2, kDelete = 3 };
    enum class RowLevel : uint8_t {
        kNone = 0,
        kAll = 1,
        kLimited = 2,  ///< The records for which the set's calculation is true.
    };
    static constexpr Selector kSelectors[] = {Selector::kCreate, Selector::kView, Selector::kEdit, Selector::kDelete};

    constexpr DBAccess() = default;
    constexpr DBAccess(RowLevel create, RowLevel view, RowLevel edit, RowLevel remove, DBAccessLevel fields)
        : mRows{create, view, edit, remove}, mFields(fields) {}
    static constexpr DBAccess Full() {
        return {RowLevel::kAll, RowLevel::kAll, RowLevel::kAll, RowLevel::kAll, DBAccessLevel::kReadWrite};
    }
    static constexpr DBAccess ViewOnly() {
        return {RowLevel::kNone, RowLevel::kAll, RowLevel::kNone, RowLevel::kNone, DBAccessLevel::kReadOnly};
    }

    constexpr RowLevel GetRowAccessLevel(Selector selector) const { return mRows[static_cast<uint8_t>(selector)]; }
    constexpr void SetRowAccessLevel(Selector selector, RowLevel level) {
        mRows[static_cast<uint8_t>(selector)] = level;
    }
    /// The level of the fields that have none of their own.
    constexpr DBAccessLevel GetFieldAccessLevel() const { return mFields; }
    constexpr void SetFieldAccessLevel(DBAccessLevel level) { mFields = level; }

    constexpr bool operator==(const DBAccess&) const = default;

private:
    std::array<RowLevel, 4> mRows{};
    DBAccessLevel mFields = DBAccessLevel::kNone;
};

}  // namespace Zelto
