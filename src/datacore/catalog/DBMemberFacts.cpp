/*
 * Find checks that the catalog reads plain stored members, then fetches the facts attached to the
 * file's tree under the members' node, or attaches new ones. Update brings them up to date from
 * the watch, and the caller gets a shared map that later updates leave unchanged.
 */
#include "datacore/catalog/DBMemberFacts.h"

#include "datacore/catalog/DBCatalog.h"
#include "datacore/catalog/DBIdentity.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/store/HBPosition.h"

namespace Zelto {

namespace {

/// Marks the attachments of the members' facts among those of a file.
constexpr std::string_view kAttachmentPrefix = "member facts:";

}  // namespace

std::shared_ptr<const DBMemberFacts::Members> DBMemberFacts::Find(const DBCatalog& catalog) {
    const DBFile* file = catalog.GetFileUser().GetFile();
    if (!file) return nullptr;
    const std::shared_ptr<FileTree> tree = std::dynamic_pointer_cast<FileTree>(file->GetTree());
    if (!tree) return nullptr;
    HBPosition reading;
    if (!catalog.SetupNodePos(reading, KItems) || !reading.GetTree()) return nullptr;
    const HBAbstractKey nodeKey = catalog.GetCatalogKeyPath() + KItems;
    const std::string& node = reading.GetAnchorPath();
    // Held from the check for unstored changes to the return, so that the check, the attachment
    // and the update belong together.
    const auto guard = tree->Lock();
    if (reading.GetTree()->FindStoredBelow(node) != tree.get()) return nullptr;
    std::shared_ptr<void>& attachment = tree->GetAttachment(std::string(kAttachmentPrefix) + node);
    if (!attachment) attachment = std::make_shared<DBMemberFacts>(node, nodeKey);
    auto& facts = *static_cast<DBMemberFacts*>(attachment.get());
    facts.Update(tree);
    return facts.mMembers;
}

DBMemberFacts::Member DBMemberFacts::Read(const HBPosition& member) {
    Member read;
    member.Get(KName, read.name);
    member.GetSwapped(KPrivateMemberFlags, read.privateFlags);
    const DBIdentity identity(member);
    read.uuid = identity.GetUUID(true);
    read.sourceUUID = identity.GetUUID(false);
    return read;
}

void DBMemberFacts::Update(const std::shared_ptr<FileTree>& tree) {
    const HBPosition node(tree, mNodeKey);
    if (mWatch && tree->IsKept(*mWatch) && mWatch->touched.empty()) return;
    // A count above one means that a caller still holds the map, so the changes go into a copy and
    // that caller's walk stays valid.
    if (mMembers.use_count() > 1) mMembers = std::make_shared<Members>(*mMembers);
    if (mWatch && tree->IsKept(*mWatch)) {
        for (const std::string& path : mWatch->touched) {
            // A touched path begins with the node's own path, and what follows is the member's
            // key: a 6-byte path below a 4-byte node leaves a 2-byte key.
            const HBAbstractKey key = HBAbstractKey::FromBytes(std::string_view(path).substr(mNode.size()));
            // A touched member may have been deleted, and then its facts go too.
            if (node.Exists(key)) {
                (*mMembers)[key] = Read(node.At(key));
            } else {
                mMembers->erase(key);
            }
        }
        mWatch->touched.clear();
        return;
    }
    // The watch begins before the walk, so that nothing written from here on goes unseen.
    mWatch = tree->WatchChildren(mNode);
    mMembers->clear();
    HBPosition members = node;
    // The walk meets keys in order, so the hint at the end places each one without a search.
    for (HBAbstractKey key; members.GetNext(key);) mMembers->emplace_hint(mMembers->end(), key, Read(members.At(key)));
}

}  // namespace Zelto
