#include "datacore/schema/MemberData.h"

#include "basekit/crypto/HashDigest.h"
#include "basekit/crypto/Random.h"
#include "datacore/calc/syntax/DBCalcSyntax.h"

namespace Zelto::MemberData {
namespace {

constexpr size_t kSeedSize = 16;

std::string ApplyMask(std::string_view seed, std::string bytes) {
    const std::string mask = HashDigest::DeriveKey(HashDigest::Algorithm::kSHA256, seed, seed, 1, bytes.size());
    for (size_t i = 0; i < mask.size(); ++i) bytes[i] ^= mask[i];
    return bytes;
}

}  // namespace

HBAbstractKey ReadKey(const DBCatalogCommon& owner, const HBAbstractKey& key, HBAbstractKey otherwise) {
    owner.GetMemberData(key, otherwise);
    return otherwise;
}

HBPosition GetWritablePos(DBCatalogMember& member) { return member.IsOpen() ? member.GetDataPos() : HBPosition(); }

std::string Mask(const unistring& secret) {
    const std::string seed = Random::Bytes(kSeedSize);
    return seed + ApplyMask(seed, secret.ToUTF8());
}

unistring ReadMasked(const DBCatalogCommon& owner, const HBAbstractKey& key) {
    ByteBuffer bytes;
    if (!owner.GetMemberData(key, bytes) || bytes.size() <= kSeedSize) return {};
    return unistring(ApplyMask(bytes.AsStringView().substr(0, kSeedSize), bytes.AsString().substr(kSeedSize)));
}

bool IsPlainInFormulas(const unistring& name) { return DBCalcSyntax::SpellName(name, true) == name; }

Error WarnIfAwkward(const Error& error, const unistring& name) {
    return error || IsPlainInFormulas(name) ? error : Error::kNameAwkwardInFormulas;
}

}  // namespace Zelto::MemberData
