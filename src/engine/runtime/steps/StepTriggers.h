#pragma once

#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/Keys.h"
#include "engine/runtime/TriggerAction.h"
#include "engine/session/TriggerFlags.h"

#include <cstdint>

// The deferred actions of script steps. None does anything itself: the step is run again, and finds here what it had
// worked out the first time.

namespace Zelto {

class ScriptedTrigger : public TriggerAction {
public:
    using TriggerAction::PerformAction;
    void PerformAction(TFWindowModel&) override {}
};

/// Go to Record and Go to Portal Row.
struct GotoValueTrigger : ScriptedTrigger {
    explicit GotoValueTrigger(int64_t row) : value(row) {}

    int64_t value;
};

struct GotoRelatedTrigger : ScriptedTrigger {
    GotoRelatedTrigger(const HBAbstractKey& relatedRow, TriggerFlags triggers, const HBAbstractKey& targetLayout)
        : row(relatedRow), flags(triggers), layout(targetLayout) {}

    HBAbstractKey row;
    /// The triggers that are due for what the step has changed so far.
    TriggerFlags flags;
    HBAbstractKey layout;
};

struct SortRecordsByFieldTrigger : ScriptedTrigger {
    explicit SortRecordsByFieldTrigger(const DBFieldSpec& sortField) : field(sortField) {}

    DBFieldSpec field;
};

struct DoFindMatchingRecordsTrigger : ScriptedTrigger {};

}  // namespace Zelto
