#pragma once

#include "datacore/store/DBError.h"
#include "datacore/store/Keys.h"
#include "engine/runtime/TriggerAction.h"

#include <cstdint>

namespace Zelto {

/// A move to a layout object that waits for a trigger script.
class GotoObjectTrigger : public TriggerAction {
public:
    static constexpr int64_t kNoRow = -1;

    /// `newRow` is the record to select on the way.
    GotoObjectTrigger(const HBAbstractKey& object, int16_t repetition, int64_t portalRow, int64_t newRow = kNoRow)
        : mObject(object), mRepetition(repetition), mPortalRow(portalRow), mNewRow(newRow) {}

    const HBAbstractKey& GetObjectKey() const { return mObject; }
    int16_t GetRepetition() const { return mRepetition; }
    int64_t GetPortalRow() const { return mPortalRow; }
    int64_t GetNewRow() const { return mNewRow; }

    DBError GotoObject(TFWindowModel& window) const;
    using TriggerAction::PerformAction;
    /// An error goes to the session.
    void PerformAction(TFWindowModel& window) override;

private:
    HBAbstractKey mObject;
    int16_t mRepetition;
    int64_t mPortalRow;
    int64_t mNewRow;
};

}  // namespace Zelto
