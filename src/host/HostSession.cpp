#include "host/HostSession.h"

#include "datacore/file/DBFile.h"
#include "engine/addon/IAddonManager.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/session/TFFileUser.h"
#include "host/HostError.h"
#include "host/HostScriptRuntime.h"
#include "host/TableMaker.h"
#include "strings/host.h"

namespace Zelto {
namespace {

/// What a new file holds beyond its default contents.
Error FillNewFile(DBFileUser& user) { return TableMaker::ShowFirstTable(static_cast<TFFileUser&>(user)); }

}  // namespace

HostSession::HostSession(const DBAuthenticationInfo& credentials, NoticeHandler onNotice)
    : SMSession(true, credentials), mOnNotice(std::move(onNotice)) {}

HostSession::~HostSession() {
    FlushErrorCache(true);
    Shutdown();
    // The session's add-on managers hold its template director, which has gone with the script runtime.
    IAddonManager::DISPOSE(this);
}

Error HostSession::Open(const UniversalPath& path, std::shared_ptr<TFFileUser>& file, const DBOpenOptions& options,
                        const unistring& name) {
    FileUserPtr user;
    DBOpenOptions opening = options;
    if (!opening.wait) opening.wait = mFileWait;
    if (Error refused = HostError::NotUTF8({&path})) return refused;
    const Error error = OpenFileUser(path, user, DBAuthenticationInfo::sEmptyInfo, opening);
    file = std::static_pointer_cast<TFFileUser>(user);
    return HostError::About(StringId::kHostFileSubject, name.empty() ? path.GetCommandLineFormat() : name, error);
}

Error HostSession::Create(const UniversalPath& path) {
    if (Error refused = HostError::NotUTF8({&path})) return refused;
    const Error error = CreateFileWhenComplete(path, Locale(), FillNewFile);
    return HostError::About(StringId::kHostFileSubject, path.GetCommandLineFormat(), error);
}

Error HostSession::Recover(const UniversalPath& damaged, const UniversalPath& target, Task& task, RecoverInfo& info) {
    if (Error refused = HostError::NotUTF8({&damaged, &target})) return refused;
    return RecoverFile(damaged, target, task, info);
}

Error HostSession::OpenLayout(TFFileUser& file, const unistring& layoutName, TFWindowModel*& window) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    const TFLayoutCatalog& layouts = file.GetLayoutCatalog();
    HBAbstractKey key;
    Error error;
    if (!layoutName.empty()) {
        if (!layouts.GetKeyByName(layoutName, key) || layouts.IsLayoutFolder(key)) {
            error = Error::kLayoutMissing;
        } else if (!layouts.HasAccessToMember(key)) {
            return HostError::Refusal(file, StringId::kHostLacksLayout, layoutName);
        } else if (layouts.GetLayoutDataAccess(key) < DBAccessLevel::kReadOnly) {
            return HostError::Refusal(file, StringId::kHostLacksLayoutRecords, layoutName);
        }
    }
    if (!error) {
        window = OpenWindow(file, nullptr, nullptr, nullptr, false, false, layoutName.empty() ? nullptr : &key);
        if (!window) error = Error::kWindowMissing;
    }
    return HostError::About(StringId::kHostLayoutSubject, layoutName, error);
}

void HostSession::Notify(const unistring& line) const {
    if (mOnNotice) mOnNotice(line);
}

void HostSession::HandleError(const DBError& error, const AlertContext& context) const {
    mShownError.KeepFirst(error);
    SMSession::HandleError(error, context);
}

DBError HostSession::FinishFileUserObject(DBFileUser& user, bool isNewFile) {
    if (DBFile* file = user.GetFile()) {
        file->SetFlag(DBFile::kNoSavedFoundSets, true);
        file->SetFlag(DBFile::kStateWritable, false);
    }
    return SMSession::FinishFileUserObject(user, isNewFile);
}

std::unique_ptr<ScriptRuntimeBase> HostSession::CreateScriptRuntime() const {
    return std::make_unique<HostScriptRuntime>(const_cast<HostSession&>(*this));
}

void HostSession::LogError(const unistring&, const unistring& code, const unistring& message) {
    const unistring reason = DBError(static_cast<int>(code.StringToNum())).GetErrorString();
    Notify(FormatLocalized(StringId::kHostErrorLine, {message + u": " + reason, code}));
}

}  // namespace Zelto
