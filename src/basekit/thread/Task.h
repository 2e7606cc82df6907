#pragma once

#include <cstdint>

#include "basekit/text/unistring.h"

namespace Zelto {

class TaskHandler;

/// The progress of one long operation, and the place where it learns that it should stop. Tasks nest. The range may be
/// empty or count down. Not thread-safe.
class Task {
public:
    /// The option with which a host offers the user a way to cancel.
    static constexpr int kCancellable = 1;
    static constexpr int64_t kUnknownEnd = -1;

    /// `messageID` names the text that a host shows. Without a handler, the task reports to that of the thread on
    /// which it runs, if there is one.
    explicit Task(int messageID = 0, int options = kCancellable, int64_t start = 0, int64_t end = 0,
                  TaskHandler* handler = nullptr);
    /// Ends the task if it is still begun.
    virtual ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    /// May be repeated; the handler hears only the first `Begin` and the `End` that matches it.
    void Begin();
    void Begin(const unistring& title);
    void End();

    /// Reports the new progress. False means stop, and every later call says so too.
    bool Continue(int64_t value);
    bool Continue() { return Continue(mCurrent); }
    /// Continues with the progress plus one.
    bool Step() { return Continue(mCurrent + 1); }

    /// Sets a new range, with the progress at its start.
    void Reset(int64_t start, int64_t end);
    void Reset(int64_t start, int64_t end, int64_t value, const unistring& title);

    /// Whether the task was told to stop or its handler is cancelled or terminated.
    bool IsAborted() const;
    bool IsBegun() const { return mBeginCount > 0; }

    int GetMessageID() const { return mMessageID; }
    int GetOptions() const { return mOptions; }
    int64_t GetStart() const { return mStart; }
    int64_t GetEnd() const { return mEnd; }
    int64_t GetCurrent() const { return mCurrent; }
    const unistring& GetTitle() const { return mTitle; }
    /// May be null.
    TaskHandler* GetHandler() const;

private:
    int mMessageID;
    int mOptions;
    int64_t mStart;
    int64_t mEnd;
    int64_t mCurrent;
    TaskHandler* mHandler;
    unistring mTitle;
    unsigned mBeginCount = 0;
    bool mStopped = false;
};

}  // namespace Zelto
