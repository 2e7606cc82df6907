/*
 * Turns a menu item into its transfer element and back. Writing adds the override marks, command,
 * shortcut, formulas, submenu and action in turn, and the hash last. Reading appends a new item,
 * fills it from the same parts and sets its flags at the very end. The grammar version of the
 * document picks one of two step formats in both directions, and for the older one the reader
 * itself names scripts and layouts that the file lacks.
 */
#include <string_view>

#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepFlags.h"
#include "engine/script/StepId.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/CustomMenuItemList.h"
#include "engine/script/menus/CustomMenuItemListIter.h"
#include "engine/script/menus/MenuCommands.h"
#include "engine/script/menus/MenuTransferXML.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransfer_Calculation.h"
#include "engine/xml/transfer/ObjectTransfer_ReferenceMapper.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenuItems.h"
#include "engine/xml/transfer/steps/ScriptStepXML.h"

namespace Zelto {
namespace {

using MenuTransferXML::IsExactlyTrue;
using MenuTransferXML::ReadFormula;
using MenuTransferXML::TrueFalse;
using Node = TF_XML_Result;
using Item = CustomMenuItem;

ObjectTransferXMLVersion DocumentVersion(const TF_XML_Results& xml) {
    return ObjectTransferXMLVersion(ObjectTransferUtility::GetVersion(xml));
}

/// What a document calls a command: its title without mnemonics and without what follows a tab, else its English
/// label unless that is a placeholder.
unistring CommandName(int32_t command) {
    // A command with defaults is named by its title even when that title is empty. A title of
    // "Copy", a tab and "Ctrl+C" gives "Copy".
    if (const TFCustomMenu::CommandDefaults* defaults = TFCustomMenu::GetCommandDefaults(command)) {
        unistring title = defaults->title;
        title.CleanupString(unistring::Cleanup::kMnemonics);
        const size_t tab = title.find(u'\t');
        return tab == unistring::npos ? title : unistring(title.view().substr(0, tab));
    }
    const std::string_view label = MenuCmdIDtoString(command);
    if (label.empty() || label.front() == '<') return {};
    return unistring::FromUTF8(label);
}

/// The classic reader of a step names nothing that it does not find: a script of the file that the item's step
/// performs and the file lacks, once the document is in, is named here, as the newer reader names it.
void NameMissingScript(const TF_XML_Results& tree, const Node* stepElement, const ScriptStep& step,
                       const CustomMenuItemList& items) {
    namespace Perform = StepFlag::PerformScript;
    // A script chosen by calculation has no fixed reference to check.
    if (!step.Has(StepFlag::kScript) || step.Has(Perform::kNameCalculation)) return;
    const HBAbstractKey other = step.GetFileReferenceKey(items);
    // A step that points to another file holds a key of that file, which must not be looked up in
    // this file's scripts.
    if (other != KNull && other != KUnknown) return;
    const auto* file = dynamic_cast<const TFFileUser*>(&items.GetFileUser());
    if (!file) return;
    const HBAbstractKey script = step.GetReferenceKey();
    // Both null-like keys count as not found, without asking the catalog.
    const bool found = script != KNull && script != KUnknown && file->GetScriptCatalog().MemberExists(script);
    const Node* reference = tree.GetNextChildByName(kXMLEngine_ScriptReference_Tag, stepElement);
    ObjectTransferUtility::NameUnresolvedReference(tree, reference, found);
}

/// As NameMissingScript, for a layout of the file that the item's step goes to by its name. A step that chooses its
/// layout by a calculation or shows the current one names none, nor does one of another file's layouts; the same
/// reference of Install Menu Set names a menu set.
void NameMissingLayout(const TF_XML_Results& tree, const Node* stepElement, const ScriptStep& step,
                       const CustomMenuItemList& items) {
    if (!step.Has(StepFlag::kLayout) || step.Id() == StepId::kInstallMenuSet) return;
    // For these steps the reference key is a chosen layout only when the external ID says so.
    // Other steps with the layout flag go straight to the lookup.
    const bool choosesLayout = step.Id() == StepId::kGoToLayout || step.Id() == StepId::kGoToRelatedRecord ||
                               step.Id() == StepId::kNewWindow || step.Id() == StepId::kGoToRecordList;
    if (choosesLayout && step.GetExternalID() != StepChoice::Layout::kSelected) return;
    // Here the layout belongs to another file, so this file's catalog cannot tell whether it
    // exists.
    if (step.Id() == StepId::kGoToRelatedRecord && step.Has(StepFlag::GoToRelatedRecord::kUseExternalLayouts)) return;
    const auto* file = dynamic_cast<const TFFileUser*>(&items.GetFileUser());
    if (!file) return;
    const HBAbstractKey layout = step.GetReferenceKey();
    const bool found = layout != KNull && layout != KUnknown && file->GetLayoutCatalog().MemberExists(layout);
    const Node* reference = tree.GetNextChildByName(kXMLEngine_Layout_Tag, stepElement);
    ObjectTransferUtility::NameUnresolvedReference(tree, reference, found);
}

}  // namespace

TF_XML_Result* CustomMenuItemList::SerializeToXML(int index, const RefCountedObjPtr<TF_XML_Results>& xml,
                                                  TF_XML_Result* parent) {
    CustomMenuItem* item = GetItemPtr(index);
    if (!item || !xml || !parent) return nullptr;
    TF_XML_Results& tree = *xml;
    // Holds a reference to the list and keeps the menu from dropping its items while the element
    // is built.
    CustomMenuItemListIter items(*this);
    const DBFileUser& file = GetFileUser();
    const auto transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_MenuItems, kCurrentXMLVersion, nullptr);
    // Prefixes the identifiers of both formulas below, where the endings "_Name" and "_Install"
    // tell them apart.
    const unistring uuid = UUIDToTransferText(GetUUID(item->GetDataKey(), true));

