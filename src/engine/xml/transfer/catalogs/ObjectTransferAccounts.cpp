#include "engine/xml/transfer/catalogs/ObjectTransferAccounts.h"

#include <optional>

#include "basekit/core/ErrorString.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Unicode.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/DBResource.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/classic/XMLUserAccount.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

namespace OTU = ObjectTransferUtility;
using UserType = DBUserAccount::UserType;

constexpr std::u16string_view kTeamIDTag = u"TeamID";
constexpr std::u16string_view kTeamNameTag = u"TeamName";
constexpr std::u16string_view kEntityIDTag = u"EntityID";
constexpr std::u16string_view kEntityNameTag = u"EntityName";
/// The name of a pasted account whose document gives none.
constexpr std::u16string_view kNamelessAccountName = u"!!! ERROR ACCOUNT !!!!";

DBUserAccountCatalog* AsAccountCatalog(DBCatalog* catalog) { return dynamic_cast<DBUserAccountCatalog*>(catalog); }

bool HasIdentityName(UserType type) { return type == UserType::kTFID || type == UserType::kTFIDGroup; }

/// Whether the text, past leading blanks, is a decimal number and nothing else.
bool IsNumberText(const unistring& text) {
    std::u16string_view digits(text);
    while (!digits.empty() && digits.front() == u' ') digits.remove_prefix(1);
    if (digits.empty()) return false;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

/// The kind's name. Documents before the grammar's second version carry the number under "type" and the name under
/// "kind"; later ones the other way round.
unistring AccountTypeName(const TF_XML_Results& xml, const TF_XML_Result* element) {
    const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, element);
    // The other one holds the same kind as a number.
    const unistring kind = xml.GetAttribute(kXMLEngine_kind_Attribute, element);
    return IsNumberText(type) ? kind : type;
}

}  // namespace

ObjectTransferAccounts::ObjectTransferAccounts()
    : ObjectTransferMemberBase(kObjectTransferType_Accounts, TransferClashKind::kAccounts) {}

ObjectTransferAccounts::~ObjectTransferAccounts() = default;

bool ObjectTransferAccounts::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    DBUserAccountCatalog* catalog = AsAccountCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element, true)) return false;
    const DBFileUser& file = catalog->GetFileUser();
    TF_XML_Result* node = xml.AddChild(kXMLEngine_Account_Tag, {}, element);
    if (!node) return false;
    DBUserAccount account(*catalog, KUnknown);
    account.SetKey(GetCatalogMemberKey());
    const UserType type = account.GetUserType();

    // An account changed outside the engine is written disabled, as recovery keeps it: a document must not seal it.
    xml.SetAttribute(kXMLEngine_enable_Attribute, BoolText(account.IsEnabled() && account.IsIntact()), node);
    const unistring typeNumber = unistring::NumToString(static_cast<unsigned>(type));
    const unistring typeName = XMLUserAccount::GetAccountManagerVal(account);
    if (GetXMLVersion() < kVelmarXMLVersion) {
        xml.SetAttribute(kXMLEngine_kind_Attribute, typeName, node);
        xml.SetAttribute(kXMLEngine_type_Attribute, typeNumber, node);
    } else {
        xml.SetAttribute(kXMLEngine_type_Attribute, typeName, node);
        xml.SetAttribute(kXMLEngine_kind_Attribute, typeNumber, node);
    }
    unistring id;
    DBKeyToUnistring(account.GetKey(), id);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, node);

    OTU::EmbedPrivilegeSetReference(this, xml, node, account.GetPrivilegesKey(), file);

    TF_XML_Result* authentication = xml.AddChild(kXMLEngine_Authentication_Tag, {}, node);
    // A password that the writer may not read is unset; it travels as such, so that it never turns into the empty one.
    const DBPassword password = account.GetDBPassword();
    if (!password.Verify(unistring())) OTU::EmbedAccountPassword(this, xml, authentication, password);
    if (account.IsForceExpire()) xml.AddChild(kXMLEngine_ChangePassword_Tag, kXMLEngine_True_Value, authentication);
    if (HasIdentityName(type)) {
        xml.AddChild(kEntityNameTag, account.GetTFIDEntityName(), authentication);
        xml.AddChild(kEntityIDTag, account.GetTFIDEntityID(), authentication);
        xml.AddChild(kTeamNameTag, account.GetTFIDTeamName(), authentication);
        xml.AddChild(kTeamIDTag, account.GetTFIDTeamID(), authentication);
    } else {
        const unistring name =
            account.IsGuest() ? unistring(DBUserAccount::sGuestAccountName) : account.GetUserAccountName();
        OTU::EmbedAccountName(this, xml, authentication, name);
    }

    xml.AddChild(kXMLEngine_Description_Tag, MapName(kDotStringsAccount, account.GetDescription()), node);
    EmbedMemberIdentity(xml, node, account, false);
    return true;
}

bool ObjectTransferAccounts::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    BeginMemberRead();
    DBUserAccountCatalog* catalog = AsAccountCatalog(GetCatalog());
    if (!catalog || !IsNamed(element, kXMLEngine_Account_Tag)) return false;
    return ReadAccount(xml, element, *catalog);
}

