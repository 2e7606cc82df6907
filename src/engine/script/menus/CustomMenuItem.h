#pragma once

#include <cstdint>
#include <span>

#include "engine/script/ScriptStep.h"

namespace Zelto {

class CustomMenuItemListIter;
class DBCursor;
class DBData;

/// One line of a custom menu: a command, a submenu or a separator. It may replace the command's name, shortcut and
/// action. Its calculations live in the menu's item list (`items` below) under the data key of its step.
class CustomMenuItem {
public:
    enum ItemFlags : uint32_t {
        kOverrideName = 0x1,
        kOverrideShortcut = 0x2,
        kOverrideAction = 0x8,  ///< The item's step runs in place of the command.
        kMacPlatform = 0x10,
        kWinPlatform = 0x20,
        kSpecifyScript = 0x40,
        kSubMenu = 0x40000000,
        kSeparator = 0x80000000,
    };

    /// An item without a command, for both platforms.
    CustomMenuItem();

    uint32_t GetFlags() const { return mFlags; }
    bool Has(uint32_t bits) const { return (mFlags & bits) != 0; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    void SetFlag(uint32_t bits, bool on) { mFlags = on ? mFlags | bits : mFlags & ~bits; }
    bool IsSeparator() const { return Has(kSeparator); }
    bool IsSubMenu() const { return Has(kSubMenu); }

    /// A MenuCommandId; 0 for none.
    int32_t GetCommandID() const { return mCommandId; }
    void SetCommandID(int32_t id) { mCommandId = id; }
    HBAbstractKey GetSubMenuKey() const { return mStep.GetReferenceKey(); }
    /// Makes the item open that menu.
    void SetSubMenuKey(const HBAbstractKey& menu);
    ScriptStep& GetStep() { return mStep; }
    const ScriptStep& GetStep() const { return mStep; }

    /// The item's own shortcut, else its command's. A key of 0 is none.
    void GetShortcut(char16_t& key, uint16_t& modifiers) const;
    void SetShortcut(char16_t key, uint16_t modifiers);

    /// The item's own name, else its command's, else its submenu's title. `cursor` may be null, here and below.
    Error GetName(const CustomMenuItemListIter& items, const DBCursor* cursor, DBData& result) const;
    Error GetNameCalculation(const CustomMenuItemListIter& items, Text& formula) const;
    Error SetNameCalculation(const CustomMenuItemListIter& items, const Text& formula);

    /// Whether the item is shown: the install calculation's result or, without one or without a cursor of the menu's
    /// file, 1 when the item has kMacPlatform.
    Error GetInstallResult(const CustomMenuItemListIter& items, const DBCursor* cursor, DBData& result) const;
    /// When none is stored, the formula that the platform flags stand for, unless `noDefault` is set.
    Error GetInstallCalculation(const CustomMenuItemListIter& items, Text& formula, bool noDefault) const;
    /// Each of these clears the platform flags.
    Error SetInstallCalculation(const CustomMenuItemListIter& items, const Text& formula);
    Error SetInstallCalculation_Default(const CustomMenuItemListIter& items);
    Error SetInstallCalculation_Platforms(const CustomMenuItemListIter& items, uint32_t platforms);

    const HBAbstractKey& GetDataKey() const { return mStep.GetDataKey(); }
    const HBAbstractKey& MakeDataKey(const CustomMenuItemListIter& items);
    void SetDataKey(const HBAbstractKey& key) { mStep.SetDataKey(key); }
    /// Copies the item's data to `newKey` in another list, or in the same one.
    Error CopyExtendedData(const CustomMenuItemListIter& from, const CustomMenuItemListIter& to,
                           const HBAbstractKey& newKey) const;

    /// They answer as ScriptStep::ReadForCustomMenu and WriteForCustomMenu do.
    bool Read(SwapIStream& in, const DBCatalogItemList& list);
    bool Write(SwapOStream& out, DBCatalogItemList& list);
    /// An item keeps nothing back, so there is nothing to write.
    void Flush() {}

    bool DoRecover(Task& task, RecoverInfo& info, DBCatalogItemList& list);
    /// See ScriptStep::FindFieldReference.
    bool FindFieldReference(const CustomMenuItemListIter& items, std::span<const HBAbstractKey> tables,
                            const HBAbstractKey& field) const;
    void StripAllCalculationText(DBCatalogItemList& list);

private:
    uint32_t mFlags = kMacPlatform | kWinPlatform | kSpecifyScript;
    int32_t mCommandId = 0;
    char16_t mShortcutKey = 0;
    uint16_t mShortcutModifiers = 0;
    ScriptStep mStep;
};

}  // namespace Zelto
