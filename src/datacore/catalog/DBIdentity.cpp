/*
 * Reads and writes go straight to the node, with nothing cached between calls. Setting an empty
 * value deletes its key, so an absent value and an empty one read alike.
 */
#include "datacore/catalog/DBIdentity.h"

#include "basekit/text/DBObjectTags.h"

#include <algorithm>

namespace Zelto {

UUniqueID DBIdentity::GetUUID(bool own) const {
    UUniqueID::Bytes bytes{};
    const auto stored = mNode.GetShared(own ? KUniqueID : KSourceUUID);
    // A value of any length other than a UUID's is ignored and reads as null, so GenerateUUID
    // replaces it.
    if (stored && stored->size() == bytes.size()) std::ranges::copy(*stored, bytes.begin());
    return UUniqueID(bytes);
}

void DBIdentity::SetUUID(const UUniqueID& uuid, bool own) {
    const HBAbstractKey& key = own ? KUniqueID : KSourceUUID;
    if (uuid.IsNull()) {
        mNode.Delete(key);
    } else {
        mNode.Put(key, BlobProxy(uuid.GetBytes().data(), uuid.GetBytes().size()));
    }
}

bool DBIdentity::SetUUID(const unistring& hex, bool own) {
    UUniqueID uuid;
    // Text that does not parse leaves the stored UUID untouched.
    if (!uuid.SetFromHex(hex)) return false;
    SetUUID(uuid, own);
    return true;
}

bool DBIdentity::GenerateUUID(bool regenerate) {
    // Without `regenerate` an existing UUID stays, and the result tells whether a new one was
    // written.
    if (!mNode || (!regenerate && !GetUUID(true).IsNull())) return false;
    SetUUID(UUniqueID::Generate(), true);
    return true;
}

bool DBIdentity::HasTag(const unistring& tag) const { return DBObjectTags(GetTags()).HasTag(tag); }

void DBIdentity::AddTag(const unistring& tag) {
    DBObjectTags tags(GetTags());
    // The tags are written back only when the list changed, which spares the node a needless
    // write.
    if (tags.Add(tag)) SetTags(tags.GetText());
}

void DBIdentity::RemoveTag(const unistring& tag) {
    DBObjectTags tags(GetTags());
    if (tags.Remove(tag)) SetTags(tags.GetText());
}

unistring DBIdentity::GetText(const HBAbstractKey& key) const {
    unistring text;
    mNode.Get(key, text);
    return text;
}

void DBIdentity::SetText(const HBAbstractKey& key, const unistring& text) {
    if (text.empty()) {
        mNode.Delete(key);
    } else {
        mNode.Put(key, text);
    }
}

}  // namespace Zelto
