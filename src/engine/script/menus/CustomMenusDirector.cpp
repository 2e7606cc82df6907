#include "engine/script/menus/CustomMenusDirector.h"

#include <algorithm>
#include <memory>

#include "engine/script/menus/MenuCommands.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"

namespace Zelto {
namespace {

/// In the order in which a new file gets them. Their titles are the labels of their ids.
constexpr MenuCommandId sStandardMenuCommands[] = {
    IDM_APPLE,
    IDM_FILE,
    IDM_EDIT,
    IDM_VIEW,
    IDM_INSERT,
    IDM_FORMAT,
    IDM_REQUESTS,
    IDM_RECORDS,
    IDM_SCRIPTS,
    IDM_WINDOW,
    IDM_HELP,
    IDM_RECENT,
    IDM_IMPORT_RECORDS,
    IDM_SAVE_SEND_RECORDS,
    IDM_VIEW_GOTO_LAYOUT,
    IDM_ALIGN,
    IDM_DEFINE,
    IDM_FIND_REPLACE,
    IDM_FONT,
    IDM_SPACING,
    IDM_SHARING,
    IDM_GOTO_REQUEST,
    IDM_GOTO_RECORD,
    IDM_SHOWWINDOW,
    IDM_SIZE,
    IDM_SPELL,
    IDM_STYLE,
    IDM_TEXT_COLOR,
    IDM_SAVEDFINDS,
    IDM_SEND,
    IDM_FAVORITE,
    IDM_HOSTS,
};

constexpr MenuCommandId kUnlockedMenus[] = {
    ID_NONE, IDM_APPLE, IDM_FILE, IDM_EDIT, IDM_VIEW, IDM_INSERT, IDM_RECORDS, IDM_REQUESTS, IDM_HELP,
};

std::unique_ptr<CustomMenusDirector> sDirector;

uint32_t GetStandardMenuFlags(int32_t id) {
    uint32_t flags = CustomMenusDirector::IsMacOnlyMenu(id) ? TFCustomMenu::kMacPlatform : TFCustomMenu::kAllPlatforms;
    if (CustomMenusDirector::IsMenuLocked(id)) flags |= TFCustomMenu::kStandardMenu;
    if (CustomMenusDirector::IsFindOnlyMenu(id)) return flags | TFCustomMenu::kFindMode;
    if (CustomMenusDirector::IsBrowsePreviewOnlyMenu(id))
        return flags | TFCustomMenu::kBrowseMode | TFCustomMenu::kPreviewMode;
    return flags | TFCustomMenu::kAllModes;
}

/// Returns the first error, after trying every menu.
Error CreateLockedMenus(TFCustomMenuCatalog& catalog) {
    Error first;
    for (MenuCommandId id : sStandardMenuCommands) {
        if (!CustomMenusDirector::IsMenuLocked(id)) continue;
        TFCustomMenu menu(catalog);
        Error error = menu.Create();
        if (!error) {
            CustomMenusDirector::InitializeStandardMenu(menu, id);
            error = menu.Commit(false);
        }
        first.KeepFirst(error);
    }
    return first;
}

}  // namespace

CustomMenusDirector& CustomMenusDirector::GetDirector() {
    if (!sDirector) sDirector = std::make_unique<CustomMenusDirector>();
    return *sDirector;
}

void CustomMenusDirector::KillDirector() { sDirector.reset(); }

bool CustomMenusDirector::IsMenuLocked(int32_t id) { return std::ranges::count(kUnlockedMenus, id) == 0; }

bool CustomMenusDirector::IsMacOnlyMenu(int32_t id) { return id == IDM_APPLE; }

bool CustomMenusDirector::IsWinOnlyMenu(int32_t /*id*/) { return false; }

bool CustomMenusDirector::IsLegacyMenu(int32_t id) { return id == IDM_TOOLBARS; }

bool CustomMenusDirector::IsBrowsePreviewOnlyMenu(int32_t id) { return id == IDM_RECORDS || id == IDM_GOTO_RECORD; }

bool CustomMenusDirector::IsFindOnlyMenu(int32_t id) { return id == IDM_REQUESTS || id == IDM_GOTO_REQUEST; }

void CustomMenusDirector::StripTabAmpersand(unistring& label, bool stripAmpersands, bool stripTab) {
    if (stripTab) label = label.substr(0, label.find(u'\t'));
    if (stripAmpersands) label.CleanupString(unistring::Cleanup::kMnemonics);
}

void CustomMenusDirector::InitializeCommandMap() {
    for (MenuCommandId id : sStandardMenuCommands)
        TFCustomMenu::AddCommandDefaults(id, unistring(MenuCmdIDtoString(id)));
}

void CustomMenusDirector::InitializeStandardMenu(TFCustomMenu& menu, int32_t id) {
    menu.SetBaseMenuID(id);
    const TFCustomMenu::CommandDefaults* defaults = TFCustomMenu::GetCommandDefaults(id);
    if (!defaults) return;

    unistring title = defaults->title;
    StripTabAmpersand(title, true, true);
    menu.SetName(IsMenuLocked(id) ? u'[' + title + u']' : title + u" Copy");

    const uint32_t flags = GetStandardMenuFlags(id);
    menu.SetInstallCalculation_Platforms(menu.GetLocale(), flags);
    // Last, since storing the calculation clears the platform flags, which decide when there is no record.
    menu.SetFlags(flags);
}

Error CustomMenusDirector::InitializeCustomMenuCatalog(TFCustomMenuCatalog& catalog, bool keepOpen) {
    if (!catalog.Exists()) {
        if (Error error = catalog.Open()) return error;
        if (Error error = catalog.Commit(false)) return error;
    }
    if (catalog.HasMembers()) return {};
    if (Error error = catalog.Open()) return error;

    InitializeCommandMap();
    const Error creation = CreateLockedMenus(catalog);
    const Error commit = keepOpen ? Error() : catalog.Commit(true);
    return commit ? commit : creation;
}

}  // namespace Zelto
