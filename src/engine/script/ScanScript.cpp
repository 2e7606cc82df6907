#include "engine/script/ScanScript.h"

#include <algorithm>
#include <vector>

#include "basekit/core/ErrorString.h"
#include "datacore/resource/DBResource.h"
#include "engine/script/ScriptStepListIter.h"
#include "strings/scripts.h"

namespace Zelto {
namespace {

constexpr int kNoLoop = -1;

/// Follows the blocks of a script, step by step. The open blocks are a stack of its own, since a pasted script may
/// nest as deep as it is long.
class StructureScanner {
public:
    /// With `passOverTransactions`, an Open Transaction within a transaction and a Commit Transaction outside its
    /// own block fit: the runtime refuses them as they come, and they move no other step.
    StructureScanner(ScriptStepList& steps, bool passOverTransactions)
        : mSteps(steps), mPassOverTransactions(passOverTransactions) {}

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
            case StepId::kOpenTransaction:
                if (mInTransaction) return mPassOverTransactions;
                mInTransaction = true;
                return Open(index);
            case StepId::kCommitTransaction: return CloseTransaction(index) || mPassOverTransactions;
            case StepId::kGoToRecord:
            case StepId::kGoToPortalRow:
                if (!AddExit(index)) SetJump(index, kNoLoop);
                return true;
            default: return true;
        }
    }

    bool InBlock() const { return !mBlocks.empty(); }
    /// The step that opens the outermost block that is still open.
    int FirstOpen() const { return mBlocks.front().front(); }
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
    const bool mPassOverTransactions;
};

/// The outcome of a scan, with the index of the step that did not fit.
struct Scan {
    Error error;
    int step = -1;
    bool unclosed = false;
};

Scan ScanSteps(const ScriptStepListIter& steps, int& cursor, bool passOverTransactions) {
    if (!steps.GetList()) return {};
    StructureScanner scanner(*steps, passOverTransactions);
    for (cursor = std::max(cursor, 0); cursor < steps.GetCount();) {
        if (!scanner.Take(cursor++)) return {Error::kScriptStructureInvalid, cursor - 1};
    }
    if (!scanner.InBlock()) return {};
    return {scanner.InTransaction() ? Error::kScriptStructureInvalid : Error::kScriptBlockNotClosed,
            scanner.FirstOpen(), true};
}

}  // namespace

Error ScanScript(const ScriptStepListIter& steps) {
    int cursor = 0;
    return ScanScript(steps, cursor);
}

Error ScanScript(const ScriptStepListIter& steps, int& cursor) { return ScanSteps(steps, cursor, false).error; }

Error CheckScriptBlocks(const ScriptStepListIter& steps) {
    int cursor = 0;
    const Scan scan = ScanSteps(steps, cursor, true);
    // A block left open ends where the script ends.
    if (!scan.error || scan.unclosed) return {};
    return ErrorString(scan.error.GetCode(),
                       FormatLocalized(StringId::kScriptStepDoesNotFit,
                                       {unistring::NumToString(scan.step + 1), (*steps)[scan.step].GetName()}));
}

Error FindUnclosedBlock(const ScriptStepListIter& steps) {
    int cursor = 0;
    const Scan scan = ScanSteps(steps, cursor, true);
    if (scan.error != Error::kScriptBlockNotClosed) return {};
    return ErrorString(scan.error.GetCode(),
                       FormatLocalized(StringId::kScriptBlockLeftOpen,
                                       {unistring::NumToString(scan.step + 1), (*steps)[scan.step].GetName()}));
}

}  // namespace Zelto
