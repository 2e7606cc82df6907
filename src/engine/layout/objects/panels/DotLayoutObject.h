/*
 * Declares a panel control and its nested panel type, each adding a 16-bit flag word and its own
 * store of unknown fields to what the base classes keep. Selection, bounds and the choice of the
 * visible panel are inherited, so the overrides here deal mainly with what may be added and how
 * objects are made, stored and copied. The flag setters replace the whole word and notify nobody.
 */
#pragma once

#include <cstdint>

#include "engine/layout/objects/panels/PanelContainerLayoutObject.h"

namespace Zelto {

/// A slide control: panels with a row of navigation dots. Its default panel is the first. The flags are the host's.
class DotLayoutObject : public PanelContainerLayoutObject {
public:
    class Panel : public PanelContainerLayoutObject::Panel {
    public:
        LayoutObjectType GetType() const override { return LayoutObjectType::kDotPanel; }
        bool CanAdd(const LayoutObject* object) const override;
        std::unique_ptr<LayoutObject> Create() const override;
        bool Serialize(TFLayoutPB::LayoutObject& message) const override;
        bool Deserialize(const TFLayoutPB::LayoutObject& message) override;

        // Hides the base method of that name, which is not virtual, so a call through a base
        // pointer still runs the base version.
        Panel* GetNextPanel() const;
        Panel* GetPreviousPanel() const;
        uint16_t GetPanelFlags() const { return mPanelFlags; }
        void SetPanelFlags(uint16_t flags) { mPanelFlags = flags; }

    protected:
        void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

    private:
        uint16_t mPanelFlags = 0;
        Unknowns mUnknownFields;
    };

    LayoutObjectType GetType() const override { return LayoutObjectType::kDot; }
    unistring GetTypeName() const override;
    bool CanAdd(const LayoutObject* object) const override;
    std::unique_ptr<PasteStyleStrategy> GetPasteStyleStrategy(const CopiedObjectStyle& copied) const override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;

    Panel* CreatePanelAfterPanel(const PanelContainerLayoutObject::Panel* after) override;
    // Null stands for no neighbour, which by the base class's contract means the end.
    Panel* CreatePanel() override { return CreatePanelAfterPanel(nullptr); }
    // No field holds this key, so there is none to translate when the control is copied.
    HBAbstractKey GetDefaultPanelKey() const override;

    uint16_t GetDotFlags() const { return mDotFlags; }
    void SetDotFlags(uint16_t flags) { mDotFlags = flags; }
    Coord GetDotSize() const;
    /// Leaves that many points below and above the dots.
    void SetPaddingBottom(double padding, const TFStyle::State& state);

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    uint16_t mDotFlags = 0;
    Unknowns mUnknownFields;
};

}  // namespace Zelto
