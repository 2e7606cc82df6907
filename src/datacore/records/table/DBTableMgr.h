#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "datacore/store/Keys.h"

namespace Zelto {

class DBFileUser;
class DBSession;
class DBTableProxy;
class RelationGraph;

/// The table proxies of one file user. Thread-safe.
class DBTableMgr {
public:
    static DBTableMgr& Of(const DBFileUser& file);
    explicit DBTableMgr(DBFileUser& file);
    ~DBTableMgr();

    /// See DBFileUser::GetTableProxy.
    DBTableProxy& GetTableProxy(const HBAbstractKey& table);
    /// Those of the file's own tables that have been asked for.
    std::vector<std::shared_ptr<DBTableProxy>> GetTableProxies() const;

    /// Delivers the record notices that wait, for the file or for every file of a session.
    void ProcessNotifications();
    static void ProcessNotifications(DBSession& session);

    /// Has the rights and the relationships read again, and files that could not be opened tried again.
    void ClearCachedAccess();

    /// For the record layer.
    std::shared_ptr<const RelationGraph> GetGraph();
    /// Whether an occurrence was last found to lead to `proxy`. It opens no file.
    bool IsKnownAs(const HBAbstractKey& table, const DBTableProxy& proxy) const;

private:
    struct State;

    std::shared_ptr<DBTableProxy> Resolve(const HBAbstractKey& table);
    std::shared_ptr<DBTableProxy> GetOwnProxy(const HBAbstractKey& baseTable);
    void Close();

    DBFileUser& mFile;
    std::unique_ptr<State> mState;
};

}  // namespace Zelto
