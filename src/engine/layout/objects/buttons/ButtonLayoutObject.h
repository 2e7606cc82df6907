#pragma once

#include <cstdint>

#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/interfaces/ExtendedData.h"
#include "engine/layout/objects/interfaces/LayoutObjectExtendedAttrs.h"

namespace Zelto {

/// Shows a label and perhaps an icon, and does something when it is clicked. In a button bar it is a segment.
class ButtonLayoutObject : public LayoutObject,
                           public ExtendedData,
                           public ITextFlags,
                           public LayoutObjectExtendedAttrs,
                           public IIconEmbededLayoutObject {
public:
    enum ButtonObjFlagValues : uint32_t {
        kButtonFlagDynamicLabel = 0x1,  ///< The label formula is more than a text constant.
        kButtonFlagLabelCalc = 0x2,     ///< The formula is shown, not the styled text.
    };

    /// The arrangement of icon and label. The numbers are stored.
    enum class DisplayType : uint8_t {
        kLabelOnly = 0,
        kIconOnly = 1,
        kIconAbove = 2,
        kIconBelow = 3,
        kIconLeft = 4,
        kIconRight = 5,
    };

    ButtonLayoutObject();

    bool IsButton() const override { return true; }
    bool IsTabbable() const override { return !IsSegment(); }
    bool IsSegment() const override;
    unistring GetObjectDisplayName() const override;
    std::unique_ptr<PasteStyleStrategy> GetPasteStyleStrategy(const CopiedObjectStyle& copied) const override;
    std::unique_ptr<LayoutObject> Create() const override = 0;
    bool Validate() const override;
    LayoutObject* Clone(LayoutObjectStore* destination) const override;
    /// Takes what all buttons have from a button of either kind.
    void CopyButtonData(const LayoutObjectStore* sourceStore, const LayoutObject& source,
                        LayoutObjectStore* destinationStore);
    void PrepareForDelete() override;

    uint32_t GetButtonFlags() const { return mButtonFlags; }
    void SetButtonFlags(uint32_t flags) { mButtonFlags = flags; }
    bool HasButtonFlag(uint32_t bits) const { return (mButtonFlags & bits) != 0; }
    void SetButtonFlag(uint32_t bits, bool on) { mButtonFlags = WithBits(mButtonFlags, bits, on); }
    DisplayType GetDisplayType() const { return mDisplayType; }
    void SetDisplayType(DisplayType type) { mDisplayType = type; }

    /// Also stores the label's layout calculations, and tells the store's observers.
    void SaveData(const DBData& data) override;
    Formula GetLabelCalc() const;
    RefCountedObjPtr<const DBCalc> GetLabelCalcTree() const;
    Error GetLabelCalcText(Text& text) const;
    /// Leaves kButtonFlagLabelCalc to the caller.
    Error SetLabelCalcText(const Text& text);

    const HBAbstractKey& GetLibraryKey() const override { return mLibraryKey; }
    void SetLibraryKey(const HBAbstractKey& key) override { mLibraryKey = key; }
    /// Changes the icon and counts the references.
    void UpdateLibraryKey(const HBAbstractKey& key);
    /// In pixels.
    uint32_t GetIconSize() const { return mIconSize; }
    void SetIconSize(uint32_t size) { mIconSize = size; }

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

    // The fields that the stored messages of both kinds have.
    template <class Message>
    void WriteButtonFields(Message& stored) const {
        stored.set_flags(mButtonFlags);
        stored.set_textflags(GetTextFlags());
        if (mLibraryKey != KNull) stored.set_librarykey(mLibraryKey.GetSerialKeyValue());
        stored.set_iconsize(mIconSize);
        stored.set_displaytype(static_cast<uint8_t>(mDisplayType));
        RestoreUnknowns(stored, mUnknownFields);
    }
    template <class Message>
    void ReadButtonFields(const Message& stored) {
        if (stored.has_flags()) mButtonFlags = stored.flags();
        if (stored.has_textflags()) SetTextFlags(static_cast<uint16_t>(stored.textflags()));
        if (stored.has_librarykey()) mLibraryKey.SetSerialKeyValue(stored.librarykey());
        if (stored.has_iconsize()) mIconSize = stored.iconsize();
        if (stored.has_displaytype()) mDisplayType = static_cast<DisplayType>(stored.displaytype());
        SaveUnknowns(stored, mUnknownFields);
    }

private:
    static constexpr uint32_t kDefaultIconSize = 8;

    HBAbstractKey mLibraryKey;
    uint32_t mButtonFlags = 0;
    uint32_t mIconSize = kDefaultIconSize;
    DisplayType mDisplayType = DisplayType::kLabelOnly;
    bool mReleaseRecorded = false;
    Unknowns mUnknownFields;
};

}  // namespace Zelto
