/*
 * Declares three actions for closing a window, a file or all files later on. Each accepts a window
 * or a file as its context, and the window and file closes keep no owning reference to their
 * target.
 */
#pragma once

#include "engine/runtime/TriggerAction.h"

#include <cstdint>
#include <memory>

// What is left of a close when it has to wait for a trigger script. Errors are dropped.

namespace Zelto {

class TFFileUser;
class TFSession;
class TFWindowModel;

class CloseWindowTrigger : public TriggerAction {
public:
    CloseWindowTrigger(bool lastWindow, uint32_t windowID) : mLastWindow(lastWindow), mWindowID(windowID) {}

    void PerformAction(TFWindowModel& window) override;
    void PerformAction(TFFileUser* file) override;
    bool IsTheSameAction(const TriggerAction* other) const override;

private:
    void CloseIn(TFSession& session) const;

    // Read only when the action is performed on a file; the window form and the comparison ignore
    // it.
    bool mLastWindow;
    uint32_t mWindowID;
};

class CloseFileTrigger : public TriggerAction {
public:
    explicit CloseFileTrigger(const TFFileUser& file);

    void PerformAction(TFWindowModel&) override { Close(); }
    void PerformAction(TFFileUser*) override { Close(); }
    bool IsTheSameAction(const TriggerAction* other) const override;

private:
    void Close() const;

    // Weak, so that a waiting close does not keep the file open.
    std::weak_ptr<TFFileUser> mFile;
};

class CloseAllFilesTrigger : public TriggerAction {
public:
    explicit CloseAllFilesTrigger(TFSession& session) : mSession(session) {}

    void PerformAction(TFWindowModel&) override;
    void PerformAction(TFFileUser*) override;
    bool IsTheSameAction(const TriggerAction* other) const override;

private:
    // A plain reference: the session must outlive the trigger.
    TFSession& mSession;
};

}  // namespace Zelto
