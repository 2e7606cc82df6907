/*
 * Reads a script's steps from its stored node when they are first asked for and writes them back
 * when an edit commits. Open and Abort drop the loaded steps, so a list read before an edit is not
 * carried into it, nor an abandoned one out of it. The list and the account's access level are
 * both caches, which ClearCachedData resets with one exception for an open script.
 */
#include "engine/script/TFScript.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "engine/script/TFScriptCatalog.h"
#include "strings/logs.h"

namespace Zelto {

TFScript::TFScript(TFScriptCatalog& catalog, const HBAbstractKey& key) : DBCatalogMember(catalog, key), mSteps(*this) {}

// The new list is bound to this script, not to `other`, and the access level starts as unknown.
TFScript::TFScript(const TFScript& other) : DBCatalogMember(other), mSteps(*this) {}

TFScript& TFScript::operator=(const TFScript& other) {
    if (this == &other) return *this;
    DBCatalogMember::operator=(other);
    UnloadScript();
    mAccess = DBAccessLevel::kUnknown;
    return *this;
}

TFScript::~TFScript() = default;

TFScriptCatalog& TFScript::GetScriptCatalog() const { return static_cast<TFScriptCatalog&>(GetCatalog()); }

DBAccessLevel TFScript::GetScriptAccess() const {
    // Full access comes and goes with the scripts that run with it, so it is never cached.
    if (GetFileUser().HasGlobalAccess()) return DBAccessLevel::kReadWrite;
    // Kept until ClearCachedData or an assignment sets it back to kUnknown.
    if (mAccess == DBAccessLevel::kUnknown) mAccess = GetScriptCatalog().GetScriptAccess(GetKey());
    return mAccess;
}

unistring TFScript::GetName() const { return IsOpen() ? GetMemberText(KName) : GetCatalog().GetMemberName(GetKey()); }

Error TFScript::Open(bool ignorePrivileges) {
    if (IsOpen()) return {};
    const Error error = DBCatalogMember::Open(ignorePrivileges);
    if (error == Error::kDataMissing) return Error::kScriptMissing;
    if (error == Error::kLockConflict) return Error::kScriptLocked;
    // SaveScript writes whatever list is loaded, so steps read before the edit began must go, or
    // Commit could put them over newer ones.
    if (!error) UnloadScript();
    return error;
}

Error TFScript::Commit(bool isLast, InteractiveErrorHandler* handler) {
    if (!IsOpen()) return {};
    // Must come before the base commit: once the script is closed, SaveScript writes nothing and
    // still reports success. On an error here the loaded steps stay.
    if (Error error = SaveScript()) return error;
    if (Error error = DBCatalogMember::Commit(isLast, handler)) return error;
    ClearCachedData();
    return {};
}

void TFScript::Abort() {
    UnloadScript();
    DBCatalogMember::Abort();
}

Error TFScript::Duplicate(const DBCatalogMember& source) {
    // The source may be a script of another file, whose own rights count.
    const auto* script = dynamic_cast<const TFScript*>(&source);
    // A source that runs with full access rates as kReadOnly for an account without global access,
    // so it is refused too.
    if (!script || script->GetScriptAccess() != DBAccessLevel::kReadWrite) return Error::kNoPrivilege;
    return DBCatalogMember::Duplicate(source);
}

void TFScript::ClearCachedData() {
    // An open script keeps its steps, since they may hold changes not yet saved.
    if (!IsOpen()) UnloadScript();
    mAccess = DBAccessLevel::kUnknown;
    DBCatalogMember::ClearCachedData();
}

bool TFScript::GenerateUUID(bool regenerate) {
    bool changed = DBCatalogMember::GenerateUUID(regenerate);
    if (!IsOpen()) return changed;
    for (ScriptStep& step : *GetStepList()) changed |= mSteps.GenerateUUID(step.MakeDataKey(mSteps), regenerate);
    return changed;
}

bool TFScript::DoRecover(Task& task, RecoverInfo& info) {
    const ScriptStepListIter steps = GetStepList();
    // A closed script gives a placeholder for an empty name, so this test can only hold while the
    // script is open.
    if (GetName().empty() && steps.GetCount() == 0) {
        Delete();
        return true;
    }
    // The base gives a nameless script a name.
    bool changed = DBCatalogMember::DoRecover(task, info);
    if (RunsWithFullAccess() && GetScriptCatalog().IsMarkUnvouched(GetKey())) {
        // Clears one bit and keeps the rest: flags 0x3 become 0x2, still shown as a shortcut.
        SetPrivateMemberFlags(GetPrivateMemberFlags() & ~uint64_t{kRunWithFullAccess});
        info.logger.Log(StringId::kRecoveryScriptMarkCleared, Error::kPrivilegesDamaged, GetName());
        ++info.repairedCount;
        changed = true;
    }
    if (!steps->DoRecover(task, info)) return changed;
    SetChanged();
    ++info.repairedCount;
    return true;
}

ScriptStepListIter TFScript::GetStepList() {
    // The error is dropped here; after a refusal the list stays unloaded, and the next call tries
    // again.
    if (!mSteps.IsLoaded()) LoadScript(mSteps);
    return ScriptStepListIter(mSteps);
}

Error TFScript::LoadScript(ScriptStepList& list) const {
    const bool unchecked = IsOpen() || GetAccessMode() == AccessMode::kUnchecked ||
                           GetFileUser().HasOption(DBFileUser::kLoadsStepsWithoutAccess);
    if (!unchecked && GetScriptAccess() < DBAccessLevel::kReadOnly) return Error::kNoPrivilege;

    HBPosition node;
    if (!SetupNodePos(node)) return Error::kScriptMissing;
    list.Load(node, KStepList);
    return {};
}

// Steps that were not loaded cannot have changed, so leaving them unwritten counts as success.
Error TFScript::SaveScript() { return IsOpen() && mSteps.IsLoaded() ? mSteps.Save(GetDataPos(), KStepList) : Error(); }

Error TFScript::DoDeleteProcessing(InteractiveErrorHandler* /*handler*/) {
    UnloadScript();
    return {};
}

}  // namespace Zelto
