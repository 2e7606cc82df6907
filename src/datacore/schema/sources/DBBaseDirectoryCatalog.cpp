/*
 * Keeps base directories apart by path and holds the thumbnail options of the file. Both other
 * ways of making an entry end in CreateNewEntry, which looks the path up before it creates one.
 * The options are stored negated, so both are on where nothing has been stored.
 */
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "datacore/security/Privilege.h"

namespace Zelto {
namespace {

constexpr HBAbstractKey kNoThumbnailsKey{4};
constexpr HBAbstractKey kPermanentThumbnailsKey{5};

}  // namespace

// An entry that exists keeps its own flag, whatever `relative` says. On failure `id` stays
// kNoEntry.
Error DBBaseDirectoryCatalog::CreateNewEntry(const unistring& path, bool relative, uint32_t& id) {
    id = DBBaseDirectoryEntry::kNoEntry;
    DBBaseDirectoryEntry entry(*this, GetKeyByName(path));
    if (!entry.Exists()) {
        if (Error error = entry.Create()) return error;
        if (Error error = entry.SetName(path)) return error;
        entry.SetRelative(relative);
        if (Error error = entry.Commit()) return error;
    }
    id = entry.GetID();
    return {};
}

Error DBBaseDirectoryCatalog::CreateDefaultEntry(uint32_t& id) {
    // A file displayed as Sales gets the relative path "Sales/".
    return CreateNewEntry(GetFileUser().GetDisplayName() + u'/', true, id);
}

Error DBBaseDirectoryCatalog::CompleteDuplicate(const DBBaseDirectoryEntry& source, uint32_t& id) {
    id = DBBaseDirectoryEntry::kNoEntry;
    // Entries are matched by path, so the id in this catalog may differ from the source's.
    return source.Exists() ? CreateNewEntry(source.GetName(), source.GetRelative(), id) : Error::kDataMissing;
}

bool DBBaseDirectoryCatalog::GetGenerateThumbnails() const { return !GetMemberDataSwapped<bool>(kNoThumbnailsKey); }

bool DBBaseDirectoryCatalog::GetThumbnailsAreTemporary() const {
    return !GetMemberDataSwapped<bool>(kPermanentThumbnailsKey);
}

Error DBBaseDirectoryCatalog::SetThumbnailOptions(bool generate, bool temporary) {
    // One edit covers both options. Generating permanent thumbnails, (true, false), stores false
    // under kNoThumbnailsKey and true under kPermanentThumbnailsKey.
    return MemberData::EditCatalog(*this, [&] {
        SetMemberDataSwapped(kNoThumbnailsKey, !generate);
        return SetMemberDataSwapped(kPermanentThumbnailsKey, !temporary);
    });
}

std::unique_ptr<DBCatalogMember> DBBaseDirectoryCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBBaseDirectoryEntry>(*this, key);
}

// The base lies one below the value of id 0's key, so the serial right after it is id 0.
uint64_t DBBaseDirectoryCatalog::GetSerialBase() const { return HBInt32Key(0).GetSerialKeyValue() - 1; }

Error DBBaseDirectoryCatalog::CheckChangeAccess(const HBAbstractKey&) const {
    return MemberData::Require(GetFileUser().HasAccess(Privilege::kManageDatabase));
}

}  // namespace Zelto
