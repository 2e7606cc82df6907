#pragma once

#include <cstdint>

#include "engine/script/menus/MenuCommandId.h"

namespace Zelto {

/// How a menu set decides whether a command is available.
struct CommandLookupRule {
    MenuCommandId command;
    /// The locked menu that holds the command; having that menu is having the command.
    MenuCommandId standardMenu = ID_NONE;
    /// The command is in no menu, and is available exactly when this one is.
    MenuCommandId follows = ID_NONE;
    /// The menus can change the command, but not take it away.
    bool alwaysInstalled = false;
};

/// Null for a command that no menu set affects.
const CommandLookupRule* FindCommandLookupRule(int32_t commandID);

}  // namespace Zelto
