#include "datacore/security/DBAuthFile.h"

#include "basekit/crypto/Random.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"

namespace Zelto {
namespace {

constexpr HBAbstractKey kTokenKey{4};
constexpr HBAbstractKey kHashKey{5};
constexpr HBAbstractKey kDateKey{6};

Locale DateLocale() { return Locale(LocaleType::kUnicode); }

}  // namespace

DBAuthFileToken DBAuthFileToken::Generate() {
    DBAuthFileToken token;
    Random::Fill(token.bytes.data(), token.bytes.size());
    return token;
}

SHA256 DBAuthFileToken::GetDigest() const {
    SHA256Context context;
    context.Update(bytes.data(), bytes.size());
    return context.Finalize();
}

unistring DBAuthFileToken::ConvertToHex() const { return SHA256{bytes}.ConvertToHex(); }

bool DBAuthFileToken::SetFromHex(const unistring& text) {
    SHA256 read;
    if (!read.SetFromHex(text)) return false;
    bytes = read.bytes;
    return true;
}

DateTime DBAuthFile::GetAuthDate() const {
    DateTime date;
    date.Set(GetMemberText(kDateKey), DateLocale());
    return date;
}

Error DBAuthFile::SetAuthDate(const DateTime& date) { return SetMemberData(kDateKey, date.GetText(DateLocale())); }

UUniqueID DBAuthFile::GetAuthUUID() const {
    UUniqueID uuid;
    uuid.SetFromHex(GetMemberText(KUnique));
    return uuid;
}

std::optional<DBAuthFileToken> DBAuthFile::ReadToken() const {
    DBAuthFileToken token;
    return token.SetFromHex(MemberData::ReadMasked(*this, kTokenKey)) ? std::optional(token) : std::nullopt;
}

std::optional<DBAuthFileToken> DBAuthFile::GetAuthToken() const {
    return GetFileUser().HasGlobalAccess() ? ReadToken() : std::nullopt;
}

Error DBAuthFile::SetAuthToken(const DBAuthFileToken& token) {
    return SetMemberData(kTokenKey, MemberData::Mask(token.ConvertToHex()));
}

std::optional<SHA256> DBAuthFile::GetAuthHash() const {
    SHA256 digest;
    return digest.SetFromHex(GetMemberText(kHashKey)) ? std::optional(digest) : std::nullopt;
}

Error DBAuthFile::SetAuthHash(const SHA256& digest) { return SetMemberData(kHashKey, digest.ConvertToHex()); }

}  // namespace Zelto
