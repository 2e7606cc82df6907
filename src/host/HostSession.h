#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "engine/runtime/SMSession.h"

namespace Zelto {

/// A session without a screen, whose scripts can also import, export and open files. Its windows start from all
/// records, unsorted, and it leaves the found sets and settings that a file has saved as they are. Its operations on a
/// user of a file that it has closed (`CloseFileUser`), like every other operation of the host on one, refuse it as
/// not open (HostError::NotOpen) before they touch anything.
class HostSession : public SMSession {
public:
    /// Is told, a line at a time, of warnings and of the errors that scripts meet.
    using NoticeHandler = std::function<void(const unistring&)>;

    explicit HostSession(const DBAuthenticationInfo& credentials = DBAuthenticationInfo::sEmptyInfo,
                         NoticeHandler onNotice = {});
    ~HostSession() override;

    /// How long its commands wait for other processes that have their files, where an opening gives no wait of its own;
    /// unset, the default of each access (FileHandle::DefaultWait).
    void SetFileWait(std::optional<std::chrono::milliseconds> wait) { mFileWait = wait; }
    std::optional<std::chrono::milliseconds> GetFileWait() const { return mFileWait; }

    /// Errors name the file, or `name` where it is given, such as the file that a staged copy stands in for. Open,
    /// Create and Recover refuse a path made of bytes that are not UTF-8 (UniversalPath::IsNotUTF8) with
    /// kInvalidName, showing its bytes, before any file is touched.
    Error Open(const UniversalPath& path, std::shared_ptr<TFFileUser>& file, const DBOpenOptions& options = {},
               const unistring& name = {});
    /// A new file, with a layout on its table. Never overwrites.
    Error Create(const UniversalPath& path);
    /// Recovers `damaged` into the new file `target`; when nothing of it can be read, `target` is made as Create makes
    /// a file. Errors do not name the file.
    Error Recover(const UniversalPath& damaged, const UniversalPath& target, Task& task, RecoverInfo& info);
    /// A window on the layout of that name, or without one on the file's default layout. It runs no trigger.
    Error OpenLayout(TFFileUser& file, const unistring& layoutName, TFWindowModel*& window);

    void Notify(const unistring& line) const;
    void HandleError(const DBError& error, const AlertContext& context = {}) const override;
    /// The first error that the library has wanted to show since the last call.
    Error TakeShownError() { return std::exchange(mShownError, {}); }

protected:
    DBError FinishFileUserObject(DBFileUser& user, bool isNewFile) override;
    std::unique_ptr<ScriptRuntimeBase> CreateScriptRuntime() const override;
    void LogError(const unistring& sessionName, const unistring& code, const unistring& message) override;

private:
    NoticeHandler mOnNotice;
    mutable Error mShownError;
    std::optional<std::chrono::milliseconds> mFileWait;
};

}  // namespace Zelto