    Node* element = tree.AddChild(kXMLEngine_CustomMenuItem_Tag, {}, parent);
    tree.SetAttribute(kXMLEngine_isSeparatorItem_Attribute, TrueFalse(item->IsSeparator()), element);
    tree.SetAttribute(kXMLEngine_isSubMenuItem_Attribute, TrueFalse(item->IsSubMenu()), element);

    // The reader needs these marks: the shortcut element below is also written for a shortcut that
    // merely comes from the command.
    Node* overrides = tree.AddChild(kXMLEngine_Override_Tag, {}, element);
    tree.SetAttribute(kXMLEngine_Shortcut_Tag, TrueFalse(item->Has(Item::kOverrideShortcut)), overrides);
    tree.SetAttribute(kXMLEngine_action_Attribute, TrueFalse(item->Has(Item::kOverrideAction)), overrides);
    tree.SetAttribute(kXMLEngine_name_Attribute, TrueFalse(item->Has(Item::kOverrideName)), overrides);

    if (!item->IsSeparator() && !item->IsSubMenu()) {
        Node* command = tree.AddChild(kXMLEngine_Command_Tag, {}, element);
        tree.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(item->GetCommandID()), command);
        // An item without a command still writes its id, "0", but no name.
        if (item->GetCommandID() != 0) {
            tree.SetAttribute(kXMLEngine_name_Attribute, CommandName(item->GetCommandID()), command);
        }
    }

    char16_t key = 0;
    uint16_t modifiers = 0;
    // Gives the effective shortcut, the item's own or its command's. Key and modifiers are written
    // as decimal numbers, so a key of 'S' becomes "83".
    item->GetShortcut(key, modifiers);
    if (key != 0) {
        Node* shortcut = tree.AddChild(kXMLEngine_Shortcut_Tag, {}, element);
        tree.SetAttribute(kXMLEngine_modifier_Attribute, unistring::NumToString(modifiers), shortcut);
        tree.SetAttribute(kXMLEngine_key_Attribute, unistring::NumToString(static_cast<uint16_t>(key)), shortcut);
    }

    Text formula;
    // The flag is checked as well as the text, since a stored name formula that is not in force
    // must not be exported as the item's name.
    if (item->Has(Item::kOverrideName) && item->GetNameCalculation(items, formula) == Error::kNone &&
        !formula.GetString().empty()) {
        ObjectTransferUtility::EmbedCalculation(transfer.get(), tree, tree.AddChild(kXMLEngine_Name_Tag, {}, element),
                                                formula, KUnknown, file, kXMLEngine_Calculation_Tag, uuid + u"_Name");
    }
    // Starts afresh so that the name's formula cannot be mistaken for the install condition.
    formula = Text();
    // Passing false asks for defaults, so an item that has just its platform flags is written with
    // the formula they stand for. Reading it back yields that formula in place of the flags.
    if (item->GetInstallCalculation(items, formula, false) == Error::kNone && !formula.GetString().empty()) {
        Node* install =
            tree.AddChild(kXMLEngine_Install_Tag, {}, tree.AddChild(kXMLEngine_Conditions_Tag, {}, element));
        ObjectTransferUtility::EmbedCalculation(transfer.get(), tree, install, formula, KUnknown, file,
                                                kXMLEngine_Calculation_Tag, uuid + u"_Install");
    }

    if (item->IsSubMenu()) {
        Node* reference = tree.AddChild(kXMLEngine_CustomMenuReference_Tag, {}, element);
        unistring name;
        // Both the name and the id are written, because the reader trusts the id alone for
        // standard menus and otherwise looks the menu up by both.
        TFCustomMenu(GetMenu().GetMenuCatalog(), item->GetSubMenuKey()).GetMemberData(KName, name);
        tree.SetAttribute(kXMLEngine_name_Attribute, name, reference);
        tree.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(item->GetSubMenuKey().GetSerialKeyValue()),
                          reference);
    }

    if (item->Has(Item::kOverrideAction)) GetScriptStepNode(index, xml, element);

    ObjectTransferUtility::EmbedIndexNumber(tree, element, static_cast<uint16_t>(index));
    ObjectTransferUtility::EmbedUUID(transfer.get(), tree, element, *this, item->GetDataKey(), false);
    ObjectTransferUtility::EmbedUUID(transfer.get(), tree, element, *this, item->GetDataKey(), true);
    // Has to come last: whatever is added to the element afterwards would not be covered by the
    // hash.
    tree.SetAttribute(kXMLEngine_hash_Attribute, tree.GetNodeAllDataAsHash(element), element);
    return element;
}