bool ObjectTransferAccounts::ReadAccount(TF_XML_Results& xml, TF_XML_Result* element, DBUserAccountCatalog& catalog) {
    const DBFileUser& file = catalog.GetFileUser();
    const HBAbstractKey documentKey = GetDocumentSerialKey(xml, element);
    // The guest exists in every file: its element rewrites it, in every mode. An account that gives the guest's id
    // under a sign-in name of its own is an account of its own, under an id of its own: it never rewrites the guest.
    const bool guestId =
        !xml.GetAttribute(kXMLEngine_id_Attribute, element).empty() && documentKey == DBUserAccount::kGuestKey;
    const bool guestElement = guestId && !NamesOtherThanGuest(xml, element);
    DBUserAccount account(catalog, KUnknown);
    if (guestElement) {
        account.SetKey(DBUserAccount::kGuestKey);
        if (account.Open(false)) return false;
    } else if (guestId && !IsReplacing() ? CreateMember(xml, element, account, documentKey, true)
                                         : ObtainMember(xml, element, account, documentKey)) {
        return false;
    }

    account.SetEnabled(IsTrue(xml, element, kXMLEngine_enable_Attribute));
    // The guest's kind is its own, whatever the document says.
    const unistring typeName = AccountTypeName(xml, element);
    if (!guestElement) {
        account.SetUserType(static_cast<UserType>(XMLUserAccount::ConvertToUserType(typeName)));
    }

    TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_PrivilegeSetReference_Tag, element);
    HBAbstractKey privilegeSet = OTU::ExtractPrivilegeSetReference(this, xml, element, file, reference);
    std::optional<PendingSet> pending;
    if (privilegeSet == KUnknown && OTU::NamesMissingPrivilegeSet(xml, reference)) {
        pending = PendingSet{KUnknown,
                             {},
                             xml.GetAttribute(kXMLEngine_name_Attribute, reference),
                             xml.GetAttribute(kXMLEngine_id_Attribute, reference)};
        OTU::ExtractAccountName(this, xml, xml.GetNextChildByName(kXMLEngine_Authentication_Tag, element),
                                pending->accountName);
        // A document of another language names a built-in set in its own words, by the set's id, where it brings
        // no set of its own under that id or name.
        unistring builtInName;
        const int64_t id = pending->setID.StringToNum();
        const HBAbstractKey builtIn = OTU::BuiltInPrivilegeSetOfId(id, &builtInName);
        if (builtIn != KNull && !OTU::DocumentHasPrivilegeSet(xml, reference, id, pending->setName)) {
            privilegeSet = builtIn;
            xml.NoteTakenAs(reference,
                            FormatLocalized(StringId::kTransferAccountBuiltInSetById,
                                            {pending->accountName, pending->setName, pending->setID, builtInName}));
            pending.reset();
        }
        // Else the set may come later in the document, or under the name that a later replace gives it: the
        // account comes in without one until then.
    }
    if (IsReplacing() && account.GetPrivilegesKey() == DBPrivileges::kFullAccess &&
        privilegeSet != DBPrivileges::kFullAccess && catalog.ValidateExclude(account.GetKey())) {
        AbandonMember(account, Error::kFullAccessAccountProtected);
        return false;
    }
    account.SetPrivilegesKey(privilegeSet);

    if (const TF_XML_Result* description = xml.GetNextChildByName(kXMLEngine_Description_Tag, element)) {
        account.SetDescription(GetValueFromMap(description->value));
    }

    const bool guest =
        guestElement || account.GetUserAccountName().CaseInsensitiveEqual(DBUserAccount::sGuestAccountName);
    if (!guest) {
        TF_XML_Result* authentication = xml.GetNextChildByName(kXMLEngine_Authentication_Tag, element);
        if (!ReadSignInName(xml, authentication, account)) {
            // A name that another account has is refused with its own reason.
            if (!GetAbandonError()) AbandonMember(account);
            return false;
        }
        // A replaced account that a server or an identity provider vouches for keeps its password state.
        if (!IsReplacing() || account.GetUserType() == UserType::kLocal) {
            DBPassword password;
            if (authentication) OTU::ExtractAccountPassword(this, xml, authentication, password);
            account.SetDBPassword(password);
        }
        const TF_XML_Result* expire = xml.GetNextChildByName(kXMLEngine_ChangePassword_Tag, authentication);
        if (expire && !expire->value.empty()) account.SetForceExpire(true);
    } else {
        // The guest's name is the same in every file, and it signs in without a password.
        xml.MarkReadWhole(xml.GetNextChildByName(kXMLEngine_Authentication_Tag, element));
    }

    DoPreCommitProcessing(&xml, element, account);
    account.UpdateCRC();
    const unistring accountName = account.GetUserAccountName();
    if (const Error committed = account.Commit(false, nullptr)) {
        // An account that the rights of whoever applies the document do not let it make is named, and fails the
        // document, never dropped unnamed.
        if (committed == Error::kNoPrivilege) {
            RefuseMissingReference(account, StringId::kTransferAccountRefused, Error::kNoPrivilege, {accountName});
            return false;
        }
        // Disabling the last account with full access is refused for that reason.
        AbandonMember(account,
                      committed == Error::kFullAccessAccountProtected ? committed : Error(Error::kXMLInsufficient));
        return true;
    }
    ListMemberKey(account.GetKey());
    if (pending) {
        pending->account = account.GetKey();
        if (mPendingSets) {
            mPendingSets->push_back(std::move(*pending));
        } else {
            ResolvePendingSets(catalog, {*pending}, GetProcessingInfo(), GetXMLDeserializeLogger());
        }
    }
    return true;
}

