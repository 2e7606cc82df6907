#include "engine/runtime/ScriptRuntimeBase.h"

#include <json/value.h>
#include "basekit/core/ErrorString.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/runtime/TargetHelper.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// The steps that open and close database files, and the one that sends a file a Data API request.

namespace {

const Json::Value& MemberOf(const Json::Value& object, const char* name) {
    return object.isObject() ? object[name] : Json::Value::nullSingleton();
}

unistring TextOf(const Json::Value& value) {
    return value.isString() || value.isNumeric() ? unistring(value.asString()) : unistring();
}

/// That of the first message of an answer.
DBError GetDataAPIError(const DBData& answer) {
    const Json::Value* root = answer.GetAsConstJsonValue();
    if (!root || !MemberOf(*root, "messages").isArray()) return {};
    const Json::Value& first = MemberOf(*root, "messages")[0];
    const Error error(static_cast<int>(TextOf(MemberOf(first, "code")).StringToNum()));
    return error ? ErrorString(error.GetCode(), TextOf(MemberOf(first, "message"))) : DBError();
}

}  // namespace

std::shared_ptr<TFFileUser> ScriptRuntimeBase::FindFileOfStep() const {
    const TFFileUser& file = *GetFileUser();
    if (!mStep->Has(StepFlag::kFileReference)) return file.GetShared();
    UniversalPathList paths = DBFileReference(file, mStep->GetFileReferenceKey(GetStepList())).GetUniversalPathList();
    file.ExpandVariables(paths);
    return std::static_pointer_cast<TFFileUser>(mSession.FindFileUser(paths, &file));
}

DBError ScriptRuntimeBase::DoOpenFile(bool& openedDatabase) {
    if (mSession.GetLastModalDocWnd()) return Error::kCommandUnavailable;
    openedDatabase = false;
    const bool hidden = mStep->Has(StepFlag::OpenFile::kHidden);
    const HBAbstractKey key = mStep->GetFileReferenceKey(GetStepList());
    const std::shared_ptr<TFFileUser> file = GetFileUser()->GetShared();

    DBError error;
    OnBeforeWindowChange();
    if (key.empty() || key == KUnknown) {
        error = DoAskOpenFile(hidden);
    } else if (DBFileReference reference(*file, key); reference.IsForeignReference()) {
        // The tables of outside sources are not served as records, so there is nothing to connect to.
        error = Error::kCommandUnavailable;
    } else {
        openedDatabase = true;
        SetLastError({}, false, false);
        mSession.OpenWindow(reference, hidden, true, nullptr, &error);
    }
    OnAfterWindowChange();
    return error;
}

DBError ScriptRuntimeBase::DoCloseFile(std::weak_ptr<DBFileUser>* closed) {
    if (mStep->Has(StepFlag::kFileReference) &&
        DBFileReference(*GetFileUser(), mStep->GetFileReferenceKey(GetStepList())).IsForeignReference()) {
        return GetFileUser()->CommitAllWindows(false);
    }
    const std::shared_ptr<TFFileUser> file = FindFileOfStep();
    if (!file) return {};
    OnBeforeWindowChange();
    if (closed) *closed = file;
    const DBError error = mSession.CloseFileUser(file);
    SetFilesNeedIdle();
    OnAfterWindowChange();
    return error;
}

bool ScriptRuntimeBase::NetFileExist(const UniversalPath& path, TFSession* session, bool assume) {
    if (assume) return true;
    if (!path.IsNetwork() || !session) return false;
    if (const auto open = session->FindFileUser(path); open && IsAvailable(*open)) return true;

    const std::vector<DBSession::FileUserPtr> files = session->GetOpenFileUsers();
    const bool borrow = session->GetAuthenticationInfo().IsEmpty() && !files.empty();
    DBSession probe(borrow ? files.back()->GetAuthenticationInfo() : session->GetAuthenticationInfo());
    DBSession::FileUserPtr file;
    return !probe.OpenFileUser(path, file, DBAuthenticationInfo::sEmptyInfo, {.readOnly = true});
}

DBError ScriptRuntimeBase::DoExecuteDAPI(TFWindowModel& window) {
    TargetHelper target(*this, window);
    DBData request, answer;
    if (DBError error = SolveCalculation(request, StepSlot::kMain, target.GetFieldSpec().GetRepetition())) return error;
    const DBError failure = window.GetFileUser().ExecuteLocalDAPI(request, answer);
    if (failure && answer.IsEmpty()) return failure;
    const DBError reported = GetDataAPIError(answer);
    const DBError stored = target.Set(answer);
    return stored ? stored : reported;
}

}  // namespace Zelto