TF_XML_Result* CustomMenuItemList::GetScriptStepNode(int index, const RefCountedObjPtr<TF_XML_Results>& xml,
                                                     TF_XML_Result* element) {
    CustomMenuItem* item = GetItemPtr(index);
    if (!item || !xml || !element) return nullptr;
    Node* action = xml->AddChild(kXMLEngine_action_Attribute, {}, element);
    const ObjectTransferXMLVersion version = DocumentVersion(*xml);
    // The serializers work on a copy, so exporting cannot alter the item's own step.
    ScriptStep step = item->GetStep();
    // Documents from kVelmarXMLVersion on use the newer step format. If no serializer can be made
    // for the step, the action element is returned empty.
    if (!(version < kVelmarXMLVersion)) {
        if (const auto serializer = ScriptStepXML::CREATE(&step, this, version, xml, action)) {
            serializer->SerializeScriptStep(0);
        }
        return action;
    }
    RefCountedObjPtr<TF_XML_Results> results = xml;
    // This setting is shared by all users of the class. It is changed for this one call and put
    // back, so no return may be placed in between.
    const bool shown = XMLScriptStep::mShowDisplayCalc;
    XMLScriptStep::mShowDisplayCalc = true;
    XMLScriptStep::GenerateScriptStep(results, action, RefCountedObjPtr<DBCatalogItemList>(this), step, true, true,
                                      true);
    XMLScriptStep::mShowDisplayCalc = shown;
    return action;
}

