#pragma once

#include <cstdint>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class TFCustomMenu;
class TFCustomMenuCatalog;

/// Knows the application's standard menus, by their MenuCommandId, and sets up custom menus for them. It has no state.
class CustomMenusDirector {
public:
    /// Made on first use, which must not be from two threads at once.
    static CustomMenusDirector& GetDirector();
    static void KillDirector();

    /// Whether the application supplies the menu's items, so that a custom menu can only stand for it.
    static bool IsMenuLocked(int32_t id);
    static bool IsMacOnlyMenu(int32_t id);
    static bool IsWinOnlyMenu(int32_t id);
    static bool IsLegacyMenu(int32_t id);
    static bool IsBrowsePreviewOnlyMenu(int32_t id);
    static bool IsFindOnlyMenu(int32_t id);

    /// Removes from a label its mnemonic markers, and the shortcut that follows a tab.
    static void StripTabAmpersand(unistring& label, bool stripAmpersands, bool stripTab);

    /// Enters the titles of the standard menus among the command defaults.
    static void InitializeCommandMap();
    /// Gives an open menu the base id, name, flags and install calculation of a standard menu.
    static void InitializeStandardMenu(TFCustomMenu& menu, int32_t id);
    /// Fills a catalog that has no menus with the locked standard ones. One that cannot be created does not stop the
    /// rest, but its error is returned. With `keepOpen`, the caller commits the catalog.
    static Error InitializeCustomMenuCatalog(TFCustomMenuCatalog& catalog, bool keepOpen);
};

}  // namespace Zelto
