#pragma once

#include "datacore/store/Keys.h"
#include "engine/session/undo/CommandManagerBase.h"

#include <unordered_set>
#include <vector>

namespace Zelto {

class TFWindowModel;

/// The undo and redo stacks of a window's layout editing. `Clear(true)` clears them only when the layout or its theme
/// has changed behind them, or a theme that they refer to has gone.
class LayoutCommandManager : public CommandManagerBase {
public:
    static constexpr uint32_t kNoLimit = 0xFFFFFFFD;

    LayoutCommandManager(TFWindowModel* window, uint32_t maxUndoLevel);
    ~LayoutCommandManager() override;

    /// The themes that commands refer to. Adding tells whether the key was new.
    bool AddThemeKeyToList(const HBAbstractKey& theme);
    void RemoveThemeKeyFromList(const HBAbstractKey& theme) { std::erase(mThemesInUse, theme); }
    bool IsThemeKeyInUseListValid() const;

    /// Keeps an item of the file's library alive until the stacks are cleared.
    void AddLibraryReference(const HBAbstractKey& item);
    void ReleaseLibraryReferences();

protected:
    void PreClear() override { ReleaseLibraryReferences(); }
    void PostClear() override { RememberLayout(); }
    bool ShouldClear() const override;
    void SubClass_UpdateBeforeFinalSnapshot() override;

private:
    /// A catalog member in one of its states.
    struct Version {
        HBAbstractKey key = KUnknown;
        HBAbstractKey modCount{};

        bool operator==(const Version&) const = default;
    };

    void RememberLayout();

    TFWindowModel& mWindow;
    Version mLayout;
    Version mTheme;
    std::vector<HBAbstractKey> mThemesInUse;
    std::unordered_set<HBAbstractKey> mLibraryReferences;
};

}  // namespace Zelto
