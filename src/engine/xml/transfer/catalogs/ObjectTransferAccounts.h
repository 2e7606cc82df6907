#pragma once

#include <memory>
#include <vector>

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBLogger;
class DBUserAccount;
class DBUserAccountCatalog;
struct DynTempXML_ProcessingInfo;

/// The transfer of accounts: one "Account" element per account, with its kind, state, privilege set, sign-in name and
/// the salt and hash of its password, never the password itself. An element with id 1 lands on the guest, unless it
/// names another account.
class ObjectTransferAccounts : public ObjectTransferMemberBase {
public:
    /// An account that came in naming a privilege set that neither the file nor what was read of the document has.
    struct PendingSet {
        HBAbstractKey account;
        unistring accountName;
        /// As the reference gives them.
        unistring setName;
        unistring setID;
    };

    ObjectTransferAccounts();
    ~ObjectTransferAccounts() override;

    /// Where the accounts whose set is missing wait for the rest of the document, which may bring or rename it, so that
    /// ResolvePendingSets gives them their sets. Without it, each is resolved as it is read.
    void SetPendingSets(std::vector<PendingSet>* pending) { mPendingSets = pending; }
    /// Gives each account the set that its reference names; an account whose set is still nowhere keeps none, signs
    /// in to nothing, and is named as taken in part, in `info` and the log.
    static void ResolvePendingSets(DBUserAccountCatalog& catalog, const std::vector<PendingSet>& pending,
                                   DynTempXML_ProcessingInfo* info, const std::shared_ptr<DBLogger>& logger);

    /// Whether the catalog-wide reader first deletes every account but the guest. Off until set.
    bool GetDeleteExisting() const { return mDeleteExisting; }
    void SetDeleteExisting(bool deleteExisting) { mDeleteExisting = deleteExisting; }

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_AccountsCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;

private:
    Error Replace_Account(TF_XML_Results& xml, TF_XML_Result* element);
    bool ReadAccount(TF_XML_Results& xml, TF_XML_Result* element, DBUserAccountCatalog& catalog);
    /// Whether the element's sign-in name is given and is not the guest's.
    bool NamesOtherThanGuest(TF_XML_Results& xml, TF_XML_Result* element);
    /// The sign-in name, or the identity of an account of the identity service; false when the account refuses it.
    bool ReadSignInName(TF_XML_Results& xml, TF_XML_Result* authentication, DBUserAccount& account);

    bool mDeleteExisting = false;
    std::vector<PendingSet>* mPendingSets = nullptr;
};

}  // namespace Zelto
