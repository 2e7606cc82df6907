/*
 * Counts nested Begin and End calls and passes progress to a handler, which can stop the task. The
 * handler is looked up at each report: the one given, or else that of the current thread. Once a
 * handler refuses to continue, mStopped keeps that answer.
 */
#include "basekit/thread/Task.h"

#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"

namespace Zelto {

Task::Task(int messageID, int options, int64_t start, int64_t end, TaskHandler* handler)
    : mMessageID(messageID), mOptions(options), mStart(start), mEnd(end), mCurrent(start), mHandler(handler) {}

// Three open Begins take three Ends here, of which the handler hears the last.
Task::~Task() {
    while (IsBegun()) End();
}

void Task::Begin() {
    if (mBeginCount++ > 0) return;
    if (TaskHandler* handler = GetHandler()) handler->Begin(*this);
}

void Task::Begin(const unistring& title) {
    mTitle = title;
    Begin();
}

void Task::End() {
    // An End without a Begin is ignored, which keeps the unsigned count from wrapping below zero.
    if (!IsBegun() || --mBeginCount > 0) return;
    if (TaskHandler* handler = GetHandler()) handler->End(*this);
}

bool Task::Continue(int64_t value) {
    mCurrent = value;
    if (mStopped) return false;
    TaskHandler* handler = GetHandler();
    mStopped = handler && !handler->Continue(*this);
    return !mStopped;
}

// Leaves mStopped and mBeginCount as they are, so a stopped task stays stopped in its new range.
void Task::Reset(int64_t start, int64_t end) {
    mStart = mCurrent = start;
    mEnd = end;
}

void Task::Reset(int64_t start, int64_t end, int64_t value, const unistring& title) {
    Reset(start, end);
    mCurrent = value;
    mTitle = title;
}

bool Task::IsAborted() const {
    const TaskHandler* handler = GetHandler();
    return mStopped || (handler && (handler->IsCancelled() || handler->IsTerminated()));
}

TaskHandler* Task::GetHandler() const { return mHandler ? mHandler : Thread::CurrentThread().GetTaskHandler(); }

}  // namespace Zelto
