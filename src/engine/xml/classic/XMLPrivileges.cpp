#include "engine/xml/classic/XMLPrivileges.h"

#include "basekit/locale/Locale.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBPrivilegeExtensions.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLTable.h"
#include "engine/xml/classic/XMLValueList.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"
#include "strings/transfer.h"

namespace Zelto {
namespace {

using Selector = DBAccess::Selector;
using RowLevel = DBAccess::RowLevel;

constexpr XMLWord kAccessLevels[] = {sUnknownVal, sNoneVal, sViewVal, sModifyVal};
constexpr XMLWord kScriptAccessLevels[] = {sUnknownVal, sNoneVal, sExecutableVal, sModifyVal};
constexpr XMLWord kSelectors[] = {sCreateElem, sViewElem, sEditElem, sDeleteElem};
constexpr XMLWord kRowLevels[] = {sOffVal, sOnVal, sLimitedVal};

template <class Number>
unistring WordOf(std::span<const XMLWord> words, Number number) {
    const auto index = static_cast<size_t>(number);
    return unistring(index < words.size() ? words[index] : XMLWord());
}

/// Whether the option bit is set, as the grammar writes it.
XMLWord Has(uint16_t options, uint16_t bit) { return GetStateValue((options & bit) != 0); }

bool SameFile(const DBFileUser& a, const DBFileUser& b) { return &a == &b; }

class XMLPrivilegesFunctor : public CatalogMemberXMLFunctor<DBPrivileges> {
public:
    explicit XMLPrivilegesFunctor(TFLayoutCatalog& layouts) : mLayouts(layouts) {}
    bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                    const DBPrivileges& set) const override {
        const XMLPrivileges writer(results, set);
        mLastNode = writer.GetNode(parent, false, true, true);
        if (!mLastNode) return false;
        writer.GetRecordsAccessNode(mLastNode);
        writer.GetLayoutsAccessNode(mLastNode, mLayouts);
        writer.GetValueListsAccessNode(mLastNode, set.GetFileUser().GetValueListCatalog());
        TFScriptCatalog scripts(set.GetFileUser());
        writer.GetScriptListsAccessNode(mLastNode, scripts);
        return true;
    }

private:
    TFLayoutCatalog& mLayouts;
};

/// Writes the entries of one list, and tells whether any was written.
template <class Catalog, class Member, class Write>
bool WriteEach(Catalog& catalog, const Write& write) {
    bool wrote = false;
    for (DBKeyIterator<Catalog, Member> members(catalog); members.Next();) wrote = write(members.Current()) || wrote;
    return wrote;
}

class XMLPrivilegeExtensionsFunctor : public CatalogMemberXMLFunctor<DBPrivilegeExtensions> {
public:
    bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                    const DBPrivilegeExtensions& extension) const override {
        const XMLPrivilegeExtensions writer(results, extension);
        mLastNode = writer.GetNode(parent, true);
        if (!mLastNode) return false;
        writer.GetPrivilegeSetListNode(mLastNode);
        return true;
    }
};

}  // namespace

TF_XML_Result* XMLPrivileges::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                             DBPrivilegesCatalog& catalog, TFLayoutCatalog& layouts) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sPrivilegesCatalogElem, {});
    DBCustomOrderIterator<DBPrivilegesCatalog, DBPrivileges> sets(catalog);
    ForEachCatalogElement(element, results, sets, XMLPrivilegesFunctor(layouts));
    return element;
}

TF_XML_Result* XMLPrivileges::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                               DBPrivilegesCatalog& catalog, TFLayoutCatalog& layouts,
                                               const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sPrivilegesCatalogElem, {});
    DBCustomOrderIterator<DBPrivilegesCatalog, DBPrivileges> sets(catalog);
    ForEachCatalogElementIf(element, results, sets, XMLPrivilegesFunctor(layouts), condition);
    return element;
}

