#pragma once

#include "basekit/thread/TaskHandler.h"
#include "engine/runtime/SMSession.h"

namespace Zelto {

/// Stops the long operations of a thread once its session has been asked to abort.
class SMTaskHandler : public TaskHandler {
public:
    explicit SMTaskHandler(const SMSession& session) : mSession(session) {}

    bool Continue(Task& task) override { return TaskHandler::Continue(task) && !mSession.IsAbortRequested(); }

private:
    const SMSession& mSession;
};

}  // namespace Zelto