void CustomMenuItemList::DeserializeFromXML(int, const RefCountedObjPtr<TF_XML_Results>& xml, TF_XML_Result* element,
                                            IObjectTransfer* transfer) {
    if (!xml || !element) return;
    // The item is added before the transfer is checked, which is why a call without a suitable
    // transfer still leaves a new, default item behind.
    const int16_t index = Add();
    if (index < 0) return;
    auto* itemTransfer = dynamic_cast<ObjectTransferMenuItems*>(transfer);
    if (!itemTransfer || !itemTransfer->GetCatalogItemListPtr()) return;

    TF_XML_Results& tree = *xml;
    // This reference is used down to the end, so nothing called from here may add to the list:
    // growth could move the item.
    CustomMenuItem& item = mItems[index];
    CustomMenuItemListIter items(*this);
    const DBFileUser& file = GetFileUser();
    // Flags are gathered here and set in one go at the end, starting from none rather than from a
    // new item's defaults.
    uint32_t flags =
        IsExactlyTrue(tree, kXMLEngine_isSeparatorItem_Attribute, element) ? uint32_t{Item::kSeparator} : 0;

    if (const Node* command = tree.GetNextChildByName(kXMLEngine_Command_Tag, element)) {
        item.SetCommandID(static_cast<int32_t>(tree.GetAttribute(kXMLEngine_id_Attribute, command).StringToNum()));
    }
    if (const Node* overrides = tree.GetNextChildByName(kXMLEngine_Override_Tag, element)) {
        Node* action = tree.GetNextChildByName(kXMLEngine_action_Attribute, element);
        // The mark and the element must both be there; otherwise the item keeps its default step
        // and its command's action.
        if (IsExactlyTrue(tree, kXMLEngine_action_Attribute, overrides) && action) {
            const ObjectTransferXMLVersion version = DocumentVersion(tree);
            ScriptStep step = item.GetStep();
            if (version < kVelmarXMLVersion) {
                RefCountedObjPtr<TF_XML_Results> results = xml;
                if (Node* stepElement = tree.GetNextChildByName(kXMLEngine_Step_Tag, action)) {
                    XMLIScriptStep(results, stepElement, RefCountedObjPtr<DBCatalogItemList>(this), step, nullptr,
                                   nullptr)
                        .Import();
                    // Runs after the import, because the checks look at the script and layout keys
                    // that the import put into the step.
                    if (itemTransfer->NamesWhatStepsLack()) {
                        NameMissingScript(tree, stepElement, step, *this);
                        NameMissingLayout(tree, stepElement, step, *this);
                    }
                }
            } else if (const auto serializer = ScriptStepXML::CREATE(&step, this, version, xml, action,
                                                                     itemTransfer->GetStringsManager())) {
                // Must be set before the step is read, so that the serializer has the transfer at
                // hand while reading.
                serializer->SetTransferObject(transfer);
                serializer->DeserializeScriptStep();
                // The item's step is the item's: it has no identity of its own.
                if (const Node* stepElement = tree.GetNextChildByName(kXMLEngine_Step_Tag, action)) {
                    tree.MarkReadWhole(tree.GetNextChildByName(kXMLEngine_UUID_Tag, stepElement));
                    tree.MarkReadWhole(tree.GetNextChildByName(kXMLEngine_SourceUUID_Tag, stepElement));
                }
            }
            // Must come before the name, submenu and install condition are stored. They use the
            // step's data key and reference key, which this assignment replaces.
            item.GetStep() = step;
            flags |= Item::kOverrideAction;
        }
        const Node* shortcut = tree.GetNextChildByName(kXMLEngine_Shortcut_Tag, element);
        // The element alone proves nothing, as it may show the command's shortcut. Without the
        // mark the item goes on following its command.
        if (IsExactlyTrue(tree, kXMLEngine_Shortcut_Tag, overrides) && shortcut) {
            item.SetShortcut(
                static_cast<char16_t>(tree.GetAttribute(kXMLEngine_key_Attribute, shortcut).StringToNum()),
                static_cast<uint16_t>(tree.GetAttribute(kXMLEngine_modifier_Attribute, shortcut).StringToNum()));
            flags |= Item::kOverrideShortcut;
        }
        const Node* name = tree.GetNextChildByName(kXMLEngine_Name_Tag, element);
        // Without a calculation inside, the override is not taken over, and the item falls back to
        // its command's name or submenu's title.
        if (IsExactlyTrue(tree, kXMLEngine_name_Attribute, overrides) && name &&
            tree.GetNextChildByName(kXMLEngine_Calculation_Tag, name)) {
            item.SetNameCalculation(items, Text(ReadFormula(tree, name, file, transfer)));
            flags |= Item::kOverrideName;
        }
    }

    const Node* reference = tree.GetNextChildByName(kXMLEngine_CustomMenuReference_Tag, element);
    if (IsExactlyTrue(tree, kXMLEngine_isSubMenuItem_Attribute, element) && reference) {
        const unistring id = tree.GetAttribute(kXMLEngine_id_Attribute, reference);
        HBAbstractKey menu = KUnknown;
        const int64_t serial = id.StringToNum();
        // Rules out ids that are missing, zero or negative before the cast to unsigned, where -1
        // would turn into a huge serial.
        if (serial > 0) {
            const TFCustomMenu found(GetMenu().GetMenuCatalog(),
                                     HBAbstractKey::FromSerial(static_cast<uint64_t>(serial)));
            // An id from another file may belong to an unrelated menu here, so it is accepted
            // directly only for a standard menu. If id 7 is an ordinary menu in this file, the
            // mapper decides, using the name as well.
            if (found.Exists() && found.Has(TFCustomMenu::kStandardMenu)) menu = found.GetKey();
        }
        if (menu == KUnknown) {
            menu = itemTransfer->GetReferenceMapper().GetReferenceKey(
                tree.GetAttribute(kXMLEngine_name_Attribute, reference), id);
        }
        // A submenu that neither the document nor the file has is named as what the file lacks.
        if ((menu == KUnknown || menu == KNull) && itemTransfer->NamesMissingSubmenus()) {
            tree.PassOverUnresolved(reference);
        }
        // Also done when no menu was found, so the line stays a submenu item instead of turning
        // into a command.
        item.SetSubMenuKey(menu);
        flags |= Item::kSubMenu;
    }

    const Node* conditions = tree.GetNextChildByName(kXMLEngine_Conditions_Tag, element);
    const Node* install = conditions ? tree.GetNextChildByName(kXMLEngine_Install_Tag, conditions) : nullptr;
    if (install && tree.GetNextChildByName(kXMLEngine_Calculation_Tag, install)) {
        item.SetInstallCalculation(items, Text(ReadFormula(tree, install, file, transfer)));
    }
    // Replaces whatever flags the setters above left, which is why each branch also adds its own
    // to `flags`. An element without an install calculation ends up with neither platform flag.
    item.SetFlags(flags);
    // Comes last because it passes on the item's data key, which reading the step or storing a
    // formula may have created.
    itemTransfer->DoPreCommitProcessing_ObjList(xml.get(), element, this, item.GetDataKey());
}

}  // namespace Zelto