TF_XML_Result* XMLPrivileges::GetNode(TF_XML_Result* parent, bool nameAndIdOnly, bool withId, bool withComment) const {
    TF_XML_Result* node = AppendNamedNode(sPrivilegesElem, parent);
    if (!node) return nullptr;
    if (!nameAndIdOnly) {
        const uint16_t options = mMember.GetFileOptions();
        const auto set = [&](XMLWord name, XMLWord value) { mResults.SetAttribute(name, value, node); };
        set(sPrintingAttr, Has(options, Privilege::kPrint));
        set(sExportingAttr, Has(options, Privilege::kExport));
        set(sOverrideValidationWarningAttr, Has(options, Privilege::kOverrideValidation));
        set(sIdleDisconnectAttr, GetStateValue((options & Privilege::kNoIdleDisconnect) == 0));
        mResults.SetAttribute(sMenuAttr, GetMenuCommandVal(mMember), node);
        set(sManagedExtendedAttr, Has(options, Privilege::kManageExtendedPrivileges));
        set(sManageAccountsAttr, Has(options, Privilege::kManageAccounts));
        set(sAllowModifyPasswordAttr, Has(options, Privilege::kChangePassword));
        if (options & Privilege::kChangePassword) {
            if (const uint16_t days = mMember.GetPasswordExpiration()) {
                mResults.SetAttribute(sDaysAttr, unistring::NumToString(days), node);
            }
            if (const uint16_t length = mMember.GetMinPasswordLength()) {
                mResults.SetAttribute(sMinLengthAttr, unistring::NumToString(length), node);
            }
        }
    }
    if (withId) SetIdAttribute(node);
    if (withComment) mResults.SetAttribute(sDescriptionAttr, mMember.GetDescription(), node);
    return node;
}

TF_XML_Result* XMLPrivileges::GetRecordsAccessNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sRecordsElem, {}, parent);
    const bool defaulted = mMember.AllTableAccessDefaulted();
    mResults.SetAttribute(sValueAttr, defaulted ? GetDefaultTableAccessLevelVal(mMember) : unistring(sCustomVal), node);
    if (defaulted) return node;
    TF_XML_Result* list = mResults.AppendChild(sTableListElem, {}, node);
    const bool wrote = WriteEach<DBTableCatalog, DBTable>(
        mMember.GetFileUser().GetTableCatalog(),
        [&](const DBTable& table) { return GetTableAccessNode(list, table) != nullptr; });
    if (wrote) GetDefaultTableAccessNode(list);
    return node;
}

TF_XML_Result* XMLPrivileges::GetTableAccessNode(TF_XML_Result* parent, const DBTable& table) const {
    if (!mExists) return nullptr;
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    TF_XML_Result* node = XMLTable(results, table).GetNode(parent, false, true);
    if (!node) return nullptr;
    const DBAccess access = mMember.GetTableAccess(table.GetKey());
    for (const Selector selector : DBAccess::kSelectors) GetRowAccessNode(node, table, access, selector);
    GetTableFieldAccessNode(node, table);
    return node;
}

TF_XML_Result* XMLPrivileges::GetRowAccessNode(TF_XML_Result* parent, const DBTable& table, const DBAccess& access,
                                               Selector selector) const {
    TF_XML_Result* node = mResults.AppendChild(GetAccessSelectorTypeElement(selector), {}, parent);
    mResults.SetAttribute(sValueAttr, GetAccessRowLevelVal(access.GetRowAccessLevel(selector)), node);
    if (access.GetRowAccessLevel(selector) == RowLevel::kLimited &&
        SameFile(table.GetFileUser(), mMember.GetFileUser()) &&
        GetRowAccessCalculationNode(node, table, access, selector)) {
        GetRowAccessDisplayCalculationNode(node, table, access, selector);
    }
    return node;
}

TF_XML_Result* XMLPrivileges::GetRowAccessCalculationNode(TF_XML_Result* parent, const DBTable& table, const DBAccess&,
                                                          Selector selector) const {
    HBAbstractKey context = KUnknown;
    Text text;
    if (mMember.GetCalculationText(table.GetKey(), selector, context, text, mMember.GetFileUser().GetLocale()))
        return nullptr;
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    TF_XML_Result* node = XMLCalc(mMember.GetFileUser(), results).GetNode(text, parent, false);
    if (node) {
        const DBTableAlias occurrence(mMember.GetFileUser().GetTableAliasCatalog(), context);
        mResults.SetAttribute(sTableAliasAttr, occurrence.GetName(), node);
    }
    return node;
}

