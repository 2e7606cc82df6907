#include "host/commands/RightsNotices.h"

#include "basekit/crypto/HashDigest.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/schema/MemberData.h"
#include "datacore/security/DBAuthFile.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "host/HostSession.h"
#include "strings/host.h"

namespace Zelto {

using namespace StringId;

namespace {

/// Appends all that lies below the node, keys and values, in an unambiguous form.
void AppendTree(HBPosition node, SwapOStream& out, bool member) {
    node.GetBegin();
    for (HBAbstractKey key; node.GetNext(key);) {
        // Who changed a member last, and how often, is not what it grants.
        if (member && (key == KModCount || key == KModInfo)) continue;
        out.WriteBlock(key.GetBytes());
        std::string value;
        const bool hasValue = node.Get(key, value);
        out << hasValue;
        if (hasValue) out.WriteBlock(value);
        const bool hasChildren = node.HasChildren(key);
        out << hasChildren;
        if (hasChildren) AppendTree(node.At(key), out, false);
    }
}

std::string Digest(const SwapOStream& out) {
    return HashDigest::Compute(HashDigest::Algorithm::kSHA256, BlobProxy(out.GetBytes()).AsStringView());
}

std::string DigestOf(const DBCatalog& catalog, const HBAbstractKey& key) {
    SwapOStream out;
    AppendTree(catalog.GetMemberPos(key), out, true);
    return Digest(out);
}

template <class Members>
void TakeMembers(const DBCatalog& catalog, Members& members) {
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        members[key] = {catalog.GetMemberName(key), DigestOf(catalog, key)};
    }
}

/// A file access entry has no name of its own: it is known by the names of the file that it lets in.
template <class Members>
void TakeFileAccess(DBAuthFileCatalog& catalog, Members& members) {
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        unistring names = DBAuthFile(catalog, key).GetFilenames();
        names.ReplaceAllNewLines(u", ");
        members[key] = {names, DigestOf(catalog, key)};
    }
}

/// The texts that tell of one catalog's members: added, changed and gone.
struct ChangeTexts {
    ResourceId added;
    ResourceId changed;
    ResourceId deleted;
};

template <class Members>
void DescribeMembers(const Members& before, const Members& after, const ChangeTexts& texts,
                     std::vector<unistring>& lines) {
    for (const auto& [key, member] : after) {
        const auto earlier = before.find(key);
        if (earlier == before.end()) {
            lines.push_back(FormatLocalized(texts.added, {member.name}));
        } else if (earlier->second.digest != member.digest) {
            lines.push_back(FormatLocalized(texts.changed, {member.name}));
        }
    }
    for (const auto& [key, member] : before) {
        if (!after.contains(key)) lines.push_back(FormatLocalized(texts.deleted, {member.name}));
    }
}

}  // namespace

RightsSnapshot::RightsSnapshot(TFFileUser& file) {
    TakeMembers(file.GetUserAccountCatalog(), mAccounts);
    TakeMembers(file.GetPrivilegesCatalog(), mPrivilegeSets);
    TakeMembers(file.GetPrivilegeExtensionsCatalog(), mExtendedPrivileges);
    TakeFileAccess(file.GetAuthFileCatalog(), mFileAccess);
    // Read as stored, password and all, whoever is signed in.
    const DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
    SwapOStream login;
    login << MemberData::ReadMasked(accounts, KRequests);
    mDefaultLogin = {accounts.GetMemberText(KName), Digest(login)};
    TFScriptCatalog& scripts = file.GetScriptCatalog();
    for (const HBAbstractKey& key : scripts.GetMemberKeys()) {
        if (scripts.GetPrivateMemberFlags(key) & TFScript::kRunWithFullAccess) {
            mScriptsWithFullAccess[key] = scripts.GetMemberName(key);
        }
    }
}

std::vector<unistring> RightsSnapshot::DescribeChanges(const RightsSnapshot& later) const {
    std::vector<unistring> lines;
    DescribeMembers(mAccounts, later.mAccounts, {kHostAccountAdded, kHostAccountChanged, kHostAccountDeleted}, lines);
    DescribeMembers(mPrivilegeSets, later.mPrivilegeSets,
                    {kHostPrivilegeSetAdded, kHostPrivilegeSetChanged, kHostPrivilegeSetDeleted}, lines);
    DescribeMembers(mExtendedPrivileges, later.mExtendedPrivileges,
                    {kHostExtendedPrivilegeAdded, kHostExtendedPrivilegeChanged, kHostExtendedPrivilegeDeleted}, lines);
    DescribeMembers(mFileAccess, later.mFileAccess,
                    {kHostFileAccessAdded, kHostFileAccessChanged, kHostFileAccessDeleted}, lines);
    const Member& login = later.mDefaultLogin;
    if (login.name != mDefaultLogin.name || login.digest != mDefaultLogin.digest) {
        lines.push_back(login.name.empty() ? Localized(kHostDefaultLoginCleared)
                                           : FormatLocalized(kHostDefaultLoginChanged, {login.name}));
    }
    for (const auto& [key, name] : later.mScriptsWithFullAccess) {
        if (!mScriptsWithFullAccess.contains(key))
            lines.push_back(FormatLocalized(kHostScriptRunsWithFullAccess, {name}));
    }
    return lines;
}

Error ChangeTellingRights(TFFileUser& file, const std::function<Error(TFFileUser&)>& change,
                          std::vector<unistring>& lines) {
    const RightsSnapshot before(file);
    if (Error error = change(file)) return error;
    lines = before.DescribeChanges(RightsSnapshot(file));
    return {};
}

void TellAccountsWrittenDisabled(const HostSession& session, TFFileUser& file, const std::vector<unistring>& names) {
    DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
    for (const HBAbstractKey& key : accounts.GetMemberKeys()) {
        const DBUserAccount account(accounts, key);
        const unistring name = account.GetUserAccountName();
        const bool named = names.empty() || std::ranges::any_of(names, [&](const unistring& each) {
                               return each.CaseInsensitiveEqual(name);
                           });
        if (!named || account.IsIntact() || !account.IsEnabled()) continue;
        const unistring code = unistring::NumToString(static_cast<int>(Error::kPrivilegesDamaged));
        session.Notify(FormatLocalized(kHostErrorLine, {FormatLocalized(kHostAccountWrittenDisabled, {name}), code}));
    }
}

}  // namespace Zelto
