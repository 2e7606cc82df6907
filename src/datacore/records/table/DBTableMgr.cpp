/*
 * Finds the table proxy for a base table or an occurrence of one, and caches the answers along
 * with the relation graph for as long as the schema version stays the same. GetTableProxy looks in
 * the cache, then lets Resolve follow an occurrence to its file, where GetOwnProxy of that file's
 * manager makes or finds the proxy. The mutex is released around that work and the state checked
 * again afterwards. Callers get bare references, so proxies are kept in the state even when cached
 * answers are dropped.
 */
#include "datacore/records/table/DBTableMgr.h"

#include <set>

#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "datacore/records/storage/RecordEpoch.h"
#include "datacore/records/storage/RecordStore.h"
#include "datacore/records/table/RelationGraph.h"
#include "datacore/records/table/TableView.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/store/SqlDatabase.h"

namespace Zelto {

/// The mutex is taken under the database's lock, so nothing that needs that is done while it is held.
struct DBTableMgr::State {
    using ProxyPtr = std::shared_ptr<DBTableProxy>;

    /// Drops what was learnt from an earlier schema.
    void CatchUp() {
        // The caller holds the mutex. Only derived answers go; `own`, `unusable` and `borrowed`
        // stay, since references to their proxies may be in use. After Close there is no store to
        // ask, so nothing is compared.
        if (!records || version == records->GetSchemaVersion()) return;
        version = records->GetSchemaVersion();
        resolved.clear();
        graph.reset();
    }

    std::mutex mutex;
    RecordStore* records = nullptr;
    bool closed = false;
    uint64_t version = 0;
    std::map<HBAbstractKey, ProxyPtr> resolved;
    std::shared_ptr<const RelationGraph> graph;