TF_XML_Result* XMLPrivileges::GetRowAccessDisplayCalculationNode(TF_XML_Result* parent, const DBTable& table,
                                                                 const DBAccess&, Selector selector) const {
    HBAbstractKey context = KUnknown;
    Text text;
    if (mMember.GetCalculationText(table.GetKey(), selector, context, text, mMember.GetFileUser().GetLocale()))
        return nullptr;
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    return XMLCalc(mMember.GetFileUser(), results).GetChunkNodes(text, context, parent);
}

TF_XML_Result* XMLPrivileges::GetTableFieldAccessNode(TF_XML_Result* parent, const DBTable& table) const {
    if (!SameFile(table.GetFileUser(), mMember.GetFileUser())) return nullptr;
    const DBAccess access = mMember.GetTableAccess(table.GetKey());
    const bool defaulted = mMember.AllFieldAccessDefaulted(table.GetKey());
    TF_XML_Result* node = mResults.AppendChild(sFieldAccessElem, {}, parent);
    mResults.SetAttribute(sValueAttr, defaulted ? GetFieldAccessLevelVal(access) : unistring(sLimitedVal), node);
    if (defaulted) return node;
    TF_XML_Result* list = mResults.AppendChild(sFieldListElem, {}, node);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    const bool wrote = WriteEach<DBFieldCatalog, DBField>(table.GetFieldCatalog(), [&](const DBField& field) {
        TF_XML_Result* element = XMLField(results, field).GetNode(list, false, false, false, false, 1, true);
        if (element) {
            mResults.SetAttribute(sAccessRestrictionAttr,
                                  GetAccessLevelVal(mMember.GetFieldAccess(table.GetKey(), field.GetKey())), element);
        }
        return element != nullptr;
    });
    if (wrote) {
        TF_XML_Result* entry = mResults.AppendChild(sFieldElem, {}, list);
        mResults.SetAttribute(sNameAttr, Localized(StringId::kNewFieldsEntry), entry);
        mResults.SetAttribute(sAccessRestrictionAttr, GetAccessLevelVal(access.GetFieldAccessLevel()), entry);
    }
    return node;
}

TF_XML_Result* XMLPrivileges::GetDefaultTableAccessNode(TF_XML_Result* parent) const {
    TF_XML_Result* node = mResults.AppendChild(sTableElem, {}, parent);
    mResults.SetAttribute(sNameAttr, Localized(StringId::kNewTablesEntry), node);
    const DBAccess access = mMember.GetDefaultTableAccess();
    for (const Selector selector : DBAccess::kSelectors) GetDefaultRowAccessNode(node, access, selector);
    GetDefaultTableFieldAccessNode(node);
    return node;
}

TF_XML_Result* XMLPrivileges::GetDefaultTableFieldAccessNode(TF_XML_Result* parent) const {
    TF_XML_Result* node = mResults.AppendChild(sFieldAccessElem, {}, parent);
    mResults.SetAttribute(sValueAttr, GetFieldAccessLevelVal(mMember.GetDefaultTableAccess()), node);
    return node;
}

TF_XML_Result* XMLPrivileges::GetDefaultRowAccessNode(TF_XML_Result* parent, const DBAccess& access,
                                                      Selector selector) const {
    TF_XML_Result* node = mResults.AppendChild(GetAccessSelectorTypeElement(selector), {}, parent);
    mResults.SetAttribute(sValueAttr, GetAccessRowLevelVal(access.GetRowAccessLevel(selector)), node);
    return node;
}

