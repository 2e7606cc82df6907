#pragma once

#include "datacore/security/DBAccess.h"
#include "datacore/store/HBAbstractKey.h"
#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class CatalogMemberXMLConditionFunctor;
class DBPrivileges;
class DBPrivilegesCatalog;
class DBPrivilegeExtensions;
class DBPrivilegeExtensionsCatalog;
class DBTable;
class DBValueListCatalog;
class TFLayoutCatalog;
class TFScriptCatalog;

/// A privilege set in the classic XML grammar: its file-wide options and what it allows in records, layouts, value
/// lists and scripts. There is no reader. Nothing is written for a set that does not exist.
class XMLPrivileges : public TF_XML_CatalogMember<DBPrivileges> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// "PrivilegesCatalog" with every set in full, in the catalog's own order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBPrivilegesCatalog& catalog, TFLayoutCatalog& layouts);
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBPrivilegesCatalog& catalog, TFLayoutCatalog& layouts,
                                           const CatalogMemberXMLConditionFunctor& condition);

    /// "PrivilegeSet": the full form is (false, true, true), the form that names a set (true, true, false). Null for
    /// the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool nameAndIdOnly, bool withId, bool withComment) const;

    TF_XML_Result* GetRecordsAccessNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetLayoutsAccessNode(TF_XML_Result* parent, TFLayoutCatalog& layouts) const;
    TF_XML_Result* GetValueListsAccessNode(TF_XML_Result* parent, DBValueListCatalog& lists) const;
    TF_XML_Result* GetScriptListsAccessNode(TF_XML_Result* parent, TFScriptCatalog& scripts) const;

    TF_XML_Result* GetTableAccessNode(TF_XML_Result* parent, const DBTable& table) const;
    TF_XML_Result* GetTableFieldAccessNode(TF_XML_Result* parent, const DBTable& table) const;
    /// The selector's element with its row level and, for a limited level, the limiting calculation.
    TF_XML_Result* GetRowAccessNode(TF_XML_Result* parent, const DBTable& table, const DBAccess& access,
                                    DBAccess::Selector selector) const;
    TF_XML_Result* GetRowAccessCalculationNode(TF_XML_Result* parent, const DBTable& table, const DBAccess& access,
                                               DBAccess::Selector selector) const;
    TF_XML_Result* GetRowAccessDisplayCalculationNode(TF_XML_Result* parent, const DBTable& table,
                                                      const DBAccess& access, DBAccess::Selector selector) const;

    // The entries for members made later.
    TF_XML_Result* GetDefaultTableAccessNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetDefaultTableFieldAccessNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetDefaultRowAccessNode(TF_XML_Result* parent, const DBAccess& access,
                                           DBAccess::Selector selector) const;
    TF_XML_Result* GetDefaultLayoutAccessNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetDefaultValueListAccessNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetDefaultScriptAccessNode(TF_XML_Result* parent) const;

    // The value words; empty for a value that has none.
    static unistring GetAccessLevelVal(const DBAccessLevel& level);
    /// Level 2 is "ExecutableOnly".
    static unistring GetScriptAccessLevelVal(const DBAccessLevel& level);
    static unistring GetAccessSelectorTypeElement(const DBAccess::Selector& selector);
    static unistring GetAccessRowLevelVal(const DBAccess::RowLevel& level);
    static unistring GetFieldAccessLevelVal(const DBAccess& access);
    static unistring GetMenuCommandVal(const DBPrivileges& privileges);
    static unistring GetDefaultTableAccessLevelVal(const DBPrivileges& privileges);
    static unistring GetDefaultFieldAccessLevelVal(const DBPrivileges& privileges, const HBSerialKey<5>& tableKey);
    static unistring GetDefaultLayoutAccessLevelVal(const DBPrivileges& privileges);
    static unistring GetDefaultValueListAccessLevelVal(const DBPrivileges& privileges);
    static unistring GetDefaultScriptAccessLevelVal(const DBPrivileges& privileges);
    static unistring GetPrivilegeSetName(const DBPrivileges& privileges);
};

/// An extended privilege with the sets that hold it.
class XMLPrivilegeExtensions : public TF_XML_CatalogMember<DBPrivilegeExtensions> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// "ExtendedPrivilegeCatalog" with every extended privilege in key order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBPrivilegeExtensionsCatalog& catalog);
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBPrivilegeExtensionsCatalog& catalog,
                                           const CatalogMemberXMLConditionFunctor& condition);

    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withId) const;
    /// "PrivilegeSetList", only when a set holds it.
    TF_XML_Result* GetPrivilegeSetListNode(TF_XML_Result* parent) const;
};

}  // namespace Zelto
