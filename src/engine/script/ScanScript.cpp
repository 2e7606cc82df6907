#include "engine/script/ScanScript.h"

#include <algorithm>
#include <vector>

#include "engine/script/ScriptStepListIter.h"

namespace Zelto {
namespace {

constexpr int kNoLoop = -1;

/// Follows the blocks of a script, step by step. The open blocks are a stack of its own, since a pasted script may
/// nest as deep as it is long.
class StructureScanner {
public:
    explicit StructureScanner(ScriptStepList& steps) : mSteps(steps) {}

    /// False when the step does not fit.
    bool Take(int index) {
        const ScriptStep& step = mSteps[index];
        if (!step.IsStepEnabled() || step.IsStepObsolete(mSteps)) return true;

        switch (step.Id()) {
            case StepId::kIf: return Open(index);
            case StepId::kElseIf:
            case StepId::kElse: return Branch(index);
            case StepId::kEndIf: return CloseIf(index);
            case StepId::kLoop: return OpenLoop(index);
            case StepId::kExitLoopIf: return AddExit(index);
            case StepId::kEndLoop: return CloseLoop(index);
            case StepId::kOpenTransaction: return !std::exchange(mInTransaction, true) && Open(index);
            case StepId::kCommitTransaction: return CloseTransaction(index);
            case StepId::kGoToRecord:
            case StepId::kGoToPortalRow:
                if (!AddExit(index)) SetJump(index, kNoLoop);
                return true;
            default: return true;
        }
    }

    bool InBlock() const { return !mBlocks.empty(); }
    bool InTransaction() const { return mInTransaction; }

private:
    /// The indexes of a block's steps so far: the one that opened it, then its branches.
    using Block = std::vector<int>;

    bool Open(int index) {
        mBlocks.push_back({index});
        return true;
    }

    /// Whether the last part of the innermost block begins with such a step.
    bool IsInside(StepId id) const { return InBlock() && mSteps[mBlocks.back().back()].Id() == id; }

    bool Branch(int index) {
        if (!IsInside(StepId::kIf) && !IsInside(StepId::kElseIf)) return false;
        Link(mBlocks.back().back(), index);
        mBlocks.back().push_back(index);
        return true;
    }

    bool CloseIf(int index) {
        if (!IsInside(StepId::kIf) && !IsInside(StepId::kElseIf) && !IsInside(StepId::kElse)) return false;
        Link(mBlocks.back().back(), index);
        for (int branch : mBlocks.back()) {
            if (mSteps[branch].Id() == StepId::kElseIf) SetJump(branch, index);
        }
        mBlocks.pop_back();
        return true;
    }

    bool OpenLoop(int index) {
        Link(index, index);
        mLoopExits.emplace_back();
        return Open(index);
    }

    bool AddExit(int index) {
        if (mLoopExits.empty()) return false;
        mLoopExits.back().push_back(index);
        return true;
    }

    bool CloseLoop(int index) {
        if (!IsInside(StepId::kLoop)) return false;
        const int loop = mBlocks.back().front();
        Link(index, loop);
        Link(loop, index);
        for (int exit : mLoopExits.back()) {
            if (mSteps[exit].Id() == StepId::kExitLoopIf) {
                Link(exit, index);
            } else {
                SetJump(exit, index);
            }
        }
        mLoopExits.pop_back();
        mBlocks.pop_back();
        return true;
    }

    bool CloseTransaction(int index) {
        if (!IsInside(StepId::kOpenTransaction)) return false;
        Link(mBlocks.back().front(), index);
        Link(index, index);
        mInTransaction = false;
        mBlocks.pop_back();
        return true;
    }

    void Link(int index, int target) {
        mSteps[index].SetExternalID(static_cast<int16_t>(target));
        mSteps[index].SetStateFlag(ScriptStep::kChanged, true);
    }

    void SetJump(int index, int32_t target) {
        mSteps[index].SetNumericData(mSteps, target, ScriptStep::kJumpSlot);
        mSteps[index].SetStateFlag(ScriptStep::kChanged, true);
    }

    ScriptStepList& mSteps;
    std::vector<Block> mBlocks;
    std::vector<std::vector<int>> mLoopExits;  // For each open loop, the steps that leave it.
    bool mInTransaction = false;
};

}  // namespace

Error ScanScript(const ScriptStepListIter& steps) {
    int cursor = 0;
    return ScanScript(steps, cursor);
}

Error ScanScript(const ScriptStepListIter& steps, int& cursor) {
    if (!steps.GetList()) return {};
    StructureScanner scanner(*steps);
    for (cursor = std::max(cursor, 0); cursor < steps.GetCount();) {
        if (!scanner.Take(cursor++)) return Error::kScriptStructureInvalid;
    }
    if (scanner.InTransaction()) return Error::kScriptStructureInvalid;
    return scanner.InBlock() ? Error::kScriptBlockNotClosed : Error::kNone;
}

}  // namespace Zelto
