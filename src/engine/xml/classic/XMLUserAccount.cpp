#include "engine/xml/classic/XMLUserAccount.h"

#include "basekit/locale/Locale.h"
#include "basekit/time/DateTime.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/security/DBAuthFile.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/foundation/xml/FixedDocumentLocale.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLPrivileges.h"

namespace Zelto {
namespace {

using UserType = DBUserAccount::UserType;

struct AccountKind {
    UserType type;
    XMLWord name;
};
constexpr AccountKind kAccountKinds[] = {
    {UserType::kLocal, sTessaformVal},
    {UserType::kExternalServer, sExternalServerVal},
    {UserType::kAmazon, sAmazonVal},
    {UserType::kGoogle, sGoogleVal},
    {UserType::kAzure, sAzureUserVal},
    {UserType::kAzureGroup, sAzureGroupVal},
    {UserType::kTFID, sTFIDUserVal},
    {UserType::kTFIDGroup, sTFIDGroupVal},
    {UserType::kAppleConnect, sAppleConnectUserVal},
    {UserType::kAppleConnectGroup, sAppleConnectGroupVal},
    {UserType::kCustomOauth, sCustomAuthVal},
    {UserType::kCustomOauthGroup, sCustomAuthGroupVal},
    {UserType::kAppleID, sAppleIDVal},
};

class XMLUserAccountFunctor : public CatalogMemberXMLFunctor<DBUserAccount> {
public:
    bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                    const DBUserAccount& account) const override {
        const XMLUserAccount writer(results, account);
        mLastNode = writer.GetNode(parent, true);
        if (!mLastNode) return false;
        writer.GetDescriptionNode(mLastNode);
        return true;
    }
};

class XMLAuthFileFunctor : public CatalogMemberXMLFunctor<DBAuthFile> {
public:
    bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                    const DBAuthFile& entry) const override {
        mLastNode = XMLAuthFile(results, entry).GetNode(parent, true);
        return mLastNode != nullptr;
    }
};

using AuthFiles = DBKeyIterator<DBAuthFileCatalog, DBAuthFile>;

/// The list of one direction, when the direction has members. `write` walks the filtered members.
template <class Write>
void WriteDirection(TF_XML_Result* catalog, RefCountedObjPtr<TF_XML_Results>& results, DBAuthFileCatalog& files,
                    DBAuthFile::AuthType type, XMLWord name, const Write& write) {
    AuthFiles members(files);
    members.AddFilter(std::make_shared<DBAuthFileTypeFilter>(files, type));
    if (members.GetNumberAccessible() == 0) return;
    write(TF_XML_Translation::AppendChild(results, catalog, name, {}), members);
}

}  // namespace

TF_XML_Result* XMLUserAccount::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                              DBUserAccountCatalog& catalog) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sAccountCatalogElem, {});
    DBCustomOrderIterator<DBUserAccountCatalog, DBUserAccount> accounts(catalog);
    ForEachCatalogElement(element, results, accounts, XMLUserAccountFunctor());
    return element;
}

TF_XML_Result* XMLUserAccount::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                DBUserAccountCatalog& catalog,
                                                const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sAccountCatalogElem, {});
    DBCustomOrderIterator<DBUserAccountCatalog, DBUserAccount> accounts(catalog);
    ForEachCatalogElementIf(element, results, accounts, XMLUserAccountFunctor(), condition);
    return element;
}

