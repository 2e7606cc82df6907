#include "engine/xml/transfer/TransferSharedState.h"

#include "basekit/text/DotStringsManager.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"

namespace Zelto {

void TransferProgress::Rearm() { mTask->Reset(mTask->GetStart(), mTask->GetEnd(), mTask->GetCurrent(), mTaskText); }

void TransferProgress::BeginTask(const unistring& text) {
    if (!mTask) return;
    mTaskText = text;
    mTask->Begin();
    Rearm();
}

void TransferProgress::EndTask() {
    if (mTask) mTask->End();
}

bool TransferProgress::IncrementTaskStep() {
    if (!mTask) return mAnswerWithoutTask;
    if (TaskIsAborted() || !mTask->Continue(mTask->GetCurrent() + 1)) return false;
    if (!mTaskText.empty()) Rearm();
    return true;
}

bool TransferProgress::TaskIsAborted() const {
    if (!mTask) return !mAnswerWithoutTask;
    const TaskHandler* handler = mTask->GetHandler();
    return handler && handler->IsCancelled();
}

unistring TransferStringMap::GetValueFromMap(const unistring& id) const {
    if (id.empty() || !mStrings) return id;
    unistring value = mStrings->GetMapValue(id);
    return value.empty() ? id : value;
}

unistring TransferStringMap::SetValueToMap(const unistring& key, const unistring& value, bool add) const {
    return DotStringsManager::SetValueToMap(key, value, add, mStrings.get());
}

bool TransferStringMap::UpdateMapValue(const unistring& key, const unistring& value) const {
    return mStrings && mStrings->UpdateMapValue(key, value);
}

bool TransferStringMap::HasMapKey(const unistring& text) const { return mStrings && mStrings->HasMapValue(text); }

bool TransferStringMap::HasMapValue(const unistring& text) const { return mStrings && mStrings->HasMapKey(text); }

unistring TransferStringMap::GetKeyFromMap(const unistring& text) const {
    return mStrings ? mStrings->GetMapKey(text) : unistring();
}

}  // namespace Zelto
