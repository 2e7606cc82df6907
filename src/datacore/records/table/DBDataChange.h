#pragma once

#include <cstdint>

// The bits of the `change` that DBFileUser::OnDataChange and OnFindRequestChange are told.

namespace Zelto {

inline constexpr uint32_t kDBAttnModify = 0x1;
inline constexpr uint32_t kDBAttnAdd = 0x100;
inline constexpr uint32_t kDBAttnDelete = 0x400;
/// With one of the others: the change is no longer pending, because it was committed or taken back.
inline constexpr uint32_t kDBAttnSettled = 0x1000;

/// Any of these bits: the number of rows has changed.
inline constexpr uint32_t kDBAttnRowCount = kDBAttnAdd | kDBAttnDelete;
/// Both of these bits: related data is to be read again.
inline constexpr uint32_t kDBAttnRefreshRelated = kDBAttnAdd | kDBAttnSettled;
/// Values are to be read again.
inline constexpr uint32_t kDBAttnReload = kDBAttnModify | kDBAttnSettled;

}  // namespace Zelto
