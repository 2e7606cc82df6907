// The AI accounts, prompt templates and AI call log of one file user.

#include <map>
#include <memory>
#include <mutex>

#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/llm/RandomForest.h"
#include "datacore/llm/TFLLMTypes.h"
#include "datacore/resource/Logger.h"

namespace Zelto {
namespace {

// Named records whose addresses stay put: each one lives behind its own unique_ptr, and no method
// here removes one. A pointer handed out by `Find` therefore stays valid as long as the registry
// does, even when later inserts rebalance the map.
template <class Record>
class Registry {
public:
    void Insert(const unistring& name, const Record& record) {
        const std::scoped_lock lock(mMutex);
        // A new name gets an empty slot here, which the null test below tells apart from a known
        // name. Names that the map's comparator holds equal share one slot.
        auto& slot = mRecords[name];
        // A known name is assigned into the existing record instead of getting a new one, so that
        // pointers already given out by `Find` stay valid and see the new values.
        if (slot) {
            *slot = record;
        } else {
            slot = std::make_unique<Record>(record);
        }
    }

    // On a miss `record` keeps what it held, so a caller must look at the result before using the
    // pointer. The mutex covers the lookup, not later use of the record.
    bool Find(const unistring& name, Record*& record) const {
        const std::scoped_lock lock(mMutex);
        const auto found = mRecords.find(name);
        if (found == mRecords.end()) return false;
        record = found->second.get();
        return true;
    }

private:
    mutable std::mutex mMutex;
    std::map<unistring, std::unique_ptr<Record>, CaseInsensitiveLess> mRecords;
};

/// A path without a folder names a file beside the database file.
UniversalPath ResolveLogPath(const DBFileUser& file, const UniversalPath& path) {
    // With the database at /data/sales.db, a bare ai.log becomes /data/ai.log. A path that has a
    // folder, or a file user without a path, leaves the given path as it is.
    if (!path.GetDirectoryPart().empty() || file.GetPath().IsEmpty()) return path;
    UniversalPath beside = file.GetPath();
    beside.SetName(path.GetName());
    return beside;
}

}  // namespace

/// What the language-model kit keeps for a file user.
class LLMFileState {
public:
    explicit LLMFileState(DBFileUser& file) : mFile(file) {}

    Registry<LLMEndpointInfo> endpoints;
    Registry<LLMPromptInfo> templates;
    Registry<RAGInfo> retrievalAccounts;
    // Guards `forests`. Both are public, so the `DBFileUser` methods below take this lock
    // themselves around each access.
    std::mutex forestsMutex;
    // Shared ownership lets a caller go on using a model it found after another thread has
    // replaced or removed the entry.
    std::map<unistring, std::shared_ptr<RandomForest>, CaseInsensitiveLess> forests;

    // The three switches are atomic because `Write` and the getters read them without taking
    // `mMutex`.
    std::atomic<bool> logOn = false;
    std::atomic<bool> verbose = false;
    std::atomic<bool> truncateEmbeddings = false;

