#pragma once

#include <cstdint>

#include "engine/script/ScriptStepList.h"

namespace Zelto {

class TFScript;

/// A step list, which may be absent, and a place in it. It starts before the first step.
class ScriptStepListIter {
public:
    ScriptStepListIter() = default;
    explicit ScriptStepListIter(ScriptStepList& list) : mList(&list) {}
    /// Loads the script's steps when they are not loaded.
    explicit ScriptStepListIter(TFScript& script);

    ScriptStepList* GetList() const { return mList.get(); }
    ScriptStepList* operator->() const { return mList.get(); }
    ScriptStepList& operator*() const { return *mList; }
    int16_t GetCount() const { return mList ? mList->GetCount() : int16_t{0}; }

    /// -1 before the first step, and the count after the last.
    int16_t GetCurrentIndex() const { return mIndex; }
    /// Anything but -1 and the index of a step moves past the last one.
    void SetCurrentIndex(int index);
    /// Moves on, and tells whether there is a step.
    bool Next();
    /// Null when not on a step.
    ScriptStep* GetCurrentStep() const { return GetStep(mIndex); }

    // An index outside the list answers false, and changes nothing.
    bool IsStepEnabled(int index) const;
    bool GetBreakpoint(int index) const;
    void SetBreakpoint(int index, bool on);
    bool HasBreakpoint() const;
    void ClearBreakpoints();

private:
    ScriptStep* GetStep(int index) const { return mList ? mList->GetStepPtr(index) : nullptr; }

    RefCountedObjPtr<ScriptStepList> mList;
    int16_t mIndex = -1;
};

}  // namespace Zelto
