/*
 * Writes a file's privilege sets as XML and reads them back into its privileges catalog. Scripts,
 * value lists, layouts and records each take one of two forms: uniform, with switches on the kind
 * element, or custom, with a list holding one entry for new members and one per existing member.
 * Added children and attributes show in reverse order, so the writers work backwards. Reading
 * fills one DBPrivileges kind by kind, file options last, and commits it only if CheckWord has
 * left mUnknownWord empty. Writer and reader of a kind mirror each other, so a change to one form
 * needs both.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferPrivilegeSets.h"

#include <array>
#include <vector>

#include "basekit/core/ErrorString.h"
#include "basekit/locale/Locale.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

namespace OTU = ObjectTransferUtility;
using Selector = DBAccess::Selector;
using RowLevel = DBAccess::RowLevel;
using AccessQuad = DBPrivileges::AccessQuad;

constexpr std::u16string_view kAccessTag = u"access";
constexpr std::u16string_view kCustomTag = u"Custom";
constexpr std::u16string_view kScriptTag = u"Script";
constexpr std::u16string_view kValueListTag = u"ValueList";
constexpr std::u16string_view kLayoutTag = u"Layout";
// The words for Create, Edit and Delete serve twice: as switches on a kind element in the uniform
// form, and as names of the action elements under a table, which ProcessAccessNode_Record_INTERNAL
// looks for.
constexpr std::u16string_view kCreateAttribute = u"Create";
constexpr std::u16string_view kViewAttribute = u"View";
constexpr std::u16string_view kEditAttribute = u"Edit";
constexpr std::u16string_view kDeleteAttribute = u"Delete";
constexpr std::u16string_view kCustomAttribute = u"Custom";
// Types are compared exactly, so the lower case here and the capital in "New" are part of the
// format. A document that says "Existing" matches neither word, and its set is refused.
constexpr std::u16string_view kExistingValue = u"existing";
constexpr std::u16string_view kNewValue = u"New";
constexpr std::u16string_view kCalculationValue = u"Calculation";
constexpr std::u16string_view kEditValue = u"Edit";
constexpr std::u16string_view kFalseText = u"False";
constexpr std::u16string_view kMinimumAttribute = u"Minimum";
/// The attributes of "Other" that show what its "value" carries.
constexpr std::u16string_view kCommandsAttribute = u"commands";
constexpr std::u16string_view kDisconnectIdleAttribute = u"disconnectIdle";

/// The attributes of "Other" that state one file option each, in the order in which they are written (the document
/// shows them the other way round, after "value").
struct OptionAttribute {
    std::u16string_view name;
    uint16_t bit;
};
constexpr std::array kOptionAttributes = {
    OptionAttribute{u"allowOpenQuickly", Privilege::kOpenQuickly},
    OptionAttribute{u"allowOverride", Privilege::kOverrideValidation},
    OptionAttribute{u"manageExtPrivs", Privilege::kManageExtendedPrivileges},
    OptionAttribute{u"manageAccounts", Privilege::kManageAccounts},
    OptionAttribute{u"manageCustomMenus", Privilege::kManageCustomMenus},
    OptionAttribute{u"manageDatabase", Privilege::kManageDatabase},
    OptionAttribute{u"Export", Privilege::kExport},
    OptionAttribute{u"Print", Privilege::kPrint},
};

/// The actions of a table entry in writing order, so that the document shows View, Edit, Create, Delete.
struct ActionName {
    std::u16string_view name;
    Selector selector;
};
// The order matters to the writers only. When the entry for new tables is read, the same array
// serves to match element names with selectors, in whatever order the document gives them.
constexpr std::array kActionsInWritingOrder = {
    ActionName{u"Delete", Selector::kDelete},
    ActionName{u"Create", Selector::kCreate},
    ActionName{u"Edit", Selector::kEdit},
    ActionName{u"View", Selector::kView},
};

// Null for a catalog of another kind as well as for no catalog, so one test in the caller covers
// both cases.
DBPrivilegesCatalog* AsPrivilegesCatalog(DBCatalog* catalog) { return dynamic_cast<DBPrivilegesCatalog*>(catalog); }

// Null when the file is not an application file. The catalogs of scripts, value lists, layouts and
// tables are reached through the result, so without it the custom lists are neither filled nor
// read.
const TFFileUser* AsApplicationFile(const DBFileUser& file) { return dynamic_cast<const TFFileUser*>(&file); }

/// Conditions of record access are kept in the canonical notation.
const Locale& CalculationLocale() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. Writing and reading conditions must both use this locale, or a condition written in
    // one notation would be read in another.
    static const Locale locale(LocaleType::kDefault);
    return locale;
}

// A reference can fail to resolve in two ways, as KNull or as KUnknown. Both must be ruled out
// before a key is used to store a level.
bool IsFound(const HBAbstractKey& key) { return key != KNull && key != KUnknown; }

unistring CountText(size_t count) { return unistring::NumToString(count); }

/// A uniform access as one level: read-write when anything beyond viewing is allowed.
DBAccessLevel UniformLevel(bool create, bool view, bool edit, bool remove) {
    if (!view) return DBAccessLevel::kNone;
    return create || edit || remove ? DBAccessLevel::kReadWrite : DBAccessLevel::kReadOnly;
}

/// Sets the file-option bit of the kind when its "Custom" element allows making new members; never clears it.
void ReadCreateOption(TF_XML_Results& xml, TF_XML_Result* kindElement, DBPrivileges& set, uint16_t bit) {
    // The bit is added to the options the set has at this point. ProcessOtherNode runs after the
    // kinds and stores the options from "value" in their place, so this switch has the last word
    // only in a document without an "Other" element.
    const TF_XML_Result* custom = xml.GetNextChildByName(kCustomTag, kindElement);
    if (custom && ObjectTransferMemberBase::IsTrue(xml, custom, kCreateAttribute)) {
        (void)set.SetFileOptions(set.GetFileOptions() | bit);
    }
}

/// The entries of a custom kind: the children of that name. Another element there is no entry, and goes unread.
template <class Visit>
void VisitEntries(TF_XML_Results& xml, TF_XML_Result* list, std::u16string_view entryName, Visit visit) {
    // The search goes on from the entry just visited, so visit must not free it. A visit that
    // returns early, as for an unresolved reference, skips that entry alone and the loop
    // continues.
    for (TF_XML_Result* entry = xml.GetNextChildByName(entryName, list); entry;
         entry = xml.GetNextChildByName(entryName, list, entry)) {
        visit(entry);
    }
}

/// The words that each place of a set's access takes.
constexpr std::initializer_list<std::u16string_view> kRowWords = {kXMLEngine_ReadWrite_Value, kCalculationValue,
                                                                  kXMLEngine_NoAccess_Value};
constexpr std::initializer_list<std::u16string_view> kLevelWords = {
    kXMLEngine_ReadWrite_Value, kXMLEngine_ReadOnly_Value, kXMLEngine_NoAccess_Value};
// The custom word is accepted only on the "Fields" element of an existing table, where it
// announces a list of single fields. The entry for new tables is checked against kLevelWords and
// takes a plain level.
constexpr std::initializer_list<std::u16string_view> kFieldsWords = {
    kXMLEngine_ReadWrite_Value, kXMLEngine_ReadOnly_Value, kXMLEngine_NoAccess_Value, kXMLEngine_Custom_Value};
constexpr std::initializer_list<std::u16string_view> kTypeWords = {kExistingValue, kNewValue};

// Anything but the exact word counts as an entry for new members here. That is harmless to the
// result only because CheckWord looks at the same attribute first and has the whole set refused
// for a word outside kTypeWords.
bool IsExisting(const TF_XML_Results& xml, const TF_XML_Result* entry) {
    return xml.GetAttribute(kXMLEngine_type_Attribute, entry) == kExistingValue;
}

/// An entry with its type and level(s); `records` only for layouts.
TF_XML_Result* AddEntry(TF_XML_Results& xml, TF_XML_Result* list, std::u16string_view name, bool existing,
                        DBAccessLevel level, const DBAccessLevel* records = nullptr) {
    // The attributes are set from last to first, so the entry shows its type, then its access and,
    // for a layout, its records level.
    TF_XML_Result* entry = xml.AddChild(name, {}, list);
    if (records) xml.SetAttribute(kXMLEngine_records_Attribute, AccessLevelToString(*records), entry);
    xml.SetAttribute(kXMLEngine_access_Attribute, AccessLevelToString(level), entry);
    xml.SetAttribute(kXMLEngine_type_Attribute, existing ? kExistingValue : kNewValue, entry);
    return entry;
}

/// The "Custom" element's creation switch, from the kind's file-option bit.
void WriteCreateOption(TF_XML_Results& xml, TF_XML_Result* list, const DBPrivileges& set, uint16_t bit) {
    // The switch belongs on the "Custom" element, which is the parent of the list. This holds for
    // a list made by the custom branch of CreateAccessNode_COMMON; a kind element passed here
    // would put the attribute on the access element instead.
    xml.SetAttribute(kCreateAttribute, ObjectTransferMemberBase::BoolText((set.GetFileOptions() & bit) != 0),
                     list->parent);
}

/// The keys of a catalog from the last to the first, so that prepending entries lists them in the catalog's order.
std::vector<HBAbstractKey> KeysLastFirst(const DBCatalog& catalog) {
    // Works on a copy of the keys, so the catalog's own order is left alone. With keys A, B, C the
    // callers add C, B, A, and the document shows A, B, C.
    std::vector<HBAbstractKey> keys = catalog.GetMemberKeys();
    return {keys.rbegin(), keys.rend()};
}

std::u16string_view CommandsText(uint16_t options) {
    // The first test asks for every bit of its mask, the second for at least one bit of its own.
    // The full mask has to come first, since a set that satisfies both tests would otherwise show
    // the editing word. The text is for show: ProcessOtherNode takes the options from "value".
    if ((options & Privilege::kAllCommands) == Privilege::kAllCommands) return kXMLEngine_All_Value;
    if (options & Privilege::kEditingCommands) return kEditValue;
    return kXMLEngine_Minimal_Value;
}

}  // namespace

// The default branch covers kNone and whatever other level may turn up, so an unexpected level is
// written as no access and not as a right.
std::u16string_view RowLevelToString(RowLevel level) {
    switch (level) {
        case RowLevel::kAll: return kXMLEngine_ReadWrite_Value;
        case RowLevel::kLimited: return kCalculationValue;
        default: return kXMLEngine_NoAccess_Value;
    }
}

std::u16string_view AccessLevelToString(DBAccessLevel level) {
    switch (level) {
        case DBAccessLevel::kReadWrite: return kXMLEngine_ReadWrite_Value;
        case DBAccessLevel::kReadOnly: return kXMLEngine_ReadOnly_Value;
        default: return kXMLEngine_NoAccess_Value;
    }
}

std::u16string_view FieldAccessLevelToString(DBAccessLevel level) { return AccessLevelToString(level); }

// Case does not matter, and text that matches neither word, empty text included, gives no row
// access. The function reports nothing itself; CheckWord, called on the same attribute, is what
// notes such a word.
RowLevel StringToRowLevel(const unistring& text) {
    if (text.CaseInsensitiveEqual(kXMLEngine_ReadWrite_Value)) return RowLevel::kAll;
    if (text.CaseInsensitiveEqual(kCalculationValue)) return RowLevel::kLimited;
    return RowLevel::kNone;
}

// Falls back to no access in the same way. It knows nothing of the custom word for fields, so
// ProcessAccessNode_Record_FIELDS has to sort that one out before it calls this.
DBAccessLevel StringToAccessLevel(const unistring& text) {
    if (text.CaseInsensitiveEqual(kXMLEngine_ReadOnly_Value)) return DBAccessLevel::kReadOnly;
    if (text.CaseInsensitiveEqual(kXMLEngine_ReadWrite_Value)) return DBAccessLevel::kReadWrite;
    return DBAccessLevel::kNone;
}

TF_XML_Result* EmbedAccessCalculation(IObjectTransfer* transfer, TF_XML_Results& xml, const DBPrivileges& privileges,
                                      const HBAbstractKey& table, Selector selector, TF_XML_Result* actionElement,
                                      const DBFileUser* file) {
    // Null means that no condition was written: because transfer, element or file is missing, or
    // because the set could not give the text of the condition. The action element keeps its
    // access attribute in that case.
    if (!transfer || !actionElement || !file) return nullptr;
    HBAbstractKey context;
    Text text;
    if (privileges.GetCalculationText(table, selector, context, text, CalculationLocale())) return nullptr;
    // The id joins the set's UUID, the table's serial number and the selector's number, so that
    // the conditions of one set differ by table and action. For table 7 and a selector numbered 2
    // it is the hexadecimal UUID followed by "_7_2".
    const unistring id = privileges.GetUUID(true).ConvertToHex() + u"_" +
                         unistring::NumToString(table.GetSerialKeyValue()) + u"_" +
                         unistring::NumToString(static_cast<unsigned>(selector));
    // A rule stored with its table as the context, as one that a document names no occurrence for is, is written with
    // the table's first occurrence.
    return OTU::EmbedCalculation(transfer, xml, actionElement, text, OTU::WrittenContext(*file, context, table), *file,
                                 kXMLEngine_Calculation_Tag, id);
}

ObjectTransferPrivilegeSets::ObjectTransferPrivilegeSets()
    : ObjectTransferMemberBase(kObjectTransferType_PrivilegeSets, TransferClashKind::kPrivilegeSets) {}

ObjectTransferPrivilegeSets::~ObjectTransferPrivilegeSets() = default;

// Writing

bool ObjectTransferPrivilegeSets::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    // Writes the one set whose key the transfer currently holds. False means that no element was
    // added, either because the catalog is of another kind, because the member may not be written,
    // or because the child could not be made.
    DBPrivilegesCatalog* catalog = AsPrivilegesCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element, true)) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_PrivilegeSet_Tag, {}, element);
    if (!node) return false;
    // The object starts without a member and is pointed at one by SetKey. The name, options and
    // rights read below all depend on that key, so it has to be set before them.
    DBPrivileges set(*catalog, KUnknown);
    set.SetKey(GetCatalogMemberKey());
    xml.SetAttribute(kXMLEngine_name_Attribute, set.GetName(), node);
    unistring id;
    DBKeyToUnistring(set.GetKey(), id);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, node);

    TF_XML_Result* access = xml.AddChild(kAccessTag, {}, node);
    const bool predefined = set.IsPredefined();
    if (predefined) xml.SetAttribute(kXMLEngine_default_Attribute, kXMLEngine_True_Value, access);

    const uint16_t options = set.GetFileOptions();
    TF_XML_Result* other = xml.AddChild(kXMLEngine_Other_Tag, {}, access);
    xml.SetAttribute(kCommandsAttribute, CommandsText(options), other);
    // The option bit says that idle users are not disconnected, while the attribute says that they
    // are, hence the negation. A set with the bit writes False here.
    xml.SetAttribute(kDisconnectIdleAttribute, BoolText(!(options & Privilege::kNoIdleDisconnect)), other);
    for (const OptionAttribute& attribute : kOptionAttributes) {
        xml.SetAttribute(attribute.name, BoolText(options & attribute.bit), other);
    }
    // The complete options as one decimal number, and the one attribute of "Other" from which the
    // reader takes them. Being set last it shows first, followed by Print, Export and so on back
    // to commands. A new option bit therefore travels without an attribute of its own.
    xml.SetAttribute(kXMLEngine_value_Attribute, unistring::NumToString(options), other);
    TF_XML_Result* password = xml.AddChild(kXMLEngine_Password_Tag, {}, other);
    const bool mayChange = options & Privilege::kChangePassword;
    // The limits mean something only if the password may be changed, and the reader looks at them
    // under the same condition. A limit of 0 is left out, and on reading a missing limit is not
    // set at all.
    if (mayChange) {
        if (const uint16_t minimum = set.GetMinPasswordLength()) {
            xml.SetAttribute(kMinimumAttribute, unistring::NumToString(minimum), password);
        }
        if (const uint16_t interval = set.GetPasswordExpiration()) {
            xml.SetAttribute(kXMLEngine_interval_Attribute, unistring::NumToString(interval), password);
        }
    }
    xml.SetAttribute(kXMLEngine_prohibitModification_Attribute, BoolText(!mayChange), password);

    // Added in this order, the kinds show as records, layouts, value lists, scripts and then
    // "Other", which is also the order in which CallDeserializeFromXML handles them.
    CreateAccessNode_Script(xml, access, set);
    CreateAccessNode_ValueList(xml, access, set);
    CreateAccessNode_Layout(xml, access, set);
    CreateAccessNode_Record(xml, access, set);

    const unistring description = set.GetDescription();
    // A predefined set's description is written as it stands, any other goes through MapName. The
    // reader passes the text through GetValueFromMap for both, though predefined sets seldom get
    // that far.
    xml.AddChild(kXMLEngine_Description_Tag, predefined ? description : MapName(kDotStringsAccount, description), node);
    OTU::EmbedUUID(this, xml, node, set, false, true);
    OTU::EmbedUUID(this, xml, node, set, true, true);
    return true;
}

// Returns the element that takes the entries, and by it tells the caller which form was chosen:
// kindElement itself for the uniform form, in which nothing more is to be added, or the new
// "ObjectList" for the custom form. Callers compare the two pointers, so the uniform branches must
// go on returning kindElement.
TF_XML_Result* ObjectTransferPrivilegeSets::CreateAccessNode_COMMON(TF_XML_Results& xml, bool allDefaulted, bool create,
                                                                    bool view, bool edit, bool remove,
                                                                    TF_XML_Result* kindElement) {
    if (!allDefaulted) {
        xml.SetAttribute(kCustomAttribute, kXMLEngine_True_Value, kindElement);
        TF_XML_Result* custom = xml.AddChild(kCustomTag, {}, kindElement);
        return xml.AddChild(kXMLEngine_ObjectList_Tag, {}, custom);
    }
    // Viewing alone has an attribute of its own, because the three switches below cannot express
    // it: with all of them False the reader concludes that there is no access. Create, Edit and
    // Delete all False is thus the written form of no access.
    if (view && !create && !edit && !remove) {
        xml.SetAttribute(kViewAttribute, kXMLEngine_ReadOnly_Value, kindElement);
        return kindElement;
    }
    xml.SetAttribute(kDeleteAttribute, BoolText(remove), kindElement);
    xml.SetAttribute(kEditAttribute, BoolText(edit), kindElement);
    xml.SetAttribute(kCreateAttribute, BoolText(create), kindElement);
    return kindElement;
}

namespace {

/// The first steps of the writers of scripts, value lists and layouts: the kind element, stating the default access
/// when no member has its own. Null then; else the custom "ObjectList", with the creation switch set.
TF_XML_Result* BeginKindNode(TF_XML_Results& xml, TF_XML_Result* access, const DBPrivileges& set,
                             std::u16string_view kindName, const HBAbstractKey& defaultKey, bool allDefaulted,
                             uint16_t createBit) {
    // One level is spread over the four switches. Read-write gives all four, read-only gives view
    // alone and so the "View" attribute, and no access gives three False switches. UniformLevel
    // turns each of these back into the level it came from.
    TF_XML_Result* kind = xml.AddChild(kindName, {}, access);
    const DBAccessLevel level = set.GetDefaultApplicationAccess(defaultKey).level;
    const bool full = level == DBAccessLevel::kReadWrite;
    const bool view = full || level == DBAccessLevel::kReadOnly;
    TF_XML_Result* list =
        ObjectTransferPrivilegeSets::CreateAccessNode_COMMON(xml, allDefaulted, full, view, full, full, kind);
    // Getting the kind element back means that the uniform form is complete. Null stops the
    // calling writer before it adds entries, and keeps WriteCreateOption from being given an
    // element that is not a list.
    if (list == kind) return nullptr;
    WriteCreateOption(xml, list, set, createBit);
    return list;
}

}  // namespace

void ObjectTransferPrivilegeSets::CreateAccessNode_Script(TF_XML_Results& xml, TF_XML_Result* access,
                                                          const DBPrivileges& set) {
    TF_XML_Result* list = BeginKindNode(xml, access, set, kXMLEngine_Scripts_Tag, KScriptDefs,
                                        TFScriptCatalog::AllPrivilegesDefaulted(set), Privilege::kCreateScripts);
    const TFFileUser* file = list ? AsApplicationFile(set.GetFileUser()) : nullptr;
    if (!file) return;
    // The entry for scripts yet to be made. It carries the default level and no reference, is
    // added first and so shows last, after the existing scripts.
    AddEntry(xml, list, kScriptTag, false, TFScriptCatalog::GetDefaultPrivileges(set));
    TFScriptCatalog& scripts = file->GetScriptCatalog();
    // Starts at 1 for the entry just added, so a file with three scripts gets a member count of 4.
    // The count is written after the loop, once it is known.
    size_t count = 1;
    for (const HBAbstractKey& key : KeysLastFirst(scripts)) {
        TF_XML_Result* entry = AddEntry(xml, list, kScriptTag, true, TFScriptCatalog::GetPrivileges(set, key));
        OTU::EmbedScriptReference(this, xml, entry, TFScript(scripts, key));
        ++count;
    }
    xml.SetAttribute(kXMLEngine_membercount_Attribute, CountText(count), list);
}

void ObjectTransferPrivilegeSets::CreateAccessNode_ValueList(TF_XML_Results& xml, TF_XML_Result* access,
                                                             const DBPrivileges& set) {
    TF_XML_Result* list = BeginKindNode(xml, access, set, kXMLEngine_ValueLists_Tag, KValueLists,
                                        DBValueListCatalog::AllPrivilegesDefaulted(set), Privilege::kCreateValueLists);
    const TFFileUser* file = list ? AsApplicationFile(set.GetFileUser()) : nullptr;
    if (!file) return;
    // The same plan as for scripts: default entry first, then the value lists from last to first,
    // then the count of both together.
    AddEntry(xml, list, kValueListTag, false, DBValueListCatalog::GetDefaultPrivileges(set));
    DBValueListCatalog& valueLists = file->GetValueListCatalog();
    size_t count = 1;
    for (const HBAbstractKey& key : KeysLastFirst(valueLists)) {
        TF_XML_Result* entry = AddEntry(xml, list, kValueListTag, true, DBValueListCatalog::GetPrivileges(set, key));
        OTU::EmbedValueListReference(this, xml, entry, &key, valueLists);
        ++count;
    }
    xml.SetAttribute(kXMLEngine_membercount_Attribute, CountText(count), list);
}

void ObjectTransferPrivilegeSets::CreateAccessNode_Layout(TF_XML_Results& xml, TF_XML_Result* access,
                                                          const DBPrivileges& set) {
    TF_XML_Result* list = BeginKindNode(xml, access, set, kXMLEngine_Layouts_Tag, KLayoutDefs,
                                        TFLayoutCatalog::AllPrivilegesDefaulted(set), Privilege::kCreateLayouts);
    const TFFileUser* file = list ? AsApplicationFile(set.GetFileUser()) : nullptr;
    if (!file) return;
    DBAccessLevel level = DBAccessLevel::kNone;
    DBAccessLevel records = DBAccessLevel::kNone;
    // Layouts have two levels, one for the layout itself and one for the records shown through it.
    // Both variables are filled by reference here and again for every layout in the loop, so each
    // entry is written before the next call overwrites them.
    TFLayoutCatalog::GetDefaultPrivileges(set, level, records);
    AddEntry(xml, list, kLayoutTag, false, level, &records);
    TFLayoutCatalog& layouts = file->GetLayoutCatalog();
    size_t count = 1;
    for (const HBAbstractKey& key : KeysLastFirst(layouts)) {
        TFLayoutCatalog::GetPrivileges(set, key, level, records);
        TF_XML_Result* entry = AddEntry(xml, list, kLayoutTag, true, level, &records);
        OTU::EmbedLayoutReference(this, xml, entry, TFLayout(layouts, key));
        ++count;
    }
    xml.SetAttribute(kXMLEngine_membercount_Attribute, CountText(count), list);
}

void ObjectTransferPrivilegeSets::CreateAccessNode_Record(TF_XML_Results& xml, TF_XML_Result* access,
                                                          const DBPrivileges& set) {
    TF_XML_Result* records = xml.AddChild(kXMLEngine_Records_Tag, {}, access);
    const DBAccess defaults = set.GetDefaultTableAccess();
    // Only a row level of kAll counts as a right in the uniform form, since its switches have no
    // way to carry a condition.
    const auto all = [&](Selector selector) { return defaults.GetRowAccessLevel(selector) == RowLevel::kAll; };
    TF_XML_Result* list =
        CreateAccessNode_COMMON(xml, set.AllTableAccessDefaulted(), all(Selector::kCreate), all(Selector::kView),
                                all(Selector::kEdit), all(Selector::kDelete), records);
    const TFFileUser* file = list != records ? AsApplicationFile(set.GetFileUser()) : nullptr;
    if (!file) return;

    // The entry for new tables holds the default rights. It names no table, has no single fields
    // and gets no conditions, so its children carry an access word and nothing else.
    TF_XML_Result* newTable = xml.AddChild(kXMLEngine_Table_Tag, {}, list);
    xml.SetAttribute(kXMLEngine_type_Attribute, kNewValue, newTable);
    TF_XML_Result* newFields = xml.AddChild(kXMLEngine_Fields_Tag, {}, newTable);
    xml.SetAttribute(kXMLEngine_access_Attribute, FieldAccessLevelToString(defaults.GetFieldAccessLevel()), newFields);
    for (const ActionName& action : kActionsInWritingOrder) {
        TF_XML_Result* node = xml.AddChild(action.name, {}, newTable);
        xml.SetAttribute(kXMLEngine_access_Attribute, RowLevelToString(defaults.GetRowAccessLevel(action.selector)),
                         node);
    }

    DBTableCatalog& tables = file->GetTableCatalog();
    size_t count = 1;
    for (const HBAbstractKey& key : KeysLastFirst(tables)) {
        const DBAccess tableAccess = set.GetTableAccess(key);
        TF_XML_Result* table = xml.AddChild(kXMLEngine_Table_Tag, {}, list);
        xml.SetAttribute(kXMLEngine_type_Attribute, kExistingValue, table);
        CreateAccessNode_Record_FIELDS(xml, set, table, key, file);
        for (const ActionName& action : kActionsInWritingOrder) {
            TF_XML_Result* node = xml.AddChild(action.name, {}, table);
            const RowLevel level = tableAccess.GetRowAccessLevel(action.selector);
            xml.SetAttribute(kXMLEngine_access_Attribute, RowLevelToString(level), node);
            // Only limited access depends on a condition; the other two levels are complete with
            // their word. The calculation goes inside the action element, where
            // ProcessAccessNode_Record_INTERNAL looks for it under the same level.
            if (level == RowLevel::kLimited) EmbedAccessCalculation(this, xml, set, key, action.selector, node, file);
        }
        OTU::EmbedBaseTableReference(this, xml, table, DBTable(tables, key));
        ++count;
    }
    xml.SetAttribute(kXMLEngine_membercount_Attribute, CountText(count), list);
}

// Writes one level on "Fields" if no field of the table departs from the table's own level.
// Otherwise the element says custom and lists an entry for new fields, with the table's level, and
// one for each existing field. Unlike the other lists, this one gets no member count.
void ObjectTransferPrivilegeSets::CreateAccessNode_Record_FIELDS(TF_XML_Results& xml, const DBPrivileges& set,
                                                                 TF_XML_Result* tableElement,
                                                                 const HBAbstractKey& table, const TFFileUser* file) {
    if (!file || !tableElement) return;
    TF_XML_Result* fields = xml.AddChild(kXMLEngine_Fields_Tag, {}, tableElement);
    const DBAccessLevel tableLevel = set.GetTableAccess(table).GetFieldAccessLevel();
    if (set.AllFieldAccessDefaulted(table)) {
        xml.SetAttribute(kXMLEngine_access_Attribute, FieldAccessLevelToString(tableLevel), fields);
        return;
    }
    xml.SetAttribute(kXMLEngine_access_Attribute, kXMLEngine_Custom_Value, fields);
    AddEntry(xml, fields, kXMLEngine_Field_Tag, false, tableLevel);
    DBFieldCatalog& fieldCatalog = file->GetFieldCatalog(table);
    const auto iterator = fieldCatalog.MakeFieldIterator(DBCatalog::OrderingID::kCustom);
    // The iterator is placed behind the last field and walked backwards for the reason the other
    // lists use KeysLastFirst: entries added last show first, and the document ends up in the
    // custom field order.
    iterator->Reset(DBMemberIterator::Position::kEnd);
    while (iterator->Prev()) {
        const DBField& field = iterator->Current();
        TF_XML_Result* entry =
            AddEntry(xml, fields, kXMLEngine_Field_Tag, true, set.GetFieldAccess(table, field.GetKey()));
        OTU::EmbedFieldReference(this, xml, entry, field, table, 1);
    }
}

// Reading

bool ObjectTransferPrivilegeSets::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                         IObjectTransfer*) {
    // Reads one set. True means that the set was committed and its key listed, but also that a
    // nameless element was refused, so the result alone does not prove that a set came in. Steps
    // that fail after the member was obtained abandon it before returning false.
    BeginMemberRead();
    DBPrivilegesCatalog* catalog = AsPrivilegesCatalog(GetCatalog());
    if (!catalog || !IsNamed(element, kXMLEngine_PrivilegeSet_Tag)) return false;
    if (xml.GetAttribute(kXMLEngine_id_Attribute, element).empty()) return false;
    if (RefuseNameless(xml, element)) return true;
    const HBAbstractKey documentKey = GetDocumentSerialKey(xml, element);
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    // The id alone does not decide. While replacing, an element with one of these three ids is
    // passed over whatever its name; otherwise only if BuiltInPrivilegeSet recognizes id and name
    // together. Whoever gets past the next test with such an id has a name of its own and is not
    // being replaced.
    const bool builtInId = documentKey == DBPrivileges::kFullAccess || documentKey == DBPrivileges::kDataEntryOnly ||
                           documentKey == DBPrivileges::kReadOnlyAccess;
    // The predefined sets are the same in every file: they are never pasted or replaced. A new set that gives one's
    // id under a name of its own is a set of its own, and comes in under an id of its own, as the references to it go
    // by its name.
    if (builtInId && (IsReplacing() ||
                      OTU::BuiltInPrivilegeSet(static_cast<int64_t>(documentKey.GetSerialKeyValue()), name) != KNull)) {
        // The file's own set stands for the saved one, and takes its identity.
        if (KeepsDocumentIdentities() && !IsReplacing()) {
            DBPrivileges set(*catalog, documentKey);
            if (set.Exists()) (void)OTU::ExtractAndKeepUUIDs(this, xml, element, set);
        }
        // Nothing below will look at this element, so it is marked as read in full; its parts are
        // left out on purpose and were not overlooked.
        xml.MarkReadWhole(element);
        return false;
    }
    DBPrivileges set(*catalog, KUnknown);
    // A built-in id cannot be used to look for an existing member here, since it would lead to the
    // predefined set. Such a set is therefore created anew, while other ids go through
    // ObtainMember.
    const Error obtained =
        builtInId ? CreateMember(xml, element, set, documentKey, true) : ObtainMember(xml, element, set, documentKey);
    if (obtained) return false;
    // The name is set before any right is read, so a clash ends the work early. A name already
    // taken is abandoned with the name at hand; other errors take the general way.
    if (Error error = set.SetName(name)) {
        if (error == Error::kNameExists) {
            AbandonNamedMember(set, name, error);
        } else {
            AbandonMember(set, error);
        }
        return false;
    }
    if (const TF_XML_Result* description = xml.GetNextChildByName(kXMLEngine_Description_Tag, element)) {
        (void)set.SetDescription(GetValueFromMap(description->value));
    }
    if (TF_XML_Result* access = xml.GetNextChildByName(kAccessTag, element)) {
        // Both members serve CheckWord for the duration of this one set: the name for its
        // messages, the error as its result. Clearing the error is essential, since a word left
        // over from an earlier set would silence the checks and refuse this set as well.
        mSetName = name;
        mUnknownWord = Error();
        ProcessAccessNode_Record(xml, access, set);
        ProcessAccessNode_Layout(xml, access, set);
        ProcessAccessNode_ValueList(xml, access, set);
        ProcessAccessNode_Script(xml, access, set);
        // Has to stay behind the four kinds: it stores the complete options from "value", and the
        // creation bits that the kinds add one by one would otherwise change them afterwards.
        ProcessOtherNode(xml, access, set);
        // Looked at once, after all parts are read and before the commit, so a set with a type
        // that was not understood is not stored with the rest of its rights. It counts as a clash,
        // and the text built by CheckWord goes to the log.
        if (mUnknownWord) {
            ++mClashCount;
            if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
                logger->LogString(mUnknownWord.GetExtendedError()->GetText(), mUnknownWord.GetCode());
                logger->GetOStream().flush();
            }
            AbandonMember(set, mUnknownWord);
            return false;
        }
    }
    DoPreCommitProcessing(&xml, element, set);
    if (set.Commit(false, nullptr)) {
        AbandonMember(set);
        return false;
    }
    // Listed only after a successful commit, so the key list does not come to hold a set that was
    // abandoned.
    ListMemberKey(set.GetKey());
    return true;
}

void ObjectTransferPrivilegeSets::ProcessOtherNode(TF_XML_Results& xml, TF_XML_Result* access, DBPrivileges& set) {
    TF_XML_Result* other = xml.GetNextChildByName(kXMLEngine_Other_Tag, access);
    if (!other) return;
    // "value" carries every option; the attributes beside it only show them, and are passed over.
    uint16_t options =
        static_cast<uint16_t>(Unicode::StringToNumber(xml.GetAttribute(kXMLEngine_value_Attribute, other)));
    for (const std::u16string_view shown : {kCommandsAttribute, kDisconnectIdleAttribute})
        (void)xml.FindAttribute(shown, other);
    for (const OptionAttribute& attribute : kOptionAttributes) (void)xml.FindAttribute(attribute.name, other);
    (void)set.SetFileOptions(options);
    // Only an explicit False, in upper or lower case, opens the password rules. If the element or
    // attribute is missing or says something else, the options stay as "value" gave them and both
    // limits go unread.
    TF_XML_Result* password = xml.GetNextChildByName(kXMLEngine_Password_Tag, other);
    if (!password ||
        !xml.GetAttribute(kXMLEngine_prohibitModification_Attribute, password).CaseInsensitiveEqual(kFalseText)) {
        return;
    }
    // The explicit False wins over "value": if the number lacks the bit for changing passwords, it
    // is added. As options is a local copy, the set has to be given the result a second time.
    options |= Privilege::kChangePassword;
    (void)set.SetFileOptions(options);
    const unistring minimum = xml.GetAttribute(kMinimumAttribute, password);
    if (!minimum.empty()) (void)set.SetMinPasswordLength(static_cast<uint16_t>(Unicode::StringToNumber(minimum)));
    const unistring interval = xml.GetAttribute(kXMLEngine_interval_Attribute, password);
    if (!interval.empty()) (void)set.SetPasswordExpiration(static_cast<uint16_t>(Unicode::StringToNumber(interval)));
}

// The counterpart of CreateAccessNode_COMMON, with the same convention: the kind element comes
// back for the uniform form, and the four flags are then filled; for the custom form the
// "ObjectList" comes back and the flags keep the caller's values. Callers must compare the
// pointers before they use the flags.
TF_XML_Result* ObjectTransferPrivilegeSets::ProcessAccessNode_COMMON(TF_XML_Results& xml, TF_XML_Result* kindElement,
                                                                     bool& create, bool& view, bool& edit,
                                                                     bool& remove) {
    if (!xml.GetAttribute(kCustomAttribute, kindElement).empty()) {
        return xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, xml.GetNextChildByName(kCustomTag, kindElement));
    }
    // The presence of "View" is what counts, not its word: a value that is not empty means viewing
    // and nothing else.
    if (!xml.GetAttribute(kViewAttribute, kindElement).empty()) {
        view = true;
        create = edit = remove = false;
        return kindElement;
    }
    create = IsTrue(xml, kindElement, kCreateAttribute);
    edit = IsTrue(xml, kindElement, kEditAttribute);
    remove = IsTrue(xml, kindElement, kDeleteAttribute);
    // Viewing is not stated in this form but follows from the other rights. Create alone set to
    // True gives view as well; all three False, or missing, give no access.
    view = create || edit || remove;
    return kindElement;
}

void ObjectTransferPrivilegeSets::ProcessAccessNode_Script(TF_XML_Results& xml, TF_XML_Result* access,
                                                           DBPrivileges& set) {
    TF_XML_Result* kind = xml.GetNextChildByName(kXMLEngine_Scripts_Tag, access);
    // Without the kind element nothing is reset, so the set keeps the levels it has for scripts.
    // This return must stay ahead of the reset below.
    if (!kind) return;
    bool create = false, view = false, edit = false, remove = false;
    TF_XML_Result* list = ProcessAccessNode_COMMON(xml, kind, create, view, edit, remove);
    // Whatever the form, the set's own levels for single scripts give way to the document's.
    (void)TFScriptCatalog::ResetAllPrivileges(set);
    if (list == kind) {
        // The present defaults are fetched first because they hold more than one value; changing
        // only the level keeps the others as they were.
        AccessQuad quad = set.GetDefaultApplicationAccess(KScriptDefs);
        quad.level = UniformLevel(create, view, edit, remove);
        (void)set.SetDefaultApplicationAccess(KScriptDefs, quad);
        return;
    }
    ReadCreateOption(xml, kind, set, Privilege::kCreateScripts);
    const TFFileUser* file = AsApplicationFile(set.GetFileUser());
    if (!file) return;
    TFScriptCatalog& scripts = file->GetScriptCatalog();
    VisitEntries(xml, list, kScriptTag, [&](TF_XML_Result* entry) {
        CheckEntryWords(xml, entry);
        const DBAccessLevel level = StringToAccessLevel(xml.GetAttribute(kXMLEngine_access_Attribute, entry));
        // An entry for new scripts sets the default and is done before any reference is looked up,
        // as it has none.
        if (!IsExisting(xml, entry)) {
            (void)TFScriptCatalog::SetDefaultPrivileges(set, level);
            return;
        }
        const HBAbstractKey key = OTU::ExtractScriptReference(this, xml, entry, scripts, GetOwnerID());
        // A script that this file does not have costs only its own entry. The entry is recorded as
        // passed over and the rest of the set is still read.
        if (!IsFound(key)) return xml.PassOverUnresolved(entry);
        (void)TFScriptCatalog::SetPrivileges(set, key, level);
    });
}

void ObjectTransferPrivilegeSets::ProcessAccessNode_ValueList(TF_XML_Results& xml, TF_XML_Result* access,
                                                              DBPrivileges& set) {
    TF_XML_Result* kind = xml.GetNextChildByName(kXMLEngine_ValueLists_Tag, access);
    if (!kind) return;
    bool create = false, view = false, edit = false, remove = false;
    TF_XML_Result* list = ProcessAccessNode_COMMON(xml, kind, create, view, edit, remove);
    (void)DBValueListCatalog::ResetAllPrivileges(set);
    // The uniform form ends here, before the creation switch and the list, which exist only in the
    // custom form. For an entry list the flags are still false and must not be used as a level.
    if (list == kind) {
        AccessQuad quad = set.GetDefaultApplicationAccess(KValueLists);
        quad.level = UniformLevel(create, view, edit, remove);
        (void)set.SetDefaultApplicationAccess(KValueLists, quad);
        return;
    }
    ReadCreateOption(xml, kind, set, Privilege::kCreateValueLists);
    const TFFileUser* file = AsApplicationFile(set.GetFileUser());
    if (!file) return;
    DBValueListCatalog& valueLists = file->GetValueListCatalog();
    VisitEntries(xml, list, kValueListTag, [&](TF_XML_Result* entry) {
        CheckEntryWords(xml, entry);
        const DBAccessLevel level = StringToAccessLevel(xml.GetAttribute(kXMLEngine_access_Attribute, entry));
        if (!IsExisting(xml, entry)) {
            (void)DBValueListCatalog::SetDefaultPrivileges(set, level);
            return;
        }
        const HBAbstractKey key = OTU::ExtractValueListReference(this, xml, entry, valueLists);
        if (!IsFound(key)) return xml.PassOverUnresolved(entry);
        (void)DBValueListCatalog::SetPrivileges(set, key, level);
    });
}

void ObjectTransferPrivilegeSets::ProcessAccessNode_Layout(TF_XML_Results& xml, TF_XML_Result* access,
                                                           DBPrivileges& set) {
    TF_XML_Result* kind = xml.GetNextChildByName(kXMLEngine_Layouts_Tag, access);
    if (!kind) return;
    (void)TFLayoutCatalog::ResetAllPrivileges(set);
    bool create = false, view = false, edit = false, remove = false;
    TF_XML_Result* list = ProcessAccessNode_COMMON(xml, kind, create, view, edit, remove);
    if (list == kind) {
        AccessQuad quad = set.GetDefaultApplicationAccess(KLayoutDefs);
        quad.level = UniformLevel(create, view, edit, remove);
        // The uniform form has no word for the records level, so it is derived: a layout that can
        // be seen at all gives read-write to records. "View" alone thus leads to level kReadOnly
        // with dataLevel kReadWrite, which leaves limits on records to the record rights.
        quad.dataLevel = view ? DBAccessLevel::kReadWrite : DBAccessLevel::kNone;
        (void)set.SetDefaultApplicationAccess(KLayoutDefs, quad);
        return;
    }
    (void)TFLayoutCatalog::ResetAllPrivileges(set);
    ReadCreateOption(xml, kind, set, Privilege::kCreateLayouts);
    const TFFileUser* file = AsApplicationFile(set.GetFileUser());
    if (!file) return;
    TFLayoutCatalog& layouts = file->GetLayoutCatalog();
    VisitEntries(xml, list, kLayoutTag, [&](TF_XML_Result* entry) {
        CheckEntryWords(xml, entry);
        // The second level exists only on layouts, so CheckEntryWords does not cover it. A word
        // not known here is noted and taken as no access to records.
        CheckWord(xml, entry, kXMLEngine_records_Attribute, kLevelWords);
        const DBAccessLevel level = StringToAccessLevel(xml.GetAttribute(kXMLEngine_access_Attribute, entry));
        const DBAccessLevel records = StringToAccessLevel(xml.GetAttribute(kXMLEngine_records_Attribute, entry));
        if (!IsExisting(xml, entry)) {
            (void)TFLayoutCatalog::SetDefaultPrivileges(set, level, records);
            return;
        }
        const HBAbstractKey key = OTU::ExtractLayoutReference(this, xml, entry, layouts);
        if (!IsFound(key)) return xml.PassOverUnresolved(entry);
        (void)TFLayoutCatalog::SetPrivileges(set, key, level, records);
    });
}

void ObjectTransferPrivilegeSets::ProcessAccessNode_Record(TF_XML_Results& xml, TF_XML_Result* access,
                                                           DBPrivileges& set) {
    TF_XML_Result* records = xml.GetNextChildByName(kXMLEngine_Records_Tag, access);
    if (!records) return;
    (void)set.ResetAllTableAccess();
    bool create = false, view = false, edit = false, remove = false;
    TF_XML_Result* list = ProcessAccessNode_COMMON(xml, records, create, view, edit, remove);
    // The uniform form knows only full rights or none for each action; a limited right needs the
    // custom form, which has room for its condition.
    const auto rows = [](bool on) { return on ? RowLevel::kAll : RowLevel::kNone; };
    if (list == records) {
        DBAccess uniform;
        uniform.SetRowAccessLevel(Selector::kCreate, rows(create));
        uniform.SetRowAccessLevel(Selector::kView, rows(view));
        uniform.SetRowAccessLevel(Selector::kEdit, rows(edit));
        uniform.SetRowAccessLevel(Selector::kDelete, rows(remove));
        // The field level is not stated either and follows from the actions. Create and Edit both
        // True give read-write fields; Create and Delete without Edit give read-only. Without
        // viewing, the field level stays as DBAccess starts out.
        if (view) uniform.SetFieldAccessLevel(create && edit ? DBAccessLevel::kReadWrite : DBAccessLevel::kReadOnly);
        (void)set.SetDefaultTableAccess(uniform);
        return;
    }
    (void)set.ResetAllTableAccess();
    const TFFileUser* file = AsApplicationFile(set.GetFileUser());
    if (!file) return;
    VisitEntries(xml, list, kXMLEngine_Table_Tag, [&](TF_XML_Result* entry) {
        CheckWord(xml, entry, kXMLEngine_type_Attribute, kTypeWords);
        // A fresh object for every entry, so a right left out of one table is not filled in from
        // the table before. The row levels and the table's field level gather here and are stored
        // once the children are read, while conditions and levels of single fields go straight to
        // the set.
        DBAccess tableAccess;
        if (IsExisting(xml, entry)) {
            const HBAbstractKey table =
                OTU::ExtractBaseTableReference(this, xml, entry, file->GetTableCatalog(), GetOwnerID());
            if (!IsFound(table)) return xml.PassOverUnresolved(entry);
            for (TF_XML_Result* child = xml.GetFirstChild(entry); child; child = child->next) {
                // The reference was used above to find the table and must be skipped, since each
                // child other than it and "Fields" is handed on as an action.
                if (IsNamed(child, kXMLEngine_BaseTableReference_Tag)) continue;
                if (IsNamed(child, kXMLEngine_Fields_Tag)) {
                    ProcessAccessNode_Record_FIELDS(xml, set, tableAccess, table, child, file);
                } else {
                    ProcessAccessNode_Record_INTERNAL(xml, set, tableAccess, table, child, *file);
                }
            }
            (void)set.SetTableAccess(table, tableAccess);
            return;
        }
        for (TF_XML_Result* child = xml.GetFirstChild(entry); child; child = child->next) {
            const unistring level = xml.GetAttribute(kXMLEngine_access_Attribute, child);
            // The entry for new tables is read by name: a child that matches one of the four
            // actions sets a row level, and one that matches none is taken for "Fields". The flag
            // keeps an action's word from being stored as the field level too.
            bool isAction = false;
            for (const ActionName& action : kActionsInWritingOrder) {
                if (!IsNamed(child, action.name)) continue;
                CheckWord(xml, child, kXMLEngine_access_Attribute, kRowWords);
                tableAccess.SetRowAccessLevel(action.selector, StringToRowLevel(level));
                isAction = true;
            }
            if (!isAction) {
                CheckWord(xml, child, kXMLEngine_access_Attribute, kLevelWords);
                tableAccess.SetFieldAccessLevel(StringToAccessLevel(level));
            }
        }
        (void)set.SetDefaultTableAccess(tableAccess);
    });
}

void ObjectTransferPrivilegeSets::ProcessAccessNode_Record_INTERNAL(TF_XML_Results& xml, DBPrivileges& set,
                                                                    DBAccess& tableAccess, const HBAbstractKey& table,
                                                                    TF_XML_Result* action, const TFFileUser& file) {
    // Viewing is what remains when none of the three names below fits. The caller has already kept
    // "Fields" and the table reference away, which this choice relies on.
    Selector selector = Selector::kView;
    if (IsNamed(action, kEditAttribute)) selector = Selector::kEdit;
    if (IsNamed(action, kCreateAttribute)) selector = Selector::kCreate;
    if (IsNamed(action, kDeleteAttribute)) selector = Selector::kDelete;
    CheckWord(xml, action, kXMLEngine_access_Attribute, kRowWords);
    const RowLevel level = StringToRowLevel(xml.GetAttribute(kXMLEngine_access_Attribute, action));
    tableAccess.SetRowAccessLevel(selector, level);
    // The level is stored in tableAccess before this return, so full and no access are finished
    // here. Only a limited action goes on to read its condition, with the context found through
    // the file's table occurrences.
    if (level != RowLevel::kLimited) return;
    Text text;
    HBAbstractKey context;
    if (OTU::ExtractCalculation(this, xml, action, text, context, file.GetTableAliasCatalog(), file,
                                kXMLEngine_Calculation_Tag)) {
        (void)set.SetCalculation(table, selector, context, text, CalculationLocale());
    }
}

void ObjectTransferPrivilegeSets::ProcessAccessNode_Record_FIELDS(TF_XML_Results& xml, DBPrivileges& set,
                                                                  DBAccess& tableAccess, const HBAbstractKey& table,
                                                                  TF_XML_Result* fields, const TFFileUser* file) {
    if (!file || !fields) return;
    CheckWord(xml, fields, kXMLEngine_access_Attribute, kFieldsWords);
    const unistring level = xml.GetAttribute(kXMLEngine_access_Attribute, fields);
    // Any word but the custom one is a single level for the whole table, and no field entries are
    // looked at. With the custom word the table's level comes from the entry for new fields in the
    // list.
    if (!level.CaseInsensitiveEqual(kXMLEngine_Custom_Value)) {
        tableAccess.SetFieldAccessLevel(StringToAccessLevel(level));
        return;
    }
    DBFieldCatalog& fieldCatalog = file->GetFieldCatalog(table);
    VisitEntries(xml, fields, kXMLEngine_Field_Tag, [&](TF_XML_Result* entry) {
        CheckEntryWords(xml, entry);
        const DBAccessLevel fieldLevel = StringToAccessLevel(xml.GetAttribute(kXMLEngine_access_Attribute, entry));
        if (!IsExisting(xml, entry)) {
            tableAccess.SetFieldAccessLevel(fieldLevel);
            return;
        }
        const DBFieldSpec spec = OTU::ExtractFieldReference(this, xml, entry, fieldCatalog, GetOwnerID());
        // A field that cannot be found is passed over like other unresolved references; the levels
        // of the remaining fields and of the table still apply.
        if (!IsFound(spec.GetFieldKey())) return xml.PassOverUnresolved(entry);
        (void)set.SetFieldAccess(table, spec.GetFieldKey(), fieldLevel);
    });
}

// The type goes first. If it is unknown, CheckWord returns at once for the access word, so the
// refusal stands alone without a note on a level that no longer matters.
void ObjectTransferPrivilegeSets::CheckEntryWords(const TF_XML_Results& xml, const TF_XML_Result* entry) {
    CheckWord(xml, entry, kXMLEngine_type_Attribute, kTypeWords);
    CheckWord(xml, entry, kXMLEngine_access_Attribute, kLevelWords);
}

// Compares an attribute with the words its place accepts and deals with a mismatch in one of two
// ways: a level is noted and reading goes on, a type is kept in mUnknownWord and costs the set. An
// attribute that is missing matches no word and is treated alike.
void ObjectTransferPrivilegeSets::CheckWord(const TF_XML_Results& xml, const TF_XML_Result* element,
                                            std::u16string_view attribute,
                                            std::initializer_list<std::u16string_view> words) {
    // The first unknown type is the one reported. Once it is kept, later checks do nothing, since
    // the set will be refused in any case.
    if (mUnknownWord || !element) return;
    const unistring value = xml.GetAttribute(attribute, element);
    // Types must match to the letter because IsExisting compares them that way. Levels ignore case
    // as StringToAccessLevel and StringToRowLevel do, so a word accepted here is also understood
    // there.
    const bool exact = attribute == kXMLEngine_type_Attribute;
    for (const std::u16string_view word : words) {
        if (exact ? value == word : value.CaseInsensitiveEqual(word)) return;
    }
    // Names the element with its parent for the message: a "Script" entry under a parent P reads
    // as <P><Script>, and an element without a parent as its own name alone.
    const unistring place =
        u"<" + (element->parent ? element->parent->name + u"><" : unistring()) + element->name + u">";
    // Any other level is no access, which the set is given with a word; any other type makes the entry one for what
    // the list does not name, another right than the one written, and the set is refused.
    if (attribute != kXMLEngine_type_Attribute) {
        xml.NoteTakenAs(element, FormatLocalized(StringId::kTransferPrivilegeSetNoAccessWord,
                                                 {mSetName, place, unistring(attribute), value}));
        return;
    }
    // Lists the accepted words in quotes, separated by commas. For a type this gives "existing",
    // "New".
    unistring taken;
    for (const std::u16string_view word : words) {
        if (!taken.empty()) taken += u", ";
        taken += u"\"" + unistring(word) + u"\"";
    }
    mUnknownWord =
        ErrorString(Error::kOutOfRange, FormatLocalized(StringId::kTransferPrivilegeSetUnknownWord,
                                                        {mSetName, place, unistring(attribute), value, taken}));
}

// Replace and the whole catalog

Error ObjectTransferPrivilegeSets::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return Replace_PrivilegeSet(xml, element);
}

Error ObjectTransferPrivilegeSets::Replace_PrivilegeSet(TF_XML_Results& xml, TF_XML_Result* element) {
    return ReplaceOnKeyB<DBPrivileges>(xml, element, AsPrivilegesCatalog(GetCatalog()));
}

// Writes the catalog element with its members and then what belongs to the catalog as a whole:
// tags, UUIDs, custom list and sort order. It needs a key list beside catalog and element, and
// returns false without having added anything if one of them is missing.
bool ObjectTransferPrivilegeSets::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) {
    DBPrivilegesCatalog* catalog = AsPrivilegesCatalog(GetCatalog());
    if (!catalog || !GetKeys() || !element) return false;
    TF_XML_Result* node = AddCountedCatalogElement(xml, element, *catalog);
    DBPrivileges set(*catalog, KUnknown);
    EmbedMemberList(xml, node, *catalog, set);
    OTU::EmbedTagList(this, xml, node, catalog->GetTagListString(), true);
    EmbedCatalogUUIDs(xml, node, *catalog);
    OTU::EmbedCustomList(this, xml, node, *catalog);
    OTU::EmbedSortOrder(this, xml, node, *catalog);
    return true;
}

// The catalog must be open as well as of the right kind. True says that the list was gone through
// and not that each set came in; a set that was refused does not show in this result.
bool ObjectTransferPrivilegeSets::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) {
    DBPrivilegesCatalog* catalog = AsPrivilegesCatalog(GetCatalog());
    if (!catalog || !catalog->IsOpen() || !element) return false;
    ReadMemberList(xml, element, *catalog);
    return true;
}

}  // namespace Zelto
