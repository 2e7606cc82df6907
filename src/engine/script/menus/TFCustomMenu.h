#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "datacore/catalog/DBCatalogMember.h"
#include "engine/script/menus/CustomMenuItemListIter.h"

namespace Zelto {

class IObjectTransfer;
class TFCustomMenuCatalog;
class TF_XML_Results;
struct TF_XML_Result;

/// A menu of the menu bar or a submenu. Its comment is the member data KDescription. Not thread-safe.
class TFCustomMenu : public DBCatalogMember {
public:
    enum MenuFlags : uint32_t {
        kOverrideTitle = 0x1,
        kMacPlatform = 0x2,
        kWinPlatform = 0x4,
        kBrowseMode = 0x8,
        kFindMode = 0x10,
        kPreviewMode = 0x20,
        kStandardMenu = 0x40,  ///< It stands for a menu whose items the application supplies.
        kAllPlatforms = kMacPlatform | kWinPlatform,
        kAllModes = kBrowseMode | kFindMode | kPreviewMode,
    };

    struct MenuDef {
        int32_t baseMenuID = 0;  ///< The MenuCommandId of the standard menu that it is based on; 0 for none.
        uint32_t flags = kAllPlatforms | kAllModes;

        void Reset() { *this = {}; }
        /// False, changing nothing, when the record is missing or short.
        bool Read(const HBPosition& position, const HBAbstractKey& key);
        Error Write(const HBPosition& position, const HBAbstractKey& key) const;
    };

    /// How a command or a standard menu appears when no custom menu says otherwise.
    struct CommandDefaults {
        unistring title;
        char16_t shortcutKey = 0;
        uint16_t shortcutModifiers = 0;
        uint32_t hostValue = 0;
    };

    explicit TFCustomMenu(TFCustomMenuCatalog& catalog, const HBAbstractKey& key = KUnknown);
    /// A copy has not loaded its items.
    TFCustomMenu(const TFCustomMenu& other);
    TFCustomMenu& operator=(const TFCustomMenu&) = delete;

    TFCustomMenuCatalog& GetMenuCatalog() const;

    // The defaults of the whole process. They are filled before menus are built, and only read afterwards.

    /// Null for a command that has none.
    static const CommandDefaults* GetCommandDefaults(int32_t commandID);
    static void AddCommandDefaults(int32_t commandID, const unistring& title, char16_t shortcutKey = 0,
                                   uint16_t shortcutModifiers = 0, uint32_t hostValue = 0);
    static void RemoveCommandDefaults(int32_t commandID);
    static void ClearAllCommandDefaults();

    // The definition. A menu that is not open changes only its cached copy, except with `noMark`.

    MenuDef& GetMenuDef();
    const MenuDef& GetMenuDef() const { return const_cast<TFCustomMenu*>(this)->GetMenuDef(); }
    /// Writes the cached definition; with `noMark`, without marking the menu changed.
    void PutMenuDef(bool noMark = false);
    bool Has(uint32_t bits) const { return (GetMenuDef().flags & bits) != 0; }
    void SetFlags(uint32_t flags, bool noMark = false);
    void SetFlag(uint32_t bits, bool on);
    void SetBaseMenuID(int32_t id);

    // Calculations. The setters do nothing unless the menu is open; a cursor may be null.

    /// The menu's own title, else that of its base menu.
    Error GetTitle(const DBCursor* cursor, DBData& result) const;
    Error GetTitleCalculation(Text& formula, const Locale& locale) const;
    Error SetTitleCalculation(const Text& formula, const Locale& locale);

    /// Whether the menu is shown: the install calculation's result or, without one or without a cursor of the menu's
    /// file, 1 when the menu has kMacPlatform.
    Error GetInstallResult(const DBCursor* cursor, DBData& result) const;
    /// When none is stored, the formula that the platform flags stand for, unless `noDefault` is set.
    Error GetInstallCalculation(Text& formula, const Locale& locale, bool noDefault) const;
    /// Each of these clears the platform flags.
    Error SetInstallCalculation(const Text& formula, const Locale& locale);
    Error SetInstallCalculation_Default(const Locale& locale);
    Error SetInstallCalculation_Platforms(const Locale& locale, uint32_t platforms);

    // Items

    /// Loads them on first use; the list is empty for a menu that does not exist.
    CustomMenuItemListIter GetMenuItemList();
    Error LoadMenuItems(CustomMenuItemList& list) const;
    /// Writes the loaded items into the open edit.
    Error SaveMenuItems();
    /// Drops the items and the cached definition.
    void UnloadMenuItems();
    /// Only while open.
    void DeleteMenuItems();
    /// Whether an iterator holds the items.
    bool IsItemListShared() const { return mItems.GetReferenceCount() > 0; }
    /// Whether an item has the command. `overridden` becomes whether all such items replace its action; when there is
    /// none it stays, and is the answer.
    bool DoesCommandExist(int32_t commandID, bool& overridden);

    /// Searches the title and the items; see ScriptStep::FindFieldReference.
    bool FindFieldReference(std::span<const HBAbstractKey> tables, const HBAbstractKey& field);
    /// Of the title and the items, while the menu is open.
    void StripAllCalculationText();

    void SetKey(const HBAbstractKey& key) override;
    Error Create(const HBAbstractKey& key = KNull) override;
    Error Open(bool ignorePrivileges = false) override;
    Error Commit(bool isLast = true, InteractiveErrorHandler* handler = nullptr) override;
    void Abort() override;
    void ClearCachedData() override;
    /// Includes the items while the menu is open.
    bool GenerateUUID(bool regenerate) override;
    bool DoRecover(Task& task, RecoverInfo& info) override;

    // Object-transfer XML of the menu's own properties; the menu transfer adds its items, tags and UUIDs.

    /// Adds the "CustomMenu" element to `parent` and returns it. Null without a parent, and for a standard menu when
    /// the transfer writes an add-on.
    TF_XML_Result* SerializeToXML(TF_XML_Results& xml, TF_XML_Result* parent, IObjectTransfer* transfer);
    /// Reads the name (made unique in the catalog), the modes, the title, the comment, the base menu and the install
    /// condition of a "CustomMenu" element into the open menu; what the element leaves out stays. Returns the
    /// "Calculation" of the install condition that was read, else null.
    TF_XML_Result* DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* transfer);

protected:
    Error DoDeleteProcessing(InteractiveErrorHandler* handler) override;

private:
    static std::map<int32_t, CommandDefaults>& sCommandDefaults();

    std::optional<MenuDef> mDef;
    CustomMenuItemList mItems;
};

}  // namespace Zelto
