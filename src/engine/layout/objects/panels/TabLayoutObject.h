#pragma once

#include <cstdint>

#include "engine/layout/objects/interfaces/ExtendedData.h"
#include "engine/layout/objects/interfaces/LayoutObjectExtendedAttrs.h"
#include "engine/layout/objects/panels/PanelContainerLayoutObject.h"

namespace Zelto {

/// A tab control: panels that are chosen from a row of labelled tabs.
class TabLayoutObject : public PanelContainerLayoutObject, public LayoutObjectExtendedAttrs {
public:
    /// A panel and its tab. Its value is the label, when that is constant.
    class Panel : public PanelContainerLayoutObject::Panel,
                  public IExtendedAttrs,
                  public ITextFlags,
                  public ExtendedData {
    public:
        enum PanelFlagValues : uint16_t {
            kPanelFlagLabelCalc = 0x1,
            kPanelFlagDynamicLabel = 0x2,  ///< That formula is more than a text constant.
        };

        Panel();

        LayoutObjectType GetType() const override { return LayoutObjectType::kTabPanel; }
        bool IsTabObject() const override { return true; }
        unistring GetObjectDisplayName() const override;
        bool CanAdd(const LayoutObject* object) const override;
        std::unique_ptr<PasteStyleStrategy> GetPasteStyleStrategy(const CopiedObjectStyle& copied) const override;
        std::unique_ptr<LayoutObject> Create() const override;
        bool Serialize(TFLayoutPB::LayoutObject& message) const override;
        bool Deserialize(const TFLayoutPB::LayoutObject& message) override;
        std::string DebugStrDetailed() const override;

        /// Null for a panel that is in none.
        TabLayoutObject* GetTabControl() const;
        Panel* GetNextPanel() const;
        Panel* GetPreviousPanel() const;
        void MakePanelDefault();
        /// Those of the control.
        bool GetExtendedAttrs(TLayoutObjectAttrs& attrs) const override;
        void SetExtendedAttrs(TLayoutObjectAttrs& attrs) override;

        uint16_t GetPanelFlags() const { return mPanelFlags; }
        void SetPanelFlags(uint16_t flags) { mPanelFlags = flags; }
        bool HasPanelCalc() const { return mPanelFlags & kPanelFlagLabelCalc; }
        bool IsPanelTextConstant() const { return !(mPanelFlags & kPanelFlagDynamicLabel); }
        Formula GetPanelCalc() const;
        /// Without a formula, the label in quotes.
        Error GetPanelCalcText(Text& text) const;
        /// A text constant also becomes the label.
        Error SetPanelCalcText(const Text& text);

        // The tab, in points from the control's left edge, as LayoutPanels has placed it.
        int16_t GetTabLeftEdge() const { return mTabLeftEdge; }
        void SetTabLeftEdge(int16_t edge) { mTabLeftEdge = edge; }
        int16_t GetTabWidth() const { return mTabWidth; }
        void SetTabWidth(int16_t width) { mTabWidth = width; }
        /// Whether the row of tabs reaches that edge of the control; never stored.
        bool ReachesLeftEdge() const { return mReachesLeftEdge; }
        bool ReachesRightEdge() const { return mReachesRightEdge; }
        void SetReachedEdges(bool left, bool right);

    protected:
        void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

    private:
        int16_t mTabLeftEdge = 0;
        int16_t mTabWidth = 0;
        uint16_t mPanelFlags = 0;
        bool mReachesLeftEdge = false;
        bool mReachesRightEdge = false;
        Unknowns mUnknownFields;
    };

    /// Measures labels for LayoutPanels. The host supplies it, since only the host knows the fonts.
    class IPanelTextMetric {
    public:
        virtual ~IPanelTextMetric() = default;
        virtual Coord GetTextWidth(const Panel& panel) = 0;
    };

    /// How wide tabs are. The numbers are stored; those beyond mean kLabel.
    enum class TabWidthRule : uint8_t {
        kLabel = 0,
        kLabelWithMargins = 1,  ///< The modifier on each side.
        kWidestLabel = 2,
        kLabelAtLeast = 3,  ///< No less than the modifier.
        kFixed = 4,         ///< The modifier.
    };

    enum TabFlagValues : uint16_t {
        kTabFlagWidthRuleMask = 0xF0,
        kTabFlagPanelsShareStyle = 0x100,
    };

    TabLayoutObject();

    LayoutObjectType GetType() const override { return LayoutObjectType::kTab; }
    unistring GetTypeName() const override;
    bool IsTabObject() const override { return true; }
    bool CanAdd(const LayoutObject* object) const override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;
    std::string DebugStr() const override;
    std::string DebugStrDetailed() const override;

    /// The first panel becomes the default one.
    Panel* CreatePanelAfterPanel(const PanelContainerLayoutObject::Panel* after) override;
    Panel* CreatePanel() override { return CreatePanelAfterPanel(nullptr); }
    HBAbstractKey GetDefaultPanelKey() const override { return mDefaultPanelKey; }
    void SetDefaultPanelKey(const HBAbstractKey& key) { mDefaultPanelKey = key; }
    void SetDefaultPanel(const Panel& panel) { mDefaultPanelKey = panel.GetKey(); }
    bool PanelsShareStyle() const override { return mTabFlags & kTabFlagPanelsShareStyle; }
    bool IsAllPanelTextConstant() const;

    uint16_t GetTabFlags() const { return mTabFlags; }
    void SetTabFlags(uint16_t flags) { mTabFlags = flags; }
    TabWidthRule GetTabWidthRule() const;
    void SetTabWidthRule(TabWidthRule rule);
    int16_t GetTabWidthModifier() const { return mTabWidthModifier; }
    void SetTabWidthModifier(int16_t points) { mTabWidthModifier = points; }
    int16_t GetTabHeight() const { return mTabHeight; }
    void SetTabHeight(int16_t points) { mTabHeight = points; }
    /// The width of the border together with that of the fill effect.
    Coord GetTabEffectWidth() const;

    /// Places the tabs and sets their height, for labels that are `height` high and lie `inset` within their tabs.
    void LayoutPanels(IPanelTextMetric& metric, Coord height, Coord inset);
    /// Whether the point, in the control's own coordinates, is in the body or on the tab of `panel`.
    bool PtInTabControl(CoordPoint point, const CoordRect& rect, const Panel& panel) const;

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    std::string DescribePanels() const;

    HBAbstractKey mDefaultPanelKey = kNoObjectKey;
    int16_t mTabWidthModifier = 0;
    int16_t mTabHeight = 0;
    uint16_t mTabFlags = 0;
    Unknowns mUnknownFields;
};

}  // namespace Zelto
