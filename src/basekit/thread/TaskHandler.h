#pragma once

#include <atomic>

namespace Zelto {

class Task;

/// Hears of the long operations of a thread and decides whether they go on. A host subclasses it to show progress.
class TaskHandler {
public:
    virtual ~TaskHandler() = default;

    virtual void Begin(Task&) {}
    /// Called for every step of a task, so it must be cheap. False stops the task.
    virtual bool Continue(Task&) { return !IsTerminated() && !IsCancelled(); }
    virtual void End(Task&) {}

    /// Asks all work under this handler to stop for good. Any thread may call it.
    void SetTerminated(bool terminated) { mTerminated = terminated; }
    bool IsTerminated() const { return mTerminated; }

    /// The user's wish to stop the work in hand; whoever sets it clears it. Any thread may call it.
    void SetCancelled(bool cancelled) { mCancelled = cancelled; }
    bool IsCancelled() const { return mCancelled; }

private:
    std::atomic<bool> mTerminated{false};
    std::atomic<bool> mCancelled{false};
};

}  // namespace Zelto
