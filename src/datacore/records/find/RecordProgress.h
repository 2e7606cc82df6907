#pragma once

#include <optional>

#include "basekit/thread/Task.h"

namespace Zelto {

/// Shows the progress of a walk over records, and learns that it is cancelled. A short walk makes no task.
class RecordProgress {
public:
    explicit RecordProgress(int64_t total) : mTotal(total) {}

    /// Once for each record; false means stop.
    bool Step() { return ++mDone % kRecordsPerReport != 0 || Report(); }

    /// Reports at once, as after a long piece of work; false means stop.
    bool Report() {
        if (!mTask) mTask.emplace(0, Task::kCancellable, 0, mTotal).Begin();
        return mTask->Continue(mDone);
    }

private:
    static constexpr int64_t kRecordsPerReport = 4096;

    int64_t mTotal;
    int64_t mDone = 0;
    std::optional<Task> mTask;
};

}  // namespace Zelto
