/*
 * Ties a window's undo and redo stacks to the layout state they belong to. RememberLayout stores
 * the keys and modification counts of the layout and its theme, at construction and in PostClear,
 * and ShouldClear compares them with the present ones. Library items are held through reference
 * counts, taken once for each key and given back in PreClear or on destruction.
 */
#include "engine/session/undo/LayoutCommandManager.h"

#include "datacore/library/DBLibraryMember.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/session/TFWindowModel.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"

#include <algorithm>

namespace Zelto {

LayoutCommandManager::LayoutCommandManager(TFWindowModel* window, uint32_t maxUndoLevel)
    : CommandManagerBase(maxUndoLevel), mWindow(*window) {
    RememberLayout();
}

// The override of PreClear is out of reach once the base destructor runs, so the references are
// given back here.
LayoutCommandManager::~LayoutCommandManager() { ReleaseLibraryReferences(); }

void LayoutCommandManager::RememberLayout() {
    const TFLayout& layout = mWindow.GetLayout();
    mLayout = {layout.GetKey(), layout.GetModCount()};
    if (const TFTheme* theme = layout.GetTheme()) mTheme = {theme->GetKey(), theme->GetModCount()};
}

bool LayoutCommandManager::ShouldClear() const {
    const TFLayout& layout = mWindow.GetLayout();
    if (mLayout != Version{layout.GetKey(), layout.GetModCount()}) return true;
    const TFTheme* theme = layout.GetTheme();
    return (theme && mTheme != Version{theme->GetKey(), theme->GetModCount()}) || !IsThemeKeyInUseListValid();
}

void LayoutCommandManager::SubClass_UpdateBeforeFinalSnapshot() {
    LayoutReferenceList::Rebuild(mWindow.GetLayout(), true);
}

bool LayoutCommandManager::AddThemeKeyToList(const HBAbstractKey& theme) {
    if (std::ranges::find(mThemesInUse, theme) != mThemesInUse.end()) return false;
    mThemesInUse.push_back(theme);
    return true;
}

bool LayoutCommandManager::IsThemeKeyInUseListValid() const {
    const TFThemeCatalog& themes = mWindow.GetFileUser().GetThemeCatalog();
    return std::ranges::all_of(mThemesInUse, [&](const HBAbstractKey& key) { return themes.MemberExists(key); });
}

void LayoutCommandManager::AddLibraryReference(const HBAbstractKey& item) {
    // A key added three times still raises the count by 1, which matches the single -1 on release.
    if (item == KNull || item == KUnknown || !mLibraryReferences.insert(item).second) return;
    DBLibraryMember(mWindow.GetFileUser().GetLibraryCatalog(), item).AdjustReferenceCount(1);
}

void LayoutCommandManager::ReleaseLibraryReferences() {
    // The set is emptied before the loop, so a second call finds nothing to give back.
    for (const HBAbstractKey& key : std::exchange(mLibraryReferences, {})) {
        DBLibraryMember item(mWindow.GetFileUser().GetLibraryCatalog(), key);
        if (item.Exists()) item.AdjustReferenceCount(-1);
    }
}

}  // namespace Zelto
