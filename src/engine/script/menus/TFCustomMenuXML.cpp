/*
 * Writes a custom menu as an XML element and reads such an element back into the menu. The modes
 * and the title override are flags in the menu's definition, while the title and the install
 * condition travel as calculations. Reading changes the definition in place and calls PutMenuDef
 * after the flags and again after the base menu. If the document has no Options, Comment, Base or
 * Conditions element, what the menu holds for it stays as it is.
 */
#include <string_view>

#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/menus/MenuCommands.h"
#include "engine/script/menus/MenuTransferXML.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {
namespace {

using MenuTransferXML::IsExactlyTrue;
using MenuTransferXML::ReadFormula;
using MenuTransferXML::TrueFalse;
using Node = TF_XML_Result;

/// The mode flags and the attributes of "Options" that carry them.
struct ModeAttribute {
    uint32_t flag;
    std::u16string_view attribute;
};
// Writing and reading both loop over this table, so a further mode needs only a row here.
constexpr ModeAttribute kModeAttributes[] = {
    {TFCustomMenu::kPreviewMode, kXMLEngine_previewMode_Attribute},
    {TFCustomMenu::kFindMode, kXMLEngine_findMode_Attribute},
    {TFCustomMenu::kBrowseMode, kXMLEngine_browseMode_Attribute},
};

/// What a document calls the standard menu that a menu is based on: its title without mnemonics, unless English names
/// are wanted or it has none; else its English label.
unistring BaseMenuName(int32_t id) {
    const TFCustomMenu::CommandDefaults* defaults = TFCustomMenu::GetCommandDefaults(id);
    if (defaults && !Thread::GetThreadStorage<DBResource::ForceEnglish>().enabled) {
        unistring title = defaults->title;
        return title.CleanupString(unistring::Cleanup::kMnemonics);
    }
    return unistring::FromUTF8(MenuCmdIDtoString(id));
}

/// Puts a calculation under a new element of that name, named after the menu and the role in design reports.
void EmbedMenuCalculation(IObjectTransfer* transfer, TF_XML_Results& xml, Node* parent, std::u16string_view element,
                          const Text& formula, const DBFileUser& file, const unistring& reportName) {
    ObjectTransferUtility::EmbedCalculation(transfer, xml, xml.AddChild(element, {}, parent), formula, KUnknown, file,
                                            kXMLEngine_Calculation_Tag, reportName);
}

}  // namespace

TF_XML_Result* TFCustomMenu::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* parent, IObjectTransfer* transfer) {
    if (!parent) return nullptr;
    // Standard menus are left out of add-on processing. The test comes before the first AddChild,
    // so `parent` gets no partial element.
    if (GetTransferProcessingMode(transfer) == ObjectTransferProcessingMode::kAddon && Has(kStandardMenu)) {
        return nullptr;
    }
    const DBFileUser& file = GetFileUser();
    const Locale& locale = file.GetLocale();
    // Used here only as the stem of the report names, which end in "_Title" and "_Install".
    const unistring uuid = UUIDToTransferText(GetUUID(true));
    const MenuDef& def = GetMenuDef();

    Node* menu = xml.AddChild(kXMLEngine_CustomMenu_Tag, {}, parent);
    xml.SetAttribute(kXMLEngine_id_Attribute, SerialToTransferText(GetKey().GetSerialKeyValue()), menu);
    xml.SetAttribute(kXMLEngine_name_Attribute, GetName(), menu);

    Node* options = xml.AddChild(kXMLEngine_Options_Tag, {}, menu);
    for (const ModeAttribute& mode : kModeAttributes) {
        // A mode that is off is written out as well, so the document states each of the three.
        xml.SetAttribute(mode.attribute, TrueFalse((def.flags & mode.flag) != 0), options);
    }
    Text title;
    // The calculation getter returns an error, so the negation means success. The Override element
    // itself carries the flag: a menu that overrides its title with an empty one gets the element
    // without a Title inside.
    if (!GetTitleCalculation(title, locale) && Has(kOverrideTitle)) {
        Node* overrides = xml.AddChild(kXMLEngine_Override_Tag, {}, options);
        if (!title.GetString().empty()) {
            EmbedMenuCalculation(transfer, xml, overrides, kXMLEngine_Title_Tag, title, file, uuid + u"_Title");
        }
    }

    // An id of 0 means that the menu has no base, and no element is written for it.
    if (def.baseMenuID != 0) {
        Node* base = xml.AddChild(kXMLEngine_Base_Tag, {}, menu);
        // The id goes out as an unsigned 32-bit number, so -1 would be written as 4294967295.
        xml.SetAttribute(kXMLEngine_value_Attribute, unistring::NumToString(static_cast<uint32_t>(def.baseMenuID)),
                         base);
        // For readers of the document; DeserializeFromXML takes only the number.
        xml.SetAttribute(kXMLEngine_name_Attribute, BaseMenuName(def.baseMenuID), base);
    }
    xml.AddChild(kXMLEngine_Comment_Tag, GetMemberText(KDescription), menu);

    // Written even when it stays empty; Install is added only for a calculation that has text.
    Node* conditions = xml.AddChild(kXMLEngine_Conditions_Tag, {}, menu);
    Text install;
    if (!GetInstallCalculation(install, locale, false) && !install.GetString().empty()) {
        EmbedMenuCalculation(transfer, xml, conditions, kXMLEngine_Install_Tag, install, file, uuid + u"_Install");
    }
    return menu;
}

