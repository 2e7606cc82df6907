// Repairing a catalog in a file that recovery has copied.

#include "basekit/core/ScopedSetter.h"
#include "basekit/thread/Task.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/DBMemberOrdering.h"
#include "datacore/catalog/DBUniqueName.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "strings/logs.h"
#include "strings/storage.h"

namespace Zelto {
namespace {

unistring Describe(const HBAbstractKey& key) { return unistring::NumToString(key.GetSerialKeyValue()); }

}  // namespace

// Repairs go in two stages. Each member is opened, repaired and committed by itself, so a stop
// during that loop keeps what earlier members committed. Then the catalog is opened and its
// orderings are rebuilt from the repaired members in one commit of their own.
Error DBCatalog::Recover(Task& task, RecoverInfo& info) {
    info.logger.SetCurrentItem(GetCatalogName());
    // What of a member does not read is repaired here rather than taken as damage of the file.
    DBFile* file = GetFileUser().GetFile();
    const bool recovering = file && file->HasFlag(DBFile::kRecovering);
    const ScopedSetter<bool> repairing(true, recovering, [file](bool on) {
        if (file) file->SetFlag(DBFile::kRecovering, on);
    });
    // The keys are listed before the loop because RecoverMember may delete an entry under them.
    const std::vector<HBAbstractKey> keys = GetMemberKeys();
    for (const HBAbstractKey& key : keys) {
        if (!task.Continue()) return Error::kUserCanceled;
        // With a last key of 5 and the keys 3, 7 and 9, key 3 skips this branch and 7 enters it
        // without a message, since only the final key of the list is logged.
        if (key.IsRealSerialKey() && GetLastMemberKey() < key) {
            if (Error error = GenerateMemberKey(key)) return error;
            if (key == keys.back()) {
                info.logger.Log(StringId::kRecoverySerialReset, Error::kRecoveryResetSerialNumber, Describe(key));
            }
        }
        RecoverMember(key, task, info);
    }

    if (Error error = Open(true)) return error;
    for (DBMemberOrdering* ordering : mOrderings) {
        // Taken anew for each ordering, since MixInRecover gets it by reference and may leave it
        // moved, as RebuildIndexEntries does.
        HBPosition members = GetNode().At(KItems);
        ordering->MixInRecover(task, members, info);
    }
    // A stopped task ends a rebuild early and leaves a list half filled, so the commit is refused
    // and Abort drops the lists.
    const Error error = task.Continue() ? Commit() : Error::kUserCanceled;
    if (error) {
        Abort();
        return error;
    }
    DoPostMemberRecover(task, info);
    info.logger.SetCurrentItem({});
    return {};
}

// A failure is logged and not returned, so one member beyond repair does not keep Recover from the
// others.
void DBCatalog::RecoverMember(const HBAbstractKey& key, Task& task, RecoverInfo& info) {
    if (!MemberExists(key)) return;
    // KUnknown stands for no member, so an entry stored under it is deleted at its position
    // without opening a member.
    if (key == KUnknown) {
        GetMemberPos(key).Delete(KNull);
        info.logger.Log(StringId::kRecoveryMemberDeleted, Error::kRecoveryRemovedEntry, Describe(key));
        ++info.repairedCount;
        return;
    }
    const std::unique_ptr<DBCatalogMember> member = MakeMember(key);
    member->SetAccessMode(AccessMode::kUnchecked);
    Error error = member->Open(true);
    if (!error) {
        member->DoRecover(task, info);
        // Committed whatever DoRecover returns; DoRecover counts its own repairs in `info`.
        error = member->Commit(false);
    }
    if (!error) return;
    member->Abort();
    info.logger.Log(StringId::kRecoveryMemberNotRepaired, error.GetNumber(), Describe(key));
}

// Does nothing here. Recover calls it after the catalog's commit has succeeded, so work done here
// is not part of that commit.
void DBCatalog::DoPostMemberRecover(Task&, RecoverInfo&) {}

// Counts the open folders along the custom order, deletes each end that closes none and adds an
// end for each folder still open. For start, end, end, start the depth runs 1, 0, 0, 1: the second
// end is deleted and one is added. A stop during the walk adds nothing, as the depth is not yet
// final.
void DBCatalog::RecoverBalancedFolders(Task& task, RecoverInfo& info) {
    const auto makeMember = [this](const HBAbstractKey& key) {
        std::unique_ptr<DBCatalogMember> member = MakeMember(key);
        member->SetAccessMode(AccessMode::kUnchecked);
        return member;
    };
    // Logs the step whether or not it worked, but counts it as a repair only without an error.
    const auto note = [&](ResourceId message, const Error& error) {
        info.logger.Log(message, error.GetNumber());
        if (!error) ++info.repairedCount;
    };

    size_t depth = 0;
    for (const HBAbstractKey& key : GetCustomList()) {
        if (!task.Continue()) return;
        const uint64_t state = GetFolderState(key);
        if (state & DBCatalogMember::kFolderStart) {
            ++depth;
        } else if ((state & DBCatalogMember::kFolderEnd) && depth > 0) {
            --depth;
        } else if (state & DBCatalogMember::kFolderEnd) {
            note(StringId::kRecoveryFolderEndDeleted, makeMember(key)->Delete());
        }
    }
    for (; depth > 0; --depth) {
        const std::unique_ptr<DBCatalogMember> end = makeMember(KUnknown);
        Error error = end->Create();
        if (!error) {
            end->SetMemberFlags(DBCatalogMember::kFolderEnd);
            end->SetMemberData(KName, u"--");
            error = end->Commit();
        }
        note(StringId::kRecoveryFolderEndAdded, error);
    }
}

// A member that gets both a UUID and a name counts as one repair. Folder ends may stay nameless,
// and a UUID already present is kept.
bool DBCatalogMember::DoRecover(Task&, RecoverInfo& info) {
    bool changed = DBCatalogCommon::GenerateUUID(false);
    const bool needsName = mCatalog->GetNameList() && !mCatalog->HasOption(DBCatalog::kNameOptional);
    if (needsName && !(GetMemberFlags() & kFolderEnd) && GetMemberText(KName).empty()) {
        RecoverName(info);
        changed = true;
    }
    if (changed) ++info.repairedCount;
    return changed;
}

void DBCatalogMember::RecoverName(RecoverInfo& info) {
    if (!GetMemberText(KName).empty()) return;
    unistring name = FormatLocalized(StringId::kRecoveredName, {Describe(mKey)});
    // MakeName changes `name` in place, so the text stored and logged below is the final one.
    if (const M_DBNameList* names = mCatalog->GetNameList()) DBCatalogUniqueName(*names, mKey).MakeName(name);
    SetMemberData(KName, name);
    info.logger.Log(StringId::kRecoveryMemberNamed, 0, name);
}

}  // namespace Zelto
