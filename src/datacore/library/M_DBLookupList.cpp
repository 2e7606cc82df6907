/*
 * Keeps a two-way list between members and their digests, so that `FindByDigest` needs no scan and
 * `Update` can remove an entry whose digest has since changed.
 */
#include "datacore/library/M_DBLookupList.h"

#include "datacore/catalog/DBCatalogMember.h"

namespace Zelto {
namespace {

// The list holds each member twice: as a node below its digest, and with its digest as the value.
HBAbstractKey DigestNode(const std::string& digest) { return KItems + HBAbstractKey::FromData(digest); }
HBAbstractKey MemberNode(const HBAbstractKey& member) { return KIndex + member; }

}  // namespace

bool M_DBLookupList::Update(DBCatalogMember& member, bool deleted, RecoverInfo*) {
    HBPosition list = GetOrderedListPos();
    const HBAbstractKey& key = member.GetKey();
    // An empty digest means not listed, which serves for deleted members too.
    const std::string digest = deleted ? std::string() : GetLookupDigest(member);
    std::string listed;
    list.Get(MemberNode(key), listed);
    if (listed == digest) return false;

    if (!listed.empty()) {
        // The old digest comes from the list, as the member itself may already hold the new one.
        list.Delete(DigestNode(listed) + key);
        list.Delete(MemberNode(key));
    }
    if (!digest.empty()) {
        list.PutNode(DigestNode(digest) + key);
        list.Put(MemberNode(key), digest);
    }
    return true;
}

void M_DBLookupList::MixInRecover(Task&, HBPosition&, RecoverInfo& info) {
    // Emptied first, so entries of vanished members go as well.
    GetOrderedListPos().DeleteBelow();
    for (const HBAbstractKey& key : GetOrderedCatalog().GetMemberKeys()) {
        Update(*GetOrderedCatalog().MakeMember(key), false, &info);
    }
}

HBAbstractKey M_DBLookupList::FindByDigest(const std::string& digest) const {
    HBAbstractKey key = KUnknown;
    // Members that share a digest lie below one node, and the first key there is the answer.
    GetOrderedListPos().At(DigestNode(digest)).GetNext(key);
    return key;
}

}  // namespace Zelto
