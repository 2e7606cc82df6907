#pragma once

#include "datacore/schema/DBNamedCatalog.h"

namespace Zelto {

class DBBaseDirectoryEntry;

/// The folders that container fields name for external storage. Changing them takes the privilege to manage the
/// database.
class DBBaseDirectoryCatalog : public DBNamedCatalog {
public:
    explicit DBBaseDirectoryCatalog(DBFileUser& file) : DBNamedCatalog(file, KBaseDirectories, kLongNames) {}

    // Each gives the id of the entry with that path, which it first makes and commits when there is none.
    Error CreateNewEntry(const unistring& path, bool relative, uint32_t& id);
    /// The folder beside the file that has the file's name.
    Error CreateDefaultEntry(uint32_t& id);
    /// That of an entry of any file.
    Error CompleteDuplicate(const DBBaseDirectoryEntry& source, uint32_t& id);

    /// Both are on at first.
    bool GetGenerateThumbnails() const;
    bool GetThumbnailsAreTemporary() const;
    Error SetThumbnailOptions(bool generate, bool temporary);

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    uint64_t GetSerialBase() const override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;
};

}  // namespace Zelto
