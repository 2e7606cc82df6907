#include "engine/script/ScriptStepList.h"

#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {

int16_t ScriptStepList::Add(int signedStepID, bool withDefaults) {
    if (GetCount() == kMaxSteps) return -1;
    ScriptStep& step = mSteps.emplace_back();
    step.SetSignedID(static_cast<int16_t>(signedStepID));
    RenewIdentity(step.MakeDataKey(*this));
    if (withDefaults) step.InitDefaultValue(*this);
    GetOwner().SetChanged();
    return static_cast<int16_t>(GetCount() - 1);
}

int16_t ScriptStepList::Duplicate(int index) {
    if (!IsValidIndex(index) || GetCount() == kMaxSteps) return -1;
    const ScriptStep source = mSteps[index];
    ScriptStep& copy = mSteps.emplace_back(source);
    copy.ClearDataKey();
    CopyItemData(source.GetDataKey(), copy.MakeDataKey(*this));
    GetOwner().SetChanged();
    return static_cast<int16_t>(GetCount() - 1);
}

void ScriptStepList::Delete(int index) {
    if (!IsValidIndex(index)) return;
    if (mSteps[index].HasDataKey()) DeleteExtendedData(mSteps[index].GetDataKey());
    mSteps.erase(mSteps.begin() + index);
    GetOwner().SetChanged();
}

void ScriptStepList::Replace(int index, int signedStepID) {
    if (!IsValidIndex(index)) return;
    ScriptStep& step = mSteps[index];
    step.SetSignedID(static_cast<int16_t>(signedStepID));
    RenewIdentity(step.MakeDataKey(*this));
    step.InitDefaultValue(*this);
    GetOwner().SetChanged();
}

void ScriptStepList::Reorder(int first, int count, int destination) {
    if (MoveRun(mSteps, first, count, destination)) GetOwner().SetChanged();
}

bool ScriptStepList::Reserve(int count) {
    if (count < 0 || count > kMaxSteps) return false;
    mSteps.resize(count);
    return true;
}

void ScriptStepList::Load(const HBPosition& position, const HBAbstractKey& key) {
    Unload();
    MarkLoaded();
    HBCharIStream in(position, key);
    mSteps.resize(std::min<size_t>(in.GetRemaining() / ScriptStep::kRecordSize, kMaxSteps));
    for (ScriptStep& step : mSteps) step.Read(in, *this);
}

Error ScriptStepList::Save(const HBPosition& position, const HBAbstractKey& key) {
    HBCharOStream out(position, key);
    for (ScriptStep& step : mSteps) {
        GenerateUUID(step.MakeDataKey(*this), false);
        if (!step.Write(out, *this)) break;
    }
    return out.Close();
}

void ScriptStepList::Unload() {
    // An unloaded list keeps no room for its steps.
    std::vector<ScriptStep>().swap(mSteps);
    MarkUnloaded();
}

bool ScriptStepList::DoRecover(Task& task, RecoverInfo& info) {
    bool changed = false;
    for (ScriptStep& step : mSteps) changed |= step.DoRecover(task, info, *this);
    return changed;
}

}  // namespace Zelto