TF_XML_Result* XMLPrivileges::GetLayoutsAccessNode(TF_XML_Result* parent, TFLayoutCatalog& layouts) const {
    if (!mExists || !SameFile(layouts.GetFileUser(), mMember.GetFileUser())) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sLayoutsElem, {}, parent);
    mResults.SetAttribute(sAllowCreationAttr, Has(mMember.GetFileOptions(), Privilege::kCreateLayouts), node);
    const bool defaulted = TFLayoutCatalog::AllPrivilegesDefaulted(mMember);
    mResults.SetAttribute(sValueAttr, defaulted ? GetDefaultLayoutAccessLevelVal(mMember) : unistring(sCustomVal),
                          node);
    if (defaulted) return node;
    TF_XML_Result* list = mResults.AppendChild(sLayoutListElem, {}, node);
    const auto levels = [&](TF_XML_Result* entry, DBAccessLevel layout, DBAccessLevel data) {
        mResults.SetAttribute(sValueAttr, GetAccessLevelVal(layout),
                              mResults.AppendChild(sLayoutAccessElem, {}, entry));
        mResults.SetAttribute(sValueAttr, GetAccessLevelVal(data), mResults.AppendChild(sDataAccessElem, {}, entry));
    };
    const bool wrote = WriteEach<TFLayoutCatalog, TFLayout>(layouts, [&](const TFLayout& layout) {
        if (!layout.Exists()) return false;
        TF_XML_Result* entry = mResults.AppendChild(sLayoutElem, {}, list);
        mResults.SetAttribute(sNameAttr, layout.GetName(), entry);
        mResults.SetAttribute(sIdAttr, unistring::NumToString(layout.GetKey().GetSerialKeyValue()), entry);
        DBAccessLevel layoutAccess = DBAccessLevel::kUnknown;
        DBAccessLevel dataAccess = DBAccessLevel::kUnknown;
        TFLayoutCatalog::GetPrivileges(mMember, layout.GetKey(), layoutAccess, dataAccess);
        levels(entry, layoutAccess, dataAccess);
        return true;
    });
    if (wrote) GetDefaultLayoutAccessNode(list);
    return node;
}

TF_XML_Result* XMLPrivileges::GetDefaultLayoutAccessNode(TF_XML_Result* parent) const {
    TF_XML_Result* node = mResults.AppendChild(sLayoutElem, {}, parent);
    mResults.SetAttribute(sNameAttr, Localized(StringId::kNewLayoutsEntry), node);
    DBAccessLevel layoutAccess = DBAccessLevel::kUnknown;
    DBAccessLevel dataAccess = DBAccessLevel::kUnknown;
    TFLayoutCatalog::GetDefaultPrivileges(mMember, layoutAccess, dataAccess);
    mResults.SetAttribute(sValueAttr, GetAccessLevelVal(layoutAccess),
                          mResults.AppendChild(sLayoutAccessElem, {}, node));
    mResults.SetAttribute(sValueAttr, GetAccessLevelVal(dataAccess), mResults.AppendChild(sDataAccessElem, {}, node));
    return node;
}

TF_XML_Result* XMLPrivileges::GetValueListsAccessNode(TF_XML_Result* parent, DBValueListCatalog& lists) const {
    if (!mExists || !SameFile(lists.GetFileUser(), mMember.GetFileUser())) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sValueListsElem, {}, parent);
    mResults.SetAttribute(sAllowCreationAttr, Has(mMember.GetFileOptions(), Privilege::kCreateValueLists), node);
    const bool defaulted = DBValueListCatalog::AllPrivilegesDefaulted(mMember);
    mResults.SetAttribute(sValueAttr, defaulted ? GetDefaultValueListAccessLevelVal(mMember) : unistring(sCustomVal),
                          node);
    if (defaulted) return node;
    TF_XML_Result* list = mResults.AppendChild(sValueListListElem, {}, node);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    const bool wrote = WriteEach<DBValueListCatalog, DBValueList>(lists, [&](const DBValueList& valueList) {
        if (!valueList.Exists()) return false;
        TF_XML_Result* entry = XMLValueList(results, valueList).GetNode(list, true);
        if (!entry) return false;
        mResults.SetAttribute(sValueAttr,
                              GetAccessLevelVal(DBValueListCatalog::GetPrivileges(mMember, valueList.GetKey())),
                              mResults.AppendChild(sAccessElem, {}, entry));
        return true;
    });
    if (wrote) GetDefaultValueListAccessNode(list);
    return node;
}

