#pragma once

#include "basekit/core/RefCountedObj.h"
#include "basekit/text/unistring.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBVarMap.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Zelto {

class DBCatalogItemList;
class ScriptStackElement;
class ScriptStep;

/// What has been read of one step's stored data, so that a step in a loop reads and compiles nothing twice.
class StepCache {
public:
    /// Null when the slot has none. `frame` holds the step's data. Looked up here, as a step in a loop asks for its
    /// calculations on every round.
    DBCalcFormula* GetCalculation(const ScriptStep& step, const ScriptStackElement& frame, int16_t slot) {
        for (const auto& [cachedSlot, formula] : mCalculations) {
            if (cachedSlot == slot) return formula.get();
        }
        return LoadCalculation(step, frame, slot);
    }
    /// Whether the step may not run, as no longer supported. Fixed for the step, except where a debugging switch
    /// decides.
    bool IsObsolete(const ScriptStep& step, const DBCatalogItemList& list) {
        if (mObsolete) return *mObsolete;
        return LoadObsolete(step, list);
    }
    /// The index in the step's jump slot.
    uint32_t GetJump(const ScriptStep& step, const DBCatalogItemList& list);
    /// The variable of a Set Variable step; null when its name is not valid.
    const DBVarMap::Key* GetVariable(const ScriptStep& step, const DBCatalogItemList& list, int64_t repetition);
    /// Where that variable was last stored.
    DBVarMap::Slot* GetVariableSlot() { return &mVariableSlot; }

private:
    bool LoadObsolete(const ScriptStep& step, const DBCatalogItemList& list);
    DBCalcFormula* LoadCalculation(const ScriptStep& step, const ScriptStackElement& frame, int16_t slot);

    std::vector<std::pair<int16_t, RefCountedObjPtr<DBCalcFormula>>> mCalculations;
    std::optional<bool> mObsolete;
    std::optional<uint32_t> mJump;
    std::optional<unistring> mVariableName;
    std::optional<DBVarMap::Key> mVariable;
    DBVarMap::Slot mVariableSlot;
};

}  // namespace Zelto