void ObjectTransferAccounts::ResolvePendingSets(DBUserAccountCatalog& catalog, const std::vector<PendingSet>& pending,
                                                DynTempXML_ProcessingInfo* info,
                                                const std::shared_ptr<DBLogger>& logger) {
    const DBFileUser& file = catalog.GetFileUser();
    for (const PendingSet& each : pending) {
        const HBAbstractKey set = OTU::FindPrivilegeSet(file, each.setID.StringToNum(), each.setName);
        if (set != KUnknown && set != KNull) {
            DBUserAccount account(catalog, each.account);
            if (account.Open()) continue;
            account.SetPrivilegesKey(set);
            account.UpdateCRC();
            (void)account.Commit(false, nullptr);
            continue;
        }
        const std::vector<unistring> parameters = {each.accountName, each.setName, each.setID};
        if (info) info->leftOut.push_back(FormatLocalized(StringId::kTransferAccountSetMissing, parameters));
        if (logger) {
            logger->LogMessageEntry(StringId::kTransferAccountSetMissing, Error(Error::kTakenInPart).GetNumber(),
                                    parameters);
            logger->GetOStream().flush();
        }
    }
}

bool ObjectTransferAccounts::NamesOtherThanGuest(TF_XML_Results& xml, TF_XML_Result* element) {
    unistring name;
    OTU::ExtractAccountName(this, xml, xml.GetNextChildByName(kXMLEngine_Authentication_Tag, element), name);
    return !name.empty() && !name.CaseInsensitiveEqual(DBUserAccount::sGuestAccountName);
}

bool ObjectTransferAccounts::ReadSignInName(TF_XML_Results& xml, TF_XML_Result* authentication,
                                            DBUserAccount& account) {
    if (HasIdentityName(account.GetUserType()) && authentication) {
        const TF_XML_Result* teamID = xml.GetNextChildByName(kTeamIDTag, authentication);
        const TF_XML_Result* teamName = xml.GetNextChildByName(kTeamNameTag, authentication);
        const TF_XML_Result* entityID = xml.GetNextChildByName(kEntityIDTag, authentication);
        const TF_XML_Result* entityName = xml.GetNextChildByName(kEntityNameTag, authentication);
        if (!teamID || !teamName || !entityID || !entityName) return true;
        return !account.SetTFIDName(teamID->value, teamName->value, entityID->value, entityName->value);
    }
    unistring name;
    OTU::ExtractAccountName(this, xml, authentication, name);
    if (name.empty()) {
        (void)account.SetName(unistring(kNamelessAccountName));
        return true;
    }
    if (name.CaseInsensitiveEqual(DBUserAccount::sGuestAccountName)) name = unistring(DBUserAccount::sGuestAccountName);
    const Error error = account.SetName(name);
    if (error == Error::kNameExists) AbandonNamedMember(account, name, error);
    return !error;
}

Error ObjectTransferAccounts::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return Replace_Account(xml, element);
}

Error ObjectTransferAccounts::Replace_Account(TF_XML_Results& xml, TF_XML_Result* element) {
    return ReplaceOnKeyB<DBUserAccount>(xml, element, AsAccountCatalog(GetCatalog()));
}

bool ObjectTransferAccounts::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) {
    DBUserAccountCatalog* catalog = AsAccountCatalog(GetCatalog());
    if (!catalog || !GetKeys() || !element) return false;
    TF_XML_Result* node = AddCountedCatalogElement(xml, element, *catalog);
    DBUserAccount account(*catalog, KUnknown);
    EmbedMemberList(xml, node, *catalog, account);
    xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(catalog->GetLoginOptions()), node);
    EmbedCatalogUUIDs(xml, node, *catalog);
    return true;
}

bool ObjectTransferAccounts::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) {
    DBUserAccountCatalog* catalog = AsAccountCatalog(GetCatalog());
    if (!catalog || !catalog->IsOpen() || !element) return false;
    if (const TF_XML_Result* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, element)) {
        catalog->SetLoginOptions(static_cast<uint32_t>(Unicode::StringToNumber(options->value)));
    }
    if (mDeleteExisting) {
        for (const HBAbstractKey& key : catalog->GetMemberKeys()) {
            if (key != DBUserAccount::kGuestKey) (void)DBUserAccount(*catalog, key).Delete(nullptr);
        }
    }
    ReadMemberList(xml, element, *catalog);
    return true;
}

}  // namespace Zelto
