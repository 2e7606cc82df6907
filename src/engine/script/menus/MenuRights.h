#pragma once

#include "datacore/file/DBFileUser.h"
#include "datacore/security/Privilege.h"

namespace Zelto {

/// kNoPrivilege unless the account may change custom menus and menu sets.
inline Error CheckMayManageMenus(const DBFileUser& file) {
    return file.HasGlobalAccess() || file.HasAccess(Privilege::kManageCustomMenus) ? Error::kNone : Error::kNoPrivilege;
}

}  // namespace Zelto
