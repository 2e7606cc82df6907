#pragma once

#include "basekit/core/Error.h"

/// The error codes that only imports raise or look for.
namespace Zelto::ImportError {

inline constexpr auto kChangeDenied = static_cast<Error::Code>(205);
inline constexpr auto kTargetNotModifiable = static_cast<Error::Code>(723);
inline constexpr auto kMoreSourceRecords = static_cast<Error::Code>(726);
inline constexpr auto kMoreTargetRecords = static_cast<Error::Code>(727);
inline constexpr auto kIncomplete = static_cast<Error::Code>(729);
inline constexpr auto kSourceIsTarget = static_cast<Error::Code>(733);

}  // namespace Zelto::ImportError