TF_XML_Result* TFCustomMenu::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                IObjectTransfer* transfer) {
    if (!element) return nullptr;
    const DBFileUser& file = GetFileUser();
    const Locale& locale = file.GetLocale();
    // Starts from the menu's present flags, so those that the document does not carry survive the
    // reading.
    uint32_t flags = GetMenuDef().flags;

    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    // A name that the catalog refuses leaves the menu as it was named; the rest is read all the same.
    static_cast<void>(SetName(ObjectTransfer_MakeNameUnique(name, GetKey(), GetMenuCatalog())));

    if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, element)) {
        for (const ModeAttribute& mode : kModeAttributes) {
            // Touches the bit of this mode alone: with flags of 5 and a mode bit of 4, a value
            // that is not true leaves 1, and a true one leaves 5.
            flags = IsExactlyTrue(xml, mode.attribute, options) ? flags | mode.flag : flags & ~mode.flag;
        }
        const Node* overrides = xml.GetNextChildByName(kXMLEngine_Override_Tag, options);
        // The mere presence of the element decides the flag, in keeping with how SerializeToXML
        // writes it.
        if (!overrides) {
            flags &= ~kOverrideTitle;
        } else {
            flags |= kOverrideTitle;
            const Node* title = xml.GetNextChildByName(kXMLEngine_Title_Tag, overrides);
            // The title is also accepted in an element that bears the name of the name attribute;
            // Title wins when both are there.
            if (!title) title = xml.GetNextChildByName(kXMLEngine_name_Attribute, overrides);
            // Without a calculation inside, the override is switched on and the stored title
            // calculation stays as it was.
            if (title && xml.GetNextChildByName(kXMLEngine_Calculation_Tag, title)) {
                static_cast<void>(SetTitleCalculation(Text(ReadFormula(xml, title, file, transfer)), locale));
            }
        }
    }
    // Assigned after SetTitleCalculation, so the flags worked out from the document have the last
    // word over whatever that call left in the definition.
    GetMenuDef().flags = flags;
    PutMenuDef(false);

    if (const Node* comment = xml.GetNextChildByName(kXMLEngine_Comment_Tag, element)) {
        static_cast<void>(SetMemberData(KDescription, xml.GetNodeValueWithoutCDATAIfPresent(comment)));
    }
    // A missing Base does not reset the id, so a menu that already has a base keeps it.
    if (const Node* base = xml.GetNextChildByName(kXMLEngine_Base_Tag, element)) {
        GetMenuDef().baseMenuID =
            static_cast<int32_t>(xml.GetAttribute(kXMLEngine_value_Attribute, base).StringToNum());
        PutMenuDef(false);
    }

    const Node* conditions = xml.GetNextChildByName(kXMLEngine_Conditions_Tag, element);
    // Each step allows for the one before having found nothing, so a document may break off at any
    // of the three elements.
    const Node* install = conditions ? xml.GetNextChildByName(kXMLEngine_Install_Tag, conditions) : nullptr;
    Node* calculation = install ? xml.GetNextChildByName(kXMLEngine_Calculation_Tag, install) : nullptr;
    // ReadFormula is given the element around the calculation, as for the title, and not the
    // Calculation itself.
    if (calculation) static_cast<void>(SetInstallCalculation(Text(ReadFormula(xml, install, file, transfer)), locale));
    // Returns the install condition's Calculation, not the menu element. Null therefore also comes
    // back for a menu without that condition, although its name, options, comment and base have
    // been read by then.
    return calculation;
}

TF_XML_Result* TFCustomMenuCatalog::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* parent, IObjectTransfer*) {
    return parent ? xml.AddChild(kXMLEngine_CustomMenuCatalog_Tag, {}, parent) : nullptr;
}

// The menu-set catalog hands its element back at this point, so a caller cannot read the two
// results alike.
TF_XML_Result* TFCustomMenuCatalog::DeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    return nullptr;
}

}  // namespace Zelto