TF_XML_Result* XMLPrivileges::GetDefaultValueListAccessNode(TF_XML_Result* parent) const {
    TF_XML_Result* node = mResults.AppendChild(sValueListElem, {}, parent);
    mResults.SetAttribute(sNameAttr, Localized(StringId::kNewValueListsEntry), node);
    mResults.SetAttribute(sValueAttr, GetAccessLevelVal(DBValueListCatalog::GetDefaultPrivileges(mMember)),
                          mResults.AppendChild(sAccessElem, {}, node));
    return node;
}

TF_XML_Result* XMLPrivileges::GetScriptListsAccessNode(TF_XML_Result* parent, TFScriptCatalog& scripts) const {
    if (!mExists || !SameFile(scripts.GetFileUser(), mMember.GetFileUser())) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sScriptsElem, {}, parent);
    mResults.SetAttribute(sAllowCreationAttr, Has(mMember.GetFileOptions(), Privilege::kCreateScripts), node);
    const bool defaulted = TFScriptCatalog::AllPrivilegesDefaulted(mMember);
    mResults.SetAttribute(sValueAttr, defaulted ? GetDefaultScriptAccessLevelVal(mMember) : unistring(sCustomVal),
                          node);
    if (defaulted) return node;
    TF_XML_Result* list = mResults.AppendChild(sScriptListElem, {}, node);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    const bool wrote = WriteEach<TFScriptCatalog, TFScript>(scripts, [&](const TFScript& script) {
        if (!script.Exists()) return false;
        TF_XML_Result* entry = XMLScriptUtils::GenerateScript(results, list, script, true, false, false);
        if (!entry) return false;
        // Here level 2 reads "ViewOnly"; only the summary says "ExecutableOnly".
        mResults.SetAttribute(sValueAttr, GetAccessLevelVal(TFScriptCatalog::GetPrivileges(mMember, script.GetKey())),
                              mResults.AppendChild(sAccessElem, {}, entry));
        return true;
    });
    if (wrote) GetDefaultScriptAccessNode(list);
    return node;
}

TF_XML_Result* XMLPrivileges::GetDefaultScriptAccessNode(TF_XML_Result* parent) const {
    TF_XML_Result* node = mResults.AppendChild(sScriptElem, {}, parent);
    mResults.SetAttribute(sNameAttr, Localized(StringId::kNewScriptsEntry), node);
    mResults.SetAttribute(sValueAttr, GetAccessLevelVal(TFScriptCatalog::GetDefaultPrivileges(mMember)),
                          mResults.AppendChild(sAccessElem, {}, node));
    return node;
}

unistring XMLPrivileges::GetAccessLevelVal(const DBAccessLevel& level) { return WordOf(kAccessLevels, level); }

unistring XMLPrivileges::GetScriptAccessLevelVal(const DBAccessLevel& level) {
    return WordOf(kScriptAccessLevels, level);
}

unistring XMLPrivileges::GetAccessSelectorTypeElement(const Selector& selector) { return WordOf(kSelectors, selector); }

unistring XMLPrivileges::GetAccessRowLevelVal(const RowLevel& level) { return WordOf(kRowLevels, level); }

unistring XMLPrivileges::GetFieldAccessLevelVal(const DBAccess& access) {
    switch (access.GetFieldAccessLevel()) {
        case DBAccessLevel::kReadWrite: return unistring(sAllVal);
        case DBAccessLevel::kNone: return unistring(sNoneVal);
        default: return unistring(sLimitedVal);
    }
}

unistring XMLPrivileges::GetMenuCommandVal(const DBPrivileges& privileges) {
    const uint16_t menus = privileges.GetFileOptions() & Privilege::kAllCommands;
    if (menus == Privilege::kAllCommands) return unistring(sAllVal);
    if (menus == Privilege::kEditingCommands) return unistring(sEditOnlyVal);
    return unistring(sMinimalVal);
}