    // A proxy that was handed out lives as long as the user does.
    std::map<HBAbstractKey, ProxyPtr> own;
    // One closed proxy for each error code, shared by the tables that fail with it.
    std::map<Error::Code, ProxyPtr> unusable;
    // Proxies that belong to the managers of other files, held here so that references returned
    // from GetTableProxy outlast those managers' own maps.
    std::set<ProxyPtr> borrowed;
};

DBTableMgr& DBTableMgr::Of(const DBFileUser& file) { return file.GetPart<DBTableMgr>(); }

DBTableMgr::DBTableMgr(DBFileUser& file) : mFile(file), mState(std::make_unique<State>()) {
    if (!file.GetFile()) return;
    mState->records = &RecordStore::Of(file);
    // Of two managers that are made at once only one is kept, so the action looks that one up.
    file.AtClose([&file] {
        if (DBTableMgr* tables = file.FindPart<DBTableMgr>()) tables->Close();
    });
}

DBTableMgr::~DBTableMgr() { Close(); }

void DBTableMgr::Close() {
    // Done before the mutex is taken: GetTableProxies locks it itself, and it is not recursive.
    for (const auto& proxy : GetTableProxies()) proxy->GetView().Close(Error::kFileClosing);
    const std::scoped_lock guard(mState->mutex);
    mState->closed = true;
    mState->records = nullptr;
    mState->resolved.clear();
    mState->graph.reset();
}

DBTableProxy& DBTableMgr::GetTableProxy(const HBAbstractKey& table) {
    std::unique_lock guard(mState->mutex);
    mState->CatchUp();
    if (const auto known = mState->resolved.find(table); known != mState->resolved.end()) {
        DBTableProxy& proxy = *known->second;
        // A KUnknown proxy is closed from the start, so a failed lookup is answered from the cache
        // until the schema changes or ClearCachedAccess is called. Another proxy whose view has
        // closed is looked up again instead.
        if (proxy.GetTableKey() == KUnknown || !proxy.GetView().IsClosed()) return proxy;
    }
    const uint64_t version = mState->version;
    // Resolve takes the mutex itself and may have to open another file, so it must run without it.
    guard.unlock();
    const State::ProxyPtr proxy = Resolve(table);
    guard.lock();
    // If another thread has caught up with a newer schema meanwhile, this answer may rest on the
    // old one. It is still returned, but not cached.
    if (mState->version == version) mState->resolved[table] = proxy;
    if (&proxy->GetFileUser() != &mFile) mState->borrowed.insert(proxy);
    return *proxy;
}

bool DBTableMgr::IsKnownAs(const HBAbstractKey& table, const DBTableProxy& proxy) const {
    const std::scoped_lock guard(mState->mutex);
    const auto known = mState->resolved.find(table);
    return known != mState->resolved.end() && known->second.get() == &proxy;
}

// Call without the mutex. A base table is served by this manager, an occurrence by the manager of
// the file that holds its base table; failures end in the shared closed proxy for their error.
std::shared_ptr<DBTableProxy> DBTableMgr::Resolve(const HBAbstractKey& table) {
    Error error;
    if (!mFile.GetFile()) {
        error = Error::kFileClosing;
    } else if (DBTableAlias::IsBaseTable(table)) {
        return GetOwnProxy(table);
    } else if (const DBTableAlias occurrence(mFile, table); DBTableAlias::IsBaseTable(occurrence.GetBaseTableKey())) {
        const DBFileUser* file = occurrence.GetBaseTableFile(&error);
        if (file) return Of(*file).GetOwnProxy(occurrence.GetBaseTableKey());
        error.KeepFirst(Error::kFileMissing);
    }
    error.KeepFirst(Error::kTableMissing);
    const std::scoped_lock guard(mState->mutex);
    State::ProxyPtr& proxy = mState->unusable[error.GetCode()];
    if (!proxy) {
        proxy = std::make_shared<DBTableProxy>(mFile, KUnknown);
        proxy->GetView().Close(error);
    }
    return proxy;
}

std::shared_ptr<DBTableProxy> DBTableMgr::GetOwnProxy(const HBAbstractKey& baseTable) {
    std::unique_lock guard(mState->mutex);
    if (const auto known = mState->own.find(baseTable); known != mState->own.end()) return known->second;
    const bool closed = mState->closed;
    guard.unlock();
    const State::ProxyPtr made = mFile.ResetTableProxy(baseTable);
    // A proxy that is first asked for after closing has missed the loop in Close, so its view is
    // closed here.
    if (closed) made->GetView().Close(Error::kFileClosing);
    const std::scoped_lock again(mState->mutex);
    // Two threads may both have made a proxy for the table. The first one stored stays and both
    // callers get it, which keeps comparison by address valid.
    return mState->own.emplace(baseTable, made).first->second;
}

// Returns copies of the pointers, so that callers can close, notify or clear the proxies with the
// mutex free.
std::vector<std::shared_ptr<DBTableProxy>> DBTableMgr::GetTableProxies() const {
    const std::scoped_lock guard(mState->mutex);
    std::vector<State::ProxyPtr> proxies;
    for (const auto& [key, proxy] : mState->own) proxies.push_back(proxy);
    return proxies;
}

void DBTableMgr::ProcessNotifications() {
    for (const auto& proxy : GetTableProxies()) proxy->ProcessNotifications();
}

void DBTableMgr::ProcessNotifications(DBSession& session) {
    for (const auto& user : session.GetOpenFileUsers()) Of(*user).ProcessNotifications();
}

// The proxies themselves survive; only the ways to them and the graph are found anew at the next
// request.
void DBTableMgr::ClearCachedAccess() {
    for (const auto& proxy : GetTableProxies()) proxy->ClearCachedAccess();
    const std::scoped_lock guard(mState->mutex);
    mState->resolved.clear();
    mState->graph.reset();
    RecordEpoch::NoteDefinitionChange();
}

std::shared_ptr<const RelationGraph> DBTableMgr::GetGraph() {
    {
        const std::scoped_lock guard(mState->mutex);
        mState->CatchUp();
        if (mState->graph) return mState->graph;
    }
    std::unique_lock<std::recursive_mutex> schemaStandsStill;
    // The database lock comes before the mutex, in the order that State demands, and is held while
    // the graph is built so that the schema cannot change under it.
    if (mFile.GetFile()) schemaStandsStill = mFile.GetFile()->GetDatabase().Lock();
    auto graph = std::make_shared<const RelationGraph>(mFile);
    const std::scoped_lock guard(mState->mutex);
    // Without catching up before the store, the state could still carry an older version, and the
    // next CatchUp would throw the new graph away.
    mState->CatchUp();
    return mState->graph = std::move(graph);
}

}  // namespace Zelto
