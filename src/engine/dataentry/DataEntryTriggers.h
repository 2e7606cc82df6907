#pragma once

#include "datacore/schema/DBSortSpec.h"
#include "engine/runtime/TriggerAction.h"

#include <optional>

// The operations of data entry that wait for a trigger script. Each repeats its operation on the window's model, asks
// no question again, and hands its error to the session.

namespace Zelto {

/// Its errors are dropped.
class SaveFieldTrigger : public TriggerAction {
public:
    explicit SaveFieldTrigger(bool retryStep) : mRetryStep(retryStep) {}
    void PerformAction(TFWindowModel& window) override;
    bool RetryScriptStep() const override { return mRetryStep; }

private:
    bool mRetryStep;
};

class AbortTrigger : public TriggerAction {
public:
    void PerformAction(TFWindowModel& window) override;
};

class CommitTrigger : public TriggerAction {
public:
    void PerformAction(TFWindowModel& window) override;
};

class GotoNextObjectTrigger : public TriggerAction {
public:
    GotoNextObjectTrigger(bool retry, bool forward, bool fieldsOnly, bool scriptOverride)
        : mRetry(retry), mForward(forward), mFieldsOnly(fieldsOnly), mScriptOverride(scriptOverride) {}
    void PerformAction(TFWindowModel& window) override;

private:
    bool mRetry;
    bool mForward;
    bool mFieldsOnly;
    bool mScriptOverride;
};

class GotoNextRowTrigger : public TriggerAction {
public:
    explicit GotoNextRowTrigger(bool forward) : mForward(forward) {}
    void PerformAction(TFWindowModel& window) override;

private:
    bool mForward;
};

class DeleteRowTrigger : public TriggerAction {
public:
    explicit DeleteRowTrigger(bool portalRow) : mPortalRow(portalRow) {}
    void PerformAction(TFWindowModel& window) override;
    bool IsForPortalRow() const { return mPortalRow; }

private:
    bool mPortalRow;
};

class FindRecordsTrigger : public TriggerAction {
public:
    FindRecordsTrigger(bool constrain, bool extend) : mConstrain(constrain), mExtend(extend) {}
    void PerformAction(TFWindowModel& window) override;

private:
    bool mConstrain;
    bool mExtend;
};

class SortRecordsTrigger : public TriggerAction {
public:
    /// `order` is copied, and may be null.
    SortRecordsTrigger(bool ask, const DBSortSpec* order);
    void PerformAction(TFWindowModel& window) override;

private:
    std::optional<DBSortSpec> mOrder;
    bool mAsk;
};

}  // namespace Zelto
