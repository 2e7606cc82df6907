#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/interfaces/LayoutObjectExtendedAttrs.h"

namespace Zelto {

class DBFilterCalc;
class DBRelatedSet;
class DBSortSpec;
class Locale;

/// Shows related records as rows. Its members make up one row.
class PortalLayoutObject : public ContainerLayoutObject, public LayoutObjectExtendedAttrs {
public:
    enum PortalFlagValues : uint16_t {
        kPortalFlagVerticalScroll = 0x1,
        kPortalFlagAllowDelete = 0x4,
        kPortalFlagSorted = 0x8,
        kPortalFlagKeepScrollPosition = 0x10,
        kPortalFlagFixedRowCount = 0x20,  ///< A taller portal has taller rows instead of more.
        kPortalFlagFiltered = 0x80,
        kPortalFlagNoScrollBarWidth = 0x100,
    };

    /// Where the portal was scrolled to; never stored.
    struct ScrollSettings {
        Coord offset;
        int64_t firstVisibleRow = 1;
        int64_t hostValue = 0;
        /// The record for which the settings were made.
        HBSerialKey<9> recordKey;
    };

    PortalLayoutObject();
    ~PortalLayoutObject() override;

    LayoutObjectType GetType() const override { return LayoutObjectType::kPortal; }
    unistring GetTypeName() const override;
    unistring GetObjectDisplayName() const override;
    bool CanHaveScriptTrigger() const override { return true; }
    std::unique_ptr<PasteStyleStrategy> GetPasteStyleStrategy(const CopiedObjectStyle& copied) const override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;
    bool Validate() const override;
    void Flush() override;
    void CopyVolatileSettings(const LayoutObject& source) override;

    bool CanAdd(const LayoutObject* object) const override;
    bool CanAcceptAsChild(LayoutObjectType type) const override;
    bool CanAcceptAsChild(const LayoutObject& object) const override;

    /// The occurrence whose records the rows show, and the one from which they are seen.
    const HBAbstractKey& GetTableAliasKey() const { return mTableAliasKey; }
    void SetTableAliasKey(const HBAbstractKey& key) { mTableAliasKey = key; }
    const HBAbstractKey& GetTableContextKey() const { return mTableContextKey; }
    void SetTableContextKey(const HBAbstractKey& key) { mTableContextKey = key; }
    /// Whether the rows are the found set of the layout's own occurrence.
    bool UseCurrentFoundSet() const;

    uint16_t GetPortalFlags() const { return mPortalFlags; }
    void SetPortalFlags(uint16_t flags) { mPortalFlags = flags; }
    bool HasPortalFlag(uint16_t bits) const { return (mPortalFlags & bits) != 0; }
    void SetPortalFlag(uint16_t bits, bool on) { mPortalFlags = WithBits(mPortalFlags, bits, on); }
    /// From 1.
    uint16_t GetInitialRow() const { return mInitialRow; }
    void SetInitialRow(uint16_t row) { mInitialRow = row; }
    uint8_t GetScrollbarStyle() const { return mScrollbarStyle; }
    void SetScrollbarStyle(uint8_t style) { mScrollbarStyle = style; }
    bool LegacyRowActivationBehavior() const;
    bool LegacyRowGrayHighlightDrawing() const;

    // Rows

    /// The rows to show, which in display mode follow the portal's height.
    int16_t GetRowCount() const;
    double GetRawRowCount() const { return mRawRowCount; }
    void SetRawRowCount(double count) { mRawRowCount = count; }
    static double GetIntegerRowHeight(const CoordRect& rect, Coord extra, double rowCount);
    Coord CalcRowBorderHeight() const;
    /// The frame of a row, counted from 1: its content, or with `wholeRow` all across the portal. Row 0 is the portal
    /// cut down to one row.
    void CalcPortalFrame(bool wholeRow, int16_t row, Coord& rowHeight, CoordRect& frame) const;
    CoordRect CalcKnobFrame() const;
    /// Resizes the portal for that many rows; to `height` instead when that was asked for beforehand.
    void ApplyRowCount(int16_t rows, int32_t height);
    void SetApplyExplicitHeight(bool apply) { mApplyExplicitHeight = apply; }
    void ApplyRowHeight(int16_t rowHeight);
    void SetBounds(const CoordRect& bounds, bool snap = false) override;
    CoordPoint GetDescendentOffset() const override;
    bool PtInPortal(CoordPoint /*point*/, const CoordRect& /*rect*/, bool /*expand*/) const { return true; }

    bool HasScrollSettings() const { return mScrollSettings.has_value(); }
    bool HasScrollSettingsForRow(const HBSerialKey<9>& recordKey) const;
    const ScrollSettings* GetScrollSettings() const { return mScrollSettings ? &*mScrollSettings : nullptr; }
    /// Keeps a copy; null discards them.
    void SetScrollSettings(const ScrollSettings* settings) const;
    void ResetScrollSettings() const { mScrollSettings.reset(); }

    // The order and the filter of the rows. What the getters return is cached: null when there is none or its flag is
    // clear, and valid until the next of these calls or Flush.

    const DBSortSpec* GetSortSpec(bool ignoreFlag = false) const;
    const DBSortSpec* GetSortSpecContent() const { return GetSortSpec(true); }
    void SetSortSpec(const DBSortSpec& order, bool updateFlag = true);
    const DBFilterCalc* GetFilterCalc() const;
    Error GetFilterCalcText(HBAbstractKey& context, Text& text, Locale& locale) const;
    Error SetFilterCalcText(const HBAbstractKey& context, const Text& text, const Locale& locale,
                            bool updateFlag = true);
    /// The rows that the portal shows for the record of `cursor`.
    Error SetupRelatedSet(std::shared_ptr<DBRelatedSet>& set, const DBCursor& cursor) const;

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    HBAbstractKey mTableContextKey = KUnknown;
    HBAbstractKey mTableAliasKey = KUnknown;
    double mRawRowCount = 0;
    uint16_t mPortalFlags = 0;
    uint16_t mInitialRow = 1;
    uint8_t mScrollbarStyle = 1;
    bool mApplyExplicitHeight = false;
    mutable std::optional<ScrollSettings> mScrollSettings;
    mutable std::unique_ptr<DBSortSpec> mSortSpec;
    mutable std::unique_ptr<DBFilterCalc> mFilterCalc;
    Unknowns mUnknownFields;
};

}  // namespace Zelto
