#pragma once

#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "support/basekit/Sandbox.h"

#include <functional>
#include <memory>
#include <vector>

namespace Zelto::Test {

/// A real, new database file in a temporary folder, open with full access. It throws when that cannot be done, which
/// fails the test.
class TempDatabase {
public:
    using SessionFactory = std::function<std::unique_ptr<DBSession>()>;

    /// `makeSession` supplies sessions of a subclass, whose files then have its class of file user.
    explicit TempDatabase(const Locale& locale = Locale(), SessionFactory makeSession = {});
    ~TempDatabase();

    DBFileUser& File() const { return *mFile; }
    DBFileUser* operator->() const { return mFile.get(); }
    const std::shared_ptr<DBFileUser>& SharedFile() const { return mFile; }
    DBSession& Session() const { return *mSessions.front(); }
    const UniversalPath& Path() const { return mPath; }
    const TempFolder& Folder() const { return mFolder; }

    /// Ends every session, so that the file is really closed, and starts a new one without files. Catalogs and
    /// members made before must not be used again.
    void Close();
    /// Close, then opens the file again and returns the error of that.
    Error TryReopen(const DBAuthenticationInfo& credentials = {}, const DBOpenOptions& options = {});
    DBFileUser& Reopen(const DBAuthenticationInfo& credentials = {}, const DBOpenOptions& options = {});
    /// Opens the file in a further session, which lasts until Close.
    DBFileUser& OpenInNewSession(const DBAuthenticationInfo& credentials = {});
    /// Close, then recovers the file into Folder() / `name`, which Session() can then open. Gives the text of the log.
    std::string Recover(const std::string& name);

private:
    DBSession& AddSession();

    TempFolder mFolder;
    UniversalPath mPath;
    SessionFactory mMakeSession;
    std::vector<std::unique_ptr<DBSession>> mSessions;
    std::shared_ptr<DBFileUser> mFile;
    /// Closed users are kept, so that objects made on them can still be destroyed.
    std::vector<std::shared_ptr<DBFileUser>> mAllUsers;
};

}  // namespace Zelto::Test
