#include "datacore/security/DBAuthFileCatalog.h"

#include <algorithm>

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"
#include "datacore/security/DBAuthFile.h"

namespace Zelto {
namespace {

using AuthType = DBAuthFile::AuthType;

Error AddEntry(const DBFileUser& file, const DBFileUser& other, AuthType type, const DBAuthFileToken& token) {
    DBAuthFile entry(file.GetAuthFileCatalog());
    if (Error error = entry.Create()) return error;
    entry.SetType(type);
    entry.SetFilenames(other.GetDisplayName());
    entry.SetAuthUUID(other.GetAuthFileCatalog().GetUUID());
    entry.SetAuthUser(file.GetAccountName());
    entry.SetAuthDate(DateTime::Now());
    type == AuthType::kLocal ? entry.SetAuthToken(token) : entry.SetAuthHash(token.GetDigest());
    return entry.Commit();
}

}  // namespace

Error DBAuthFileCatalog::SetRequiresAuthorization(AuthLevel level) {
    return MemberData::EditCatalog(*this, [&] { return SetMemberDataSwapped(KFlags, level); });
}

bool DBAuthFileCatalog::IsAuthorized(const DBFileUser& referrer) const {
    const DBFileUser& file = GetFileUser();
    if (GetRequiresAuthorization() == AuthLevel::kNotRequired || referrer.GetFile() == file.GetFile()) return true;

    std::vector<SHA256> offered;
    for (const HBAbstractKey& key : referrer.GetAuthFileCatalog().GetMemberKeys()) {
        const auto token = DBAuthFile(referrer.GetAuthFileCatalog(), key).ReadToken();
        if (token) offered.push_back(token->GetDigest());
    }
    return std::ranges::any_of(GetMemberKeys(), [&](const HBAbstractKey& key) {
        const DBAuthFile entry(file.GetAuthFileCatalog(), key);
        const auto digest = entry.GetAuthHash();
        return entry.GetType() == AuthType::kExternal && digest && std::ranges::count(offered, *digest) != 0;
    });
}

Error DBAuthFileCatalog::Authorize(const DBFileUser& referrer) {
    if (Error error = CheckChangeAccess(KUnknown)) return error;
    // The token goes first: alone it grants nothing.
    const auto token = DBAuthFileToken::Generate();
    if (Error error = AddEntry(referrer, GetFileUser(), AuthType::kLocal, token)) return error;
    return AddEntry(GetFileUser(), referrer, AuthType::kExternal, token);
}

std::unique_ptr<DBCatalogMember> DBAuthFileCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBAuthFile>(*this, key);
}

Error DBAuthFileCatalog::CheckChangeAccess(const HBAbstractKey&) const {
    return MemberData::Require(GetFileUser().HasGlobalAccess());
}

}  // namespace Zelto
