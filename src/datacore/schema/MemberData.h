#pragma once

// What the bodies of the schema's member classes share.

#include <tuple>
#include <vector>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/DBFieldSpec.h"

namespace Zelto::MemberData {

inline SwapOStream& operator<<(SwapOStream& out, const DBFieldSpec& spec) {
    spec.Write(out);
    return out;
}

inline SwapIStream& operator>>(SwapIStream& in, DBFieldSpec& spec) {
    spec.Read(in);
    return in;
}

/// Stores the values as one entry.
template <class... Values>
Error Write(DBCatalogCommon& owner, const HBAbstractKey& key, const Values&... values) {
    SwapOStream out;
    (out << ... << values);
    return owner.SetMemberData(key, BlobProxy(out.GetBytes()));
}

/// Reads back what Write stored as `bytes`. False, leaving them alone, when it is cut short.
template <class... Values>
bool Decode(ByteBuffer bytes, Values&... values) {
    SwapIStream in(std::move(bytes));
    std::tuple<Values...> read;
    std::apply([&](auto&... value) { (in >> ... >> value); }, read);
    if (in) std::tie(values...) = std::move(read);
    return in.IsGood();
}

/// Reads them back. False, leaving them alone, when the entry is missing or cut short.
template <class... Values>
bool Read(const DBCatalogCommon& owner, const HBAbstractKey& key, Values&... values) {
    ByteBuffer bytes;
    if (!owner.GetMemberData(key, bytes)) return false;
    return Decode(std::move(bytes), values...);
}

/// Stores a list as one entry.
template <class Value>
Error WriteList(DBCatalogCommon& owner, const HBAbstractKey& key, const std::vector<Value>& values) {
    SwapOStream out;
    for (const Value& value : values) out << value;
    return owner.SetMemberData(key, BlobProxy(out.GetBytes()));
}

/// The values before any damage.
template <class Value>
std::vector<Value> ReadList(const DBCatalogCommon& owner, const HBAbstractKey& key) {
    ByteBuffer bytes;
    owner.GetMemberData(key, bytes);
    std::vector<Value> values;
    for (SwapIStream in(std::move(bytes)); !in.AtEnd();) {
        if (auto value = in.Read<Value>(); in) values.push_back(std::move(value));
    }
    return values;
}

HBAbstractKey ReadKey(const DBCatalogCommon& owner, const HBAbstractKey& key, HBAbstractKey otherwise = KUnknown);

/// The node of an open member. Otherwise a null position, which refuses to be written.
HBPosition GetWritablePos(DBCatalogMember& member);

/// For a secret that has to be read back. The mask is stored with it, so this only keeps it from a glance at the file.
std::string Mask(const unistring& secret);
unistring ReadMasked(const DBCatalogCommon& owner, const HBAbstractKey& key);

/// kNoPrivilege unless `granted`.
inline Error Require(bool granted) { return granted ? Error::kNone : Error::kNoPrivilege; }

/// Whether a formula can spell the name as it is.
bool IsPlainInFormulas(const unistring& name);
/// `error`, or when there is none and the name is not plain, kNameAwkwardInFormulas.
Error WarnIfAwkward(const Error& error, const unistring& name);

/// Commits a member that `fill` has filled after Create, whatever the user's rights.
template <class Member, class Catalog, class Fill>
Error CreateUnchecked(Catalog& catalog, const HBAbstractKey& key, Fill fill) {
    Member member(catalog, KUnknown);
    member.SetAccessMode(DBCatalogCommon::AccessMode::kUnchecked);
    if (Error error = member.Create(key)) return error;
    if (Error error = fill(member)) return error;
    return member.Commit();
}

/// Has `edit` change a catalog's own data: as part of its pending changes while it is open, else as a commit of its
/// own.
template <class Edit>
Error EditCatalog(DBCatalog& catalog, Edit edit) {
    if (catalog.IsOpen()) return edit();
    if (Error error = catalog.Open()) return error;
    Error error = edit();
    if (!error) error = catalog.Commit();
    if (error) catalog.Abort();
    return error;
}

}  // namespace Zelto::MemberData
