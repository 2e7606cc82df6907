#pragma once

#include "basekit/crypto/UUniqueID.h"
#include "datacore/store/HBPosition.h"

namespace Zelto {

/// The UUIDs, the owner and the tags that lie below one node: that of a catalog, a member or a list item. An empty
/// value is not stored. A null position has no identity and takes none.
class DBIdentity {
public:
    explicit DBIdentity(HBPosition node) : mNode(std::move(node)) {}

    UUniqueID GetUUID(bool own) const;
    void SetUUID(const UUniqueID& uuid, bool own);
    bool SetUUID(const unistring& hex, bool own);
    bool GenerateUUID(bool regenerate);

    unistring GetOwnerID() const { return GetText(KOwnerID); }
    void SetOwnerID(const unistring& owner) { SetText(KOwnerID, owner); }

    unistring GetTags() const { return GetText(KTags); }
    void SetTags(const unistring& tags) { SetText(KTags, tags); }
    bool HasTag(const unistring& tag) const;
    void AddTag(const unistring& tag);
    void RemoveTag(const unistring& tag);

private:
    unistring GetText(const HBAbstractKey& key) const;
    void SetText(const HBAbstractKey& key, const unistring& text);

    HBPosition mNode;
};

}  // namespace Zelto
