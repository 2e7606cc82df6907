#pragma once

#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class CatalogMemberXMLConditionFunctor;
class DBAuthFile;
class DBAuthFileCatalog;
class DBUserAccount;
class DBUserAccountCatalog;

/// An account in the classic XML grammar: its name, status, kind, password state, privilege set and description.
/// Neither its password nor any form of it is written. There is no reader.
class XMLUserAccount : public TF_XML_CatalogMember<DBUserAccount> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// "AccountCatalog" with every account, in the catalog's own order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBUserAccountCatalog& catalog);
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBUserAccountCatalog& catalog,
                                           const CatalogMemberXMLConditionFunctor& condition);

    /// "Account". Null for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withId) const;
    /// "Description", for an existing account.
    TF_XML_Result* GetDescriptionNode(TF_XML_Result* parent) const;

    /// Who vouches for the account, as both grammars name it; empty for an unknown kind.
    static unistring GetAccountManagerVal(const DBUserAccount& account);
    /// The kind of such a name, whatever its case; 0 (the file's own) for a name of no kind.
    static uint8_t ConvertToUserType(const unistring& name);
};

/// An authorisation of another file to open this one, or of this file to open another. Its token is not written.
class XMLAuthFile : public TF_XML_CatalogMember<DBAuthFile> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// "AuthFileCatalog" with whether the file requires authorisation.
    static TF_XML_Result* GenerateCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                              DBAuthFileCatalog& catalog);
    /// The same with an "Inbound" and an "Outbound" list, each only when it has members.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBAuthFileCatalog& catalog);
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBAuthFileCatalog& catalog,
                                           const CatalogMemberXMLConditionFunctor& condition);

    /// "InboundAuthorization" or "OutboundAuthorization". Null for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withId) const;
};

}  // namespace Zelto