    UniversalPath GetPath() const {
        const std::scoped_lock lock(mMutex);
        return mPath;
    }
    // Stores the path and nothing more: an open logger goes on writing where it was created.
    void SetPath(const UniversalPath& path) {
        const std::scoped_lock lock(mMutex);
        mPath = path;
    }
    bool HasLogger() const {
        const std::scoped_lock lock(mMutex);
        return mLogger != nullptr;
    }
    void CreateLogger(const UniversalPath& path) {
        // The logger is built and set up before the lock is taken and is published last, so that
        // no `Write` on another thread can meet it before its flushing and permissions are set.
        auto logger = std::make_shared<Logger>(ResolveLogPath(mFile, path));
        logger->SetFlushEachLine(true);
        // The log holds the requests of every account, so it lets nobody read it whom the file does not.
        logger->LimitPermissions(File::GetPermissionsOf(mFile.GetPath()));
        const std::scoped_lock lock(mMutex);
        mLogger = std::move(logger);
    }
    // Drops this object's share. A `Write` that has already copied the pointer keeps the logger
    // alive until its line is out.
    void DeleteLogger() {
        const std::scoped_lock lock(mMutex);
        mLogger.reset();
    }
    // Moves an existing logger to the new path and does nothing when there is none. `HasLogger`
    // and `CreateLogger` each take the lock themselves; holding it around both would deadlock,
    // since the mutex is not recursive.
    void SwitchLogger(const UniversalPath& path) {
        if (HasLogger()) CreateLogger(path);
    }
    // A verbose line needs both switches on, an ordinary one just `logOn`. The pointer is copied
    // under the lock and the line written outside it, so slow output does not hold up the other
    // methods.
    void Write(const unistring& text, bool verboseLine) {
        if (!logOn || (verboseLine && !verbose)) return;
        std::shared_ptr<Logger> logger;
        {
            const std::scoped_lock lock(mMutex);
            logger = mLogger;
        }
        // The log may be on without a writer, where the application keeps none.
        if (logger) logger->WriteLine(text);
    }

private:
    DBFileUser& mFile;
    // Guards `mPath` and `mLogger`; the switches and the registries above do without it.
    mutable std::mutex mMutex;
    UniversalPath mPath;
    std::shared_ptr<Logger> mLogger;
};

void DBFileUser::InsertLLMEndpoint(const unistring& name, const LLMEndpointInfo& info) const {
    GetPart<LLMFileState>().endpoints.Insert(name, info);
}
bool DBFileUser::FindLLMEndpoint(const unistring& name, LLMEndpointInfo*& info) const {
    return GetPart<LLMFileState>().endpoints.Find(name, info);
}
void DBFileUser::InsertLLMTemplate(const unistring& name, const LLMPromptInfo& info) const {
    GetPart<LLMFileState>().templates.Insert(name, info);
}
bool DBFileUser::FindLLMTemplate(const unistring& name, LLMPromptInfo*& info) const {
    return GetPart<LLMFileState>().templates.Find(name, info);
}

void DBFileUser::InsertRAGInfo(const unistring& name, const RAGInfo& info) const {
    GetPart<LLMFileState>().retrievalAccounts.Insert(name, info);
}
bool DBFileUser::FindRAGInfo(const unistring& name, RAGInfo*& info) const {
    return GetPart<LLMFileState>().retrievalAccounts.Find(name, info);
}
// Replaces a model of the same name; whoever holds the earlier one keeps it through their own
// share.
void DBFileUser::InsertLLMTrainModel(const unistring& name, std::shared_ptr<RandomForest> forest) const {
    LLMFileState& state = GetPart<LLMFileState>();
    const std::scoped_lock lock(state.forestsMutex);
    state.forests[name] = std::move(forest);
}

bool DBFileUser::FindLLMTrainModel(const unistring& name, std::shared_ptr<RandomForest>& forest) const {
    LLMFileState& state = GetPart<LLMFileState>();
    const std::scoped_lock lock(state.forestsMutex);
    const auto found = state.forests.find(name);
    if (found == state.forests.end()) return false;
    forest = found->second;
    return true;
}

// Tells whether there was a model of that name to remove.
bool DBFileUser::RemoveLLMTrainModel(const unistring& name) const {
    LLMFileState& state = GetPart<LLMFileState>();
    const std::scoped_lock lock(state.forestsMutex);
    return state.forests.erase(name) > 0;
}

// Loading and unloading fail alike whatever they are given, and leave the state untouched.
DBError DBFileUser::LoadCoreMLModel(const unistring& /*name*/, int32_t /*modelType*/,
                                    const DBBinaryData& /*data*/) const {
    return ErrorString(Error::kCommandUnavailable, u"On-device models are not available on this platform.");
}
DBError DBFileUser::UnloadCoreMLModel(const unistring& /*name*/) const {
    return ErrorString(Error::kCommandUnavailable, u"On-device models are not available on this platform.");
}

bool DBFileUser::IsLLMLogOn() const { return GetPart<LLMFileState>().logOn; }
void DBFileUser::SetLLMLogOn(bool on) const { GetPart<LLMFileState>().logOn = on; }
bool DBFileUser::IsLLMLogVerbose() const { return GetPart<LLMFileState>().verbose; }
void DBFileUser::SetLLMLogVerbose(bool on) const { GetPart<LLMFileState>().verbose = on; }
bool DBFileUser::IsLLMLogTruncatingEmbeddings() const { return GetPart<LLMFileState>().truncateEmbeddings; }
void DBFileUser::SetLLMLogTruncatingEmbeddings(bool on) const { GetPart<LLMFileState>().truncateEmbeddings = on; }
UniversalPath DBFileUser::GetLLMDebugLogPath() const { return GetPart<LLMFileState>().GetPath(); }
void DBFileUser::SetLLMDebugLogPath(const UniversalPath& path) const { GetPart<LLMFileState>().SetPath(path); }
bool DBFileUser::HasLLMLogger() const { return GetPart<LLMFileState>().HasLogger(); }
void DBFileUser::CreateLLMLogger(const UniversalPath& path) const { GetPart<LLMFileState>().CreateLogger(path); }
void DBFileUser::DeleteLLMLogger() const { GetPart<LLMFileState>().DeleteLogger(); }
// Recreates the logger at `path` if one exists; the path stored by `SetLLMDebugLogPath` is not
// changed by it.
void DBFileUser::CheckLLMLogFileName(const UniversalPath& path) const { GetPart<LLMFileState>().SwitchLogger(path); }
void DBFileUser::LLMLogMessage(const unistring& text, bool verbose) const {
    GetPart<LLMFileState>().Write(text, verbose);
}

}  // namespace Zelto
