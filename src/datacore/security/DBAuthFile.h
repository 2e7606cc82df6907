#pragma once

#include <array>
#include <optional>

#include "basekit/crypto/SHA256.h"
#include "basekit/time/DateTime.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/security/DBAuthFileCatalog.h"

namespace Zelto {

/// The random secret by which a file proves itself. The files that trust it keep only its digest.
struct DBAuthFileToken {
    std::array<uint8_t, 32> bytes{};

    static DBAuthFileToken Generate();
    SHA256 GetDigest() const;
    unistring ConvertToHex() const;
    /// False, changing nothing, for any text but 64 hexadecimal digits.
    bool SetFromHex(const unistring& text);

    bool operator==(const DBAuthFileToken&) const = default;
};

/// One authorization between two files. The setters need it open.
class DBAuthFile : public DBCatalogMember {
public:
    enum class AuthType : uint8_t {
        kExternal = 0,  ///< Inbound: the digest of another file's token.
        kLocal = 1,     ///< Outbound: this file's token for another.
    };

    explicit DBAuthFile(DBAuthFileCatalog& catalog, const HBAbstractKey& key = KUnknown)
        : DBCatalogMember(catalog, key) {}

    AuthType GetType() const { return GetMemberDataSwapped<AuthType>(KType); }
    Error SetType(AuthType type) { return SetMemberDataSwapped(KType, type); }
    /// The names of the other file, one to a line.
    unistring GetFilenames() const { return GetMemberText(KPathString); }
    Error SetFilenames(const unistring& names) { return SetMemberData(KPathString, names); }
    /// The account that granted it, and when; the date is empty when it is not known.
    unistring GetAuthUser() const { return GetMemberText(KAliases); }
    Error SetAuthUser(const unistring& account) { return SetMemberData(KAliases, account); }
    DateTime GetAuthDate() const;
    Error SetAuthDate(const DateTime& date);
    /// The identity of the other file.
    UUniqueID GetAuthUUID() const;
    Error SetAuthUUID(const UUniqueID& uuid) { return SetMemberData(KUnique, uuid.ConvertToHex()); }

    /// None for anybody without full access.
    std::optional<DBAuthFileToken> GetAuthToken() const;
    Error SetAuthToken(const DBAuthFileToken& token);
    std::optional<SHA256> GetAuthHash() const;
    Error SetAuthHash(const SHA256& digest);

private:
    friend class DBAuthFileCatalog;

    std::optional<DBAuthFileToken> ReadToken() const;
};

/// Passes the authorizations of one type.
class DBAuthFileTypeFilter : public DBMemberFilter {
public:
    DBAuthFileTypeFilter(DBAuthFileCatalog& catalog, DBAuthFile::AuthType type) : mCatalog(catalog), mType(type) {}
    bool MemberSatisfiesFilter(const HBAbstractKey& key) override {
        return DBAuthFile(mCatalog, key).GetType() == mType;
    }

private:
    DBAuthFileCatalog& mCatalog;
    DBAuthFile::AuthType mType;
};

}  // namespace Zelto
