#pragma once

#include <cstdint>

namespace Zelto {

/// The file options of a privilege set: bits of one stored 16-bit word.
namespace Privilege {
enum Bits : uint16_t {
    kNone = 0,
    kCreateValueLists = 0x1,
    kNoIdleDisconnect = 0x2,
    kChangePassword = 0x4,
    kManageExtendedPrivileges = 0x8,
    kManageAccounts = 0x10,
    kManageDatabase = 0x20,
    kManageCustomMenus = 0x80,
    kPrint = 0x100,
    kExport = 0x200,
    kOverrideValidation = 0x400,
    kCreateScripts = 0x800,
    kCreateLayouts = 0x1000,
    kEditingCommands = 0x2000,
    kAllCommands = 0x6000,  ///< Two bits, of which one is kEditingCommands.
    kOpenQuickly = 0x8000,

    /// Any of these makes somebody a designer.
    kAnyDesign = kCreateValueLists | kManageExtendedPrivileges | kCreateScripts | kCreateLayouts,
    kAll = 0xFFFF,
};
}  // namespace Privilege

/// How far a field, a layout, a script or a value list may be used. The levels are ordered.
enum class DBAccessLevel : int32_t { kUnknown = 0, kNone = 1, kReadOnly = 2, kReadWrite = 3 };

}  // namespace Zelto