unistring XMLPrivileges::GetDefaultTableAccessLevelVal(const DBPrivileges& privileges) {
    const DBAccess access = privileges.GetDefaultTableAccess();
    const auto allowed = [&](Selector selector) { return access.GetRowAccessLevel(selector) == RowLevel::kAll; };
    const bool create = allowed(Selector::kCreate);
    const bool view = allowed(Selector::kView);
    const bool edit = allowed(Selector::kEdit);
    const bool remove = allowed(Selector::kDelete);
    if (create && view && edit) return unistring(remove ? sCreateEditDeleteVal : sCreateEditVal);
    if (view) return unistring(sViewVal);
    if (create || edit || remove) return {};
    return unistring(sNoneVal);
}

unistring XMLPrivileges::GetDefaultFieldAccessLevelVal(const DBPrivileges& privileges, const HBSerialKey<5>& tableKey) {
    return GetFieldAccessLevelVal(privileges.GetTableAccess(tableKey));
}

unistring XMLPrivileges::GetDefaultLayoutAccessLevelVal(const DBPrivileges& privileges) {
    DBAccessLevel layoutAccess = DBAccessLevel::kUnknown;
    DBAccessLevel dataAccess = DBAccessLevel::kUnknown;
    TFLayoutCatalog::GetDefaultPrivileges(privileges, layoutAccess, dataAccess);
    return GetAccessLevelVal(layoutAccess);
}

unistring XMLPrivileges::GetDefaultValueListAccessLevelVal(const DBPrivileges& privileges) {
    return GetAccessLevelVal(DBValueListCatalog::GetDefaultPrivileges(privileges));
}

unistring XMLPrivileges::GetDefaultScriptAccessLevelVal(const DBPrivileges& privileges) {
    return GetScriptAccessLevelVal(TFScriptCatalog::GetDefaultPrivileges(privileges));
}

unistring XMLPrivileges::GetPrivilegeSetName(const DBPrivileges& privileges) { return privileges.GetName(); }

TF_XML_Result* XMLPrivilegeExtensions::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                      DBPrivilegeExtensionsCatalog& catalog) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sPrivExtCatalogElem, {});
    DBKeyIterator<DBPrivilegeExtensionsCatalog, DBPrivilegeExtensions> extensions(catalog);
    ForEachCatalogElement(element, results, extensions, XMLPrivilegeExtensionsFunctor());
    return element;
}

TF_XML_Result* XMLPrivilegeExtensions::GetCatalogNodeIf(TF_XML_Result* parent,
                                                        RefCountedObjPtr<TF_XML_Results>& results,
                                                        DBPrivilegeExtensionsCatalog& catalog,
                                                        const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sPrivExtCatalogElem, {});
    DBKeyIterator<DBPrivilegeExtensionsCatalog, DBPrivilegeExtensions> extensions(catalog);
    ForEachCatalogElementIf(element, results, extensions, XMLPrivilegeExtensionsFunctor(), condition);
    return element;
}

TF_XML_Result* XMLPrivilegeExtensions::GetNode(TF_XML_Result* parent, bool withId) const {
    TF_XML_Result* node = AppendNamedNode(sEntryElem, parent);
    if (!node) return nullptr;
    mResults.SetAttribute(sDescriptionAttr, mMember.GetDescription(), node);
    if (withId) SetIdAttribute(node);
    return node;
}

TF_XML_Result* XMLPrivilegeExtensions::GetPrivilegeSetListNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    const std::vector<HBAbstractKey> sets = mMember.GetPrivilegeSetList();
    if (sets.empty()) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sPrivilegeSetListElem, {}, parent);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    for (const HBAbstractKey& key : sets) {
        XMLPrivileges(results, DBPrivileges(mMember.GetFileUser().GetPrivilegesCatalog(), key))
            .GetNode(node, true, true, false);
    }
    return node;
}

}  // namespace Zelto
