#pragma once

#include <map>
#include <memory>
#include <string>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/text/unistring.h"
#include "datacore/store/FileTree.h"
#include "datacore/store/HBAbstractKey.h"
#include "datacore/store/HBPosition.h"

namespace Zelto {

class DBCatalog;

/// What the walks over all of a catalog's members read of each: the name that the member keeps, its private flags and
/// its UUIDs. Kept beside the open file, made by one walk over the stored members and kept true by a watch of them:
/// the members that commits touched since are read again when next asked, so that a walk after the first reads only
/// those, however many members there are.
class DBMemberFacts {
public:
    struct Member {
        unistring name;
        uint64_t privateFlags = 0;
        UUniqueID uuid;
        UUniqueID sourceUUID;
    };
    /// Every child of the catalog's members' node, in key order.
    using Members = std::map<HBAbstractKey, Member>;

    /// The facts of the catalog's members as it reads them now; null when it reads changes that are not yet stored, or
    /// members that no file stores, where the caller walks the members itself.
    static std::shared_ptr<const Members> Find(const DBCatalog& catalog);

    DBMemberFacts(std::string node, HBAbstractKey nodeKey) : mNode(std::move(node)), mNodeKey(std::move(nodeKey)) {}

private:
    /// Reads what the watch says was touched, or all of it when the watch has nothing to tell.
    void Update(const std::shared_ptr<FileTree>& tree);
    static Member Read(const HBPosition& member);

    const std::string mNode;
    const HBAbstractKey mNodeKey;
    std::shared_ptr<FileTree::Watch> mWatch;
    /// Copied before a change while a caller still holds it.
    std::shared_ptr<Members> mMembers = std::make_shared<Members>();
};

}  // namespace Zelto
