#pragma once

#include "engine/layout/objects/ContainerLayoutObject.h"

namespace Zelto {

/// A control whose members are panels, of which one shows at a time.
class PanelContainerLayoutObject : public ContainerLayoutObject {
public:
    /// A page of objects that fills its control.
    class Panel : public ContainerLayoutObject {
    public:
        bool IsPanel() const override { return true; }
        unistring GetTypeName() const override;
        /// The control counts as selected while any of its panels is.
        void Select(bool selected) override;
        /// Takes only the size.
        void SetBounds(const CoordRect& bounds, bool snap = false) override;
        bool GetRuntimeCFConditions(RuntimeConditions& conditions) const override;

        /// Null for a panel that is in none.
        PanelContainerLayoutObject* GetPanelContainer() const;
        /// From 0; -1 without a control.
        int64_t GetPanelIndex() const;
        bool IsActivePanel() const;
        void MakePanelActive();
        /// Both wrap around and skip deleted panels; null when there is no other.
        Panel* GetNextPanel() const { return FindNeighbour(true); }
        Panel* GetPreviousPanel() const { return FindNeighbour(false); }

    private:
        Panel* FindNeighbour(bool forward) const;
    };

    bool IsTabbable() const override { return true; }
    bool IsPanelContainer() const override { return true; }
    bool CanHaveScriptTrigger() const override { return true; }
    // These reach the panels, but not what is on them.
    void Select(bool selected) override;
    void Lock(bool locked) override;
    void SetBounds(const CoordRect& bounds, bool snap = false) override;
    std::unique_ptr<LayoutObject> Create() const override = 0;
    std::string DebugStr() const override;
    std::string DebugStrDetailed() const override;

    /// A new panel behind `after`, or else at the end. Null when the control is nested too deep to take one.
    virtual Panel* CreatePanelAfterPanel(const Panel* after) = 0;
    virtual Panel* CreatePanel() = 0;
    virtual bool PanelsShareStyle() const { return true; }

    /// The panel that shows until another is chosen; null and kNoObjectKey for none.
    LayoutObject* GetDefaultPanel() const;
    virtual HBAbstractKey GetDefaultPanelKey() const = 0;
    HBAbstractKey GetVisiblePanelKey() const;
    void SetVisiblePanelKey(const HBAbstractKey& key);
    void SetVisiblePanel(const Panel& panel) { SetVisiblePanelKey(panel.GetKey()); }
    /// Has the store remember the visible panel across reloads, unless it is the default one.
    void UpdateVisiblePanelIfNeeded();

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;
    /// Null when the panel is refused.
    template <class T>
    T* InsertNewPanel(const Panel* after) {
        auto panel = std::make_unique<T>();
        return Insert(panel.get(), IndexOf(after) + 1) ? panel.release() : nullptr;
    }

private:
    friend class LayoutObjectStore;

    HBAbstractKey mVisiblePanelKey = kNoObjectKey;
};

}  // namespace Zelto
