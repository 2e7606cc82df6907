#pragma once

#include <cstdint>
#include <vector>

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/security/Privilege.h"
#include "engine/script/ScriptStepListIter.h"

namespace Zelto {

class TFScriptCatalog;

/// A script, a folder marker or, when it is named "-", a separator of the scripts menu. Its steps are loaded on first
/// use, and dropped whenever an edit begins or ends. Not thread-safe.
class TFScript : public DBCatalogMember {
public:
    enum PrivateFlags : uint64_t {
        kRunWithFullAccess = 0x1,
        kShownAsShortcut = 0x2,
    };

    explicit TFScript(TFScriptCatalog& catalog, const HBAbstractKey& key = KUnknown);
    /// A copy has not loaded its steps.
    TFScript(const TFScript& other);
    TFScript& operator=(const TFScript& other);
    ~TFScript() override;

    TFScriptCatalog& GetScriptCatalog() const;
    /// kReadOnly lets the account run the script, and kReadWrite also edit it.
    DBAccessLevel GetScriptAccess() const;
    bool RunsWithFullAccess() const { return (GetPrivateMemberFlags() & kRunWithFullAccess) != 0; }
    /// A placeholder for a closed script that is missing or that the account may not use.
    unistring GetName() const override;

    /// Fails with kScriptMissing, kScriptLocked or kNoPrivilege.
    Error Open(bool ignorePrivileges = false) override;
    Error Commit(bool isLast = true, InteractiveErrorHandler* handler = nullptr) override;
    void Abort() override;
    /// The account must be able to edit `source`.
    Error Duplicate(const DBCatalogMember& source) override;
    void ClearCachedData() override;
    /// Includes the steps while the script is open.
    bool GenerateUUID(bool regenerate) override;
    /// Deletes a script that has neither a name nor steps.
    bool DoRecover(Task& task, RecoverInfo& info) override;

    /// The list is empty, and not loaded, when the script is missing or the account may not run it.
    ScriptStepListIter GetStepList();
    Error LoadScript(ScriptStepList& list) const;
    /// Writes the loaded steps into the open edit.
    Error SaveScript();
    void UnloadScript() { mSteps.Unload(); }
    /// The steps for which ScriptStep::HasProblemInOptions holds, in order.
    std::vector<int16_t> GetProblemStepIndexes();

    /// The RunMode that the editor last checked the script against; 0 for none.
    uint32_t GetCompatibility() const { return GetMemberDataSwapped<uint32_t>(KCompatibility); }
    Error SetCompatibility(uint32_t mode) { return SetMemberDataSwapped(KCompatibility, mode); }

protected:
    Error DoDeleteProcessing(InteractiveErrorHandler* handler) override;

private:
    ScriptStepList mSteps;
    mutable DBAccessLevel mAccess = DBAccessLevel::kUnknown;
};

}  // namespace Zelto
