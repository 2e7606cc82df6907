/*
 * Starts an iterator from a menu by way of the menu's own item list.
 */
#include "engine/script/menus/CustomMenuItemListIter.h"

#include "engine/script/menus/TFCustomMenu.h"

namespace Zelto {

CustomMenuItemListIter::CustomMenuItemListIter(TFCustomMenu& menu) : CustomMenuItemListIter(menu.GetMenuItemList()) {}

}  // namespace Zelto
