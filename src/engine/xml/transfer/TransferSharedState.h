#pragma once

#include <memory>

#include "basekit/text/unistring.h"

namespace Zelto {

class DotStringsManager;
class Task;

/// The progress of one transfer: a task that its owner attaches, possibly shared with other transfers of the same
/// operation, and the text shown with it. Object and record transfers differ only in the answer without a task.
class TransferProgress {
public:
    /// `answerWithoutTask` is what IncrementTaskStep answers, and the opposite of what TaskIsAborted answers, while no
    /// task is attached.
    explicit TransferProgress(bool answerWithoutTask) : mAnswerWithoutTask(answerWithoutTask) {}

    void SetTask(std::shared_ptr<Task> task) { mTask = std::move(task); }
    const std::shared_ptr<Task>& GetTask() const { return mTask; }

    /// Begins the task and re-arms it, with its own range and progress, under the text.
    void BeginTask(const unistring& text);
    void EndTask();
    /// Advances the task by one; false when it is cancelled or refuses.
    bool IncrementTaskStep();
    bool TaskIsAborted() const;

private:
    void Rearm();

    std::shared_ptr<Task> mTask;
    unistring mTaskText;
    bool mAnswerWithoutTask;
};

/// The localised names of one transfer, through the strings manager of a template or an add-on. Every question has an
/// answer without a manager.
class TransferStringMap {
public:
    void SetStringsManager(std::shared_ptr<DotStringsManager> manager) { mStrings = std::move(manager); }
    const std::shared_ptr<DotStringsManager>& GetStringsManager() const { return mStrings; }

    /// The text of the id; the id itself when it is empty or unknown, or there is no manager.
    unistring GetValueFromMap(const unistring& id) const;
    /// What to write in place of the value (DotStringsManager::SetValueToMap).
    unistring SetValueToMap(const unistring& key, const unistring& value, bool add) const;
    bool UpdateMapValue(const unistring& key, const unistring& value) const;
    /// Whether the manager holds the text as a value. The names of this and HasMapValue are crossed, and callers rely
    /// on that.
    bool HasMapKey(const unistring& text) const;
    /// Whether the manager holds the text as an id.
    bool HasMapValue(const unistring& text) const;
    /// Empty without a manager.
    unistring GetKeyFromMap(const unistring& text) const;

private:
    std::shared_ptr<DotStringsManager> mStrings;
};

}  // namespace Zelto