TF_XML_Result* XMLUserAccount::GetNode(TF_XML_Result* parent, bool withId) const {
    if (mMember.GetKey().empty()) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sAccountElem, {}, parent, nullptr, true);
    mResults.SetAttribute(sNameAttr, mMember.GetUserAccountName(), node);
    mResults.SetAttribute(sStatusAttr, GetStatusValue(mMember.IsEnabled() && mMember.IsIntact()), node);
    mResults.SetAttribute(sManagedByAttr, GetAccountManagerVal(mMember), node);
    if (mMember.GetUserType() == UserType::kLocal) {
        mResults.SetAttribute(sChangeOnNextLoginAttr, GetStateValue(mMember.IsForceExpire()), node);
        bool empty = !mMember.TestTFPassword({});
        if (!empty && mMember.IsGuest()) empty = !mMember.TestTFPassword(unistring(DBUserAccount::sGuestAccountName));
        mResults.SetAttribute(sEmptyPasswordAttr, GetStateValue(empty), node);
    }
    const DBPrivileges set(mMember.GetFileUser().GetPrivilegesCatalog(), mMember.GetPrivilegesKey());
    mResults.SetAttribute(sPrivilegeSetAttr, XMLPrivileges::GetPrivilegeSetName(set), node);
    if (withId) SetIdAttribute(node);
    return node;
}

TF_XML_Result* XMLUserAccount::GetDescriptionNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    return mResults.AppendChild(sDescriptionElem, mMember.GetDescription(), parent);
}

unistring XMLUserAccount::GetAccountManagerVal(const DBUserAccount& account) {
    for (const AccountKind& kind : kAccountKinds) {
        if (kind.type == account.GetUserType()) return unistring(kind.name);
    }
    return {};
}

uint8_t XMLUserAccount::ConvertToUserType(const unistring& name) {
    for (const AccountKind& kind : kAccountKinds) {
        if (name.CaseInsensitiveEqual(kind.name)) return static_cast<uint8_t>(kind.type);
    }
    return 0;
}

TF_XML_Result* XMLAuthFile::GenerateCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                DBAuthFileCatalog& catalog) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sAuthFileCatalogElem, {});
    const bool required = catalog.GetRequiresAuthorization() != DBAuthFileCatalog::AuthLevel::kNotRequired;
    TF_XML_Translation::SetAttribute(results, element, sAuthFileProtectionAttr, GetStateValue(required));
    return element;
}

TF_XML_Result* XMLAuthFile::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBAuthFileCatalog& catalog) {
    TF_XML_Result* element = GenerateCatalogNode(parent, results, catalog);
    const auto write = [&](TF_XML_Result* list, AuthFiles& members) {
        ForEachCatalogElement(list, results, members, XMLAuthFileFunctor());
    };
    WriteDirection(element, results, catalog, DBAuthFile::AuthType::kExternal, sAuthFileInboundRootElem, write);
    WriteDirection(element, results, catalog, DBAuthFile::AuthType::kLocal, sAuthFileOutboundRootElem, write);
    return element;
}

TF_XML_Result* XMLAuthFile::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                             DBAuthFileCatalog& catalog,
                                             const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = GenerateCatalogNode(parent, results, catalog);
    const auto write = [&](TF_XML_Result* list, AuthFiles& members) {
        ForEachCatalogElementIf(list, results, members, XMLAuthFileFunctor(), condition);
    };
    WriteDirection(element, results, catalog, DBAuthFile::AuthType::kExternal, sAuthFileInboundRootElem, write);
    WriteDirection(element, results, catalog, DBAuthFile::AuthType::kLocal, sAuthFileOutboundRootElem, write);
    return element;
}

TF_XML_Result* XMLAuthFile::GetNode(TF_XML_Result* parent, bool withId) const {
    if (mMember.GetKey().empty()) return nullptr;
    const bool inbound = mMember.GetType() == DBAuthFile::AuthType::kExternal;
    TF_XML_Result* node =
        mResults.AppendChild(inbound ? sAuthFileInboundElem : sAuthFileOutboundElem, {}, parent, nullptr, true);
    mResults.SetAttribute(sAuthFileFilenamesAttr, mMember.GetFilenames(), node);
    mResults.SetAttribute(sAuthFileUsernameAttr, mMember.GetAuthUser(), node);
    mResults.SetAttribute(sAuthFileDateAttr, mMember.GetAuthDate().GetText(FixedDocumentLocale()), node);
    if (withId) SetIdAttribute(node);
    return node;
}

}  // namespace Zelto
