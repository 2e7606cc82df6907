#pragma once

#include "basekit/io/FindFile.h"
#include "basekit/locale/Locale.h"
#include "datacore/catalog/DBCatalogSet.h"
#include "datacore/file/DBCatalogChange.h"
#include "datacore/file/MutexedMap.h"
#include "datacore/file/PartSet.h"
#include "datacore/store/DBError.h"
#include "datacore/store/HBPosition.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <span>

namespace Zelto {

class ChangeSet;
class DBAnalyticsManager;
class DBAuthFileCatalog;
class DBAuthenticationInfo;
class DBBaseDirectoryCatalog;
class DBCursor;
class DBData;
class DBField;
class DBFieldCatalog;
class DBFile;
class DBFileRefCatalog;
class DBFontCatalog;
class DBFunctionCatalog;
class DBLibrary;
class DBPStoreCatalog;
class DBPrivilegeExtensionsCatalog;
class DBPrivilegesCatalog;
class DBRelatedSet;
class DBRelationCatalog;
class DBRequestSet;
class DBRidList;
class DBSession;
class DBTableAliasCatalog;
class DBTableCatalog;
class DBTableProxy;
class DBUserAccountCatalog;
class DBValueListCatalog;
class DBVarMap;
class HBFile;
class LockTable;
struct LLMEndpointInfo;
struct LLMPromptInfo;
struct RAGInfo;
class RandomForest;
class DBBinaryData;
class RCConnection;
class Task;
enum class DBGetId : uint16_t;
struct DocumentPrefs;
struct RecoverInfo;

/// One session's use of one database file. It is held by shared pointers, and stays a valid object after it is closed:
/// it then reads as an empty file that cannot be changed. Reading its records and its schema is safe from any number of
/// threads, and so are requests of the data API, which may also write (TFFileUser::ExecuteLocalDAPI) and which take
/// their session's turn (DBSession::HoldWork), letting go of it while they wait for another process. Changing the
/// schema, windows and scripts are its session's thread's, and so is closing, which waits for no other thread: a file
/// is closed once the threads that use it are done.
class DBFileUser : public std::enable_shared_from_this<DBFileUser> {
public:
    enum Options : uint32_t {
        kReceivesNotices = 0x1,  ///< Set by every normal open.
        kLoadsStepsWithoutAccess = 0x8,
    };
    enum class AuthenticationStatus : uint32_t { kNone = 0, kSigningIn = 1, kNeeded = 2, kInProgress = 3 };

    /// Makes a plain user. A subclass has a factory of the same form: a shared pointer with Destroy as its deleter,
    /// then Initialize. Both files are null for a session's null user.
    static std::shared_ptr<DBFileUser> Create(DBSession& session, DBFile* file, HBFile* temporary);
    static void Destroy(DBFileUser* user);
    void Initialize(const std::shared_ptr<DBFileUser>& self);
    DBFileUser(const DBFileUser&) = delete;
    DBFileUser& operator=(const DBFileUser&) = delete;

    /// Empty once the user is no longer shared.
    std::shared_ptr<DBFileUser> GetSharedPtr() const;
    /// Null once the session has ended.
    DBSession* GetSession() const { return mSession; }
    /// Null for the null user and after closing.
    DBFile* GetFile() const { return mFile.get(); }
    /// Never 0; goes up in the order of opening, across the process.
    uint32_t GetID() const { return mID; }
    /// The id of the file; 0 without one.
    uint32_t GetFileID() const;
    /// Open and ready for use. Cheap.
    bool IsOpen() const { return mOpen; }
    /// Also true without a file.
    bool IsReadOnly() const { return mReadOnly; }
    bool HasOption(Options option) const { return (mOptions & option) != 0; }
    void SetOption(Options option, bool on) { on ? mOptions |= option : mOptions &= ~option; }

    /// It outlives the closing of the file.
    const UniversalPath& GetPath() const { return mPath; }
    /// The path that documents written of the file name it by, and from whose folder the files that it refers to by
    /// relative paths are found: its own, unless the file is a copy that stands in for another, as the one that a pack
    /// reads stands in for the file that it packs.
    const UniversalPath& GetNamedPath() const { return mNamedPath.IsEmpty() ? mPath : mNamedPath; }
    void SetNamedPath(const UniversalPath& path) { mNamedPath = path; }
    /// The file's name without its extension.
    virtual unistring GetDisplayName() const;
    /// The locale that the file was made in.
    const Locale& GetLocale() const { return mLocale; }
    /// The system's for no file.
    static Locale GetLocale(const DBFileUser* file) { return file ? file->mLocale : Locale(); }
    /// Sets `locale` to the system's, and tells whether values are to be shown in it.
    virtual bool GetSystemLocale(Locale& locale) const;

    /// The name that commits record: the override while there is one, else the session's.
    unistring GetUserName() const;
    void SetUserNameOverride(const unistring& name);
    unistring GetSessionIdentifier() const;
    void SetSessionIdentifier(const unistring& identifier);

    // Key trees

    /// The root of the file's tree. What a read-only user writes there stays in memory.
    HBPosition GetMainFilePos() const { return HBPosition(mTree); }
    /// The root of the temporary tree, which starts with a copy of the file's KStatus; null without a file.
    HBPosition GetTempFilePos() const;
    HBFile* GetTempFile() const { return mTempFile.get(); }
    /// Copies an item of the temporary tree into the file, and commits it.
    Error Upload(const HBAbstractKey& key);
    /// Copies an item of the file into the temporary tree.
    Error Download(const HBAbstractKey& key);
    /// Brings the temporary tree's KStatus items up to date.
    void ResyncTempFile();

    // The file's icon: three pictures below KStatus + KThumbNails, under KLargeIcon, KSmallIcon and KMiniIcon.

    enum class ThumbnailSize : int { kLarge = 1, kSmall = 2, kMini = 3 };
    /// The file's picture of that size. kDataMissing when it has none, kOutOfRange for another size.
    Error GetDocumentThumbnail(ThumbnailSize size, DBBinaryData& thumbnail) const;
    /// Makes the pictures that were put in the temporary tree the file's own, in place of all it had.
    Error ApplyDocumentThumbnails();
    /// How the file is encrypted: -1 unknown (no file), 0 not at all. The store writes no encrypted files, so an open
    /// file is always 0; 1 and 2 are the kinds that other stores may report.
    int32_t GetEncryptionKind() const { return mFile ? 0 : -1; }

    // Catalogs

    /// The user's own object for the catalog at `path`, made on first use from the user and `arguments` and kept.
    template <class Catalog, class... Arguments>
    Catalog& GetCatalog(const HBAbstractKey& path, const Arguments&... arguments) const {
        return mCatalogs.Get<Catalog>(path, const_cast<DBFileUser&>(*this), arguments...);
    }
    DBTableCatalog& GetTableCatalog() const;
    DBTableAliasCatalog& GetTableAliasCatalog() const;
    DBRelationCatalog& GetRelationCatalog() const;
    /// The fields of a base table, or of an occurrence's, which may be another file's. Where no table is found, the
    /// empty catalog of the table KUnknown.
    DBFieldCatalog& GetFieldCatalog(const HBAbstractKey& table) const;
    /// The library of such a table's containers; for KUnknown, that of the layouts and themes.
    DBLibrary& GetLibraryCatalog(const HBAbstractKey& table = KUnknown) const;
    DBValueListCatalog& GetValueListCatalog() const;
    DBFunctionCatalog& GetFunctionCatalog() const;
    DBFileRefCatalog& GetFileRefCatalog() const;
    DBBaseDirectoryCatalog& GetBaseDirectoryCatalog() const;
    DBFontCatalog& GetFontCatalog() const;
    DBPStoreCatalog& GetPStoreCatalog() const;
    DBUserAccountCatalog& GetUserAccountCatalog() const;
    DBPrivilegesCatalog& GetPrivilegesCatalog() const;
    DBPrivilegeExtensionsCatalog& GetPrivilegeExtensionsCatalog() const;
    DBAuthFileCatalog& GetAuthFileCatalog() const;
    /// The user's own copy, to read and to change. It follows the stored one while it has no changes of its own.
    DocumentPrefs& GetPreferences() const;
    /// Stores that copy. All but the print type and the order of fields takes full access.
    Error SavePreferences() const;
    /// Has each of those catalogs drop what it has cached.
    void FlushCachedMembers();
    /// Notes the modification count of every catalog below `position`.
    virtual void GatherModCounts(HBPosition& position);
    /// Repairs a file that DBSession::RecoverFile has copied.
    virtual void Recover(Task& task, RecoverInfo& info);
    /// While a member's key path is registered, as that of a running script is, other users cannot delete it.
    void AddSafeDeleteKey(const HBAbstractKey& keyPath);
    void RemoveSafeDeleteKey(const HBAbstractKey& keyPath);
    bool HasSafeDeleteKey(const HBAbstractKey& keyPath) const;

    // Accounts and rights

    /// Checks the credentials, as DBUserAccountCatalog::LoginValid does, and takes on their account's privilege set.
    /// That stays the user's until the next sign-in, whatever becomes of the account. A failure changes nothing.
    Error SignIn(const DBAuthenticationInfo& credentials);
    /// SignIn on an open file; with `mayAsk` the session is asked for other credentials after a refusal. Raised
    /// privileges stay raised. Every catalog is then announced as changed.
    Error Relogin(const DBAuthenticationInfo& credentials, bool mayAsk = false);
    /// The password that the user signed in with, until it is told of a new one.
    virtual unistring GetUpdatedPassword() const;
    virtual void SetUpdatedPassword(const unistring& password);
    /// KUnknown before signing in.
    HBAbstractKey GetUserAccountKey() const;
    /// The privilege set that is in force.
    HBAbstractKey GetPrivilegesKey() const;
    /// Raises the user to full access, or returns it to its account's rights. Cheap, and does not nest.
    void SetPrivileges(bool fullAccess) const;
    bool HasRaisedPrivileges() const;
    /// Whether all menu commands are allowed.
    bool HasNormalMenuAccess() const;
    virtual const DBAuthenticationInfo& GetAuthenticationInfo() const;
    unistring GetAccountName() const;
    /// Full access by the privilege set or raised. Asked before nearly every step, so it reads two flags in place.
    bool HasGlobalAccess() const { return mFullAccess || mRaisedPrivileges; }
    /// Whether any of the Privilege bits is granted.
    bool HasAccess(uint32_t privileges) const;
    AuthenticationStatus GetAuthenticationStatus() const { return mAuthenticationStatus; }
    void SetAuthenticationStatus(AuthenticationStatus status) { mAuthenticationStatus = status; }

    // Records

    /// The proxy of a base table, or of the table to which an occurrence leads, opening its file if need be. Where
    /// there is no such table, the proxy has no records and its status tells why.
    DBTableProxy& GetTableProxy(const HBAbstractKey& table) const;
    /// Makes the proxy of one of the file's own tables.
    virtual std::unique_ptr<DBTableProxy> ResetTableProxy(const HBAbstractKey& table);
    /// Whether a transaction holds a record of the file's own tables open, new or deleted, not yet committed or
    /// reverted. Any thread may ask.
    bool HasPendingRecords() const;

    // Other files and sessions

    /// The files that this one refers to and has opened.
    MutexedMap<DBFileUser>& GetReferencedFiles() const { return mReferencedFiles; }
    /// The other users of the file in this process.
    size_t GuestCount() const;
    /// Files are not served to other machines: turning sharing on is kCommandUnavailable.
    virtual Error SetShareable(bool shareable);
    /// What scripts may open and write. By default every valid path; a host narrows it.
    virtual FileFilter GetDefaultFileFilter() const;
    /// Where relative paths start: the file's folder.
    virtual UniversalPath GetDefaultParentPath() const;
    /// Replaces the $ and $$ variables in the paths by their values. One that holds several lines gives several paths.
    void ExpandVariables(UniversalPathList& paths) const;

    /// Takes the user off its session's open files and frees its locks. It keeps its file until it is closed.
    virtual void Disconnect(const unistring& reason, bool force);
    virtual void DisconnectFromNotify();
    /// A host asks the user to close the file, or has cut it off. By default the second disconnects.
    virtual void OnCloseRequest(uint32_t code);
    virtual void OnDisconnect(uint32_t code);
    /// Saves and restores the temporary tree.
    virtual void SaveForHibernation(SwapOStream& out);
    virtual DBError RestoreFromHibernation(SwapIStream& in);

    DBAnalyticsManager& AnalyticsManager() const;

    // Language models. What the AI steps register lasts while the user does; names are matched in any case, and a
    // name registered again replaces the record in place, so that a found pointer stays valid. Thread-safe.

    void InsertLLMEndpoint(const unistring& name, const LLMEndpointInfo& info) const;
    /// False, leaving `info` alone, for a name that is not registered.
    bool FindLLMEndpoint(const unistring& name, LLMEndpointInfo*& info) const;
    void InsertLLMTemplate(const unistring& name, const LLMPromptInfo& info) const;
    bool FindLLMTemplate(const unistring& name, LLMPromptInfo*& info) const;
    void InsertRAGInfo(const unistring& name, const RAGInfo& info) const;
    bool FindRAGInfo(const unistring& name, RAGInfo*& info) const;
    /// Trained forests, by name. Registering a name again replaces its forest; false when there is none.
    void InsertLLMTrainModel(const unistring& name, std::shared_ptr<RandomForest> forest) const;
    bool FindLLMTrainModel(const unistring& name, std::shared_ptr<RandomForest>& forest) const;
    bool RemoveLLMTrainModel(const unistring& name) const;
    /// On-device models, by name. This platform runs none: loading one is kCommandUnavailable, and so is unloading a
    /// name, which no model can have.
    DBError LoadCoreMLModel(const unistring& name, int32_t modelType, const DBBinaryData& data) const;
    DBError UnloadCoreMLModel(const unistring& name) const;

    // The AI call log: a text file of the kit's and the steps' lines, written only while it is on. A path without a
    // folder lies beside the database file.

    bool IsLLMLogOn() const;
    void SetLLMLogOn(bool on) const;
    bool IsLLMLogVerbose() const;
    void SetLLMLogVerbose(bool on) const;
    /// Whether embedding vectors are shortened in the log.
    bool IsLLMLogTruncatingEmbeddings() const;
    void SetLLMLogTruncatingEmbeddings(bool on) const;
    UniversalPath GetLLMDebugLogPath() const;
    void SetLLMDebugLogPath(const UniversalPath& path) const;
    bool HasLLMLogger() const;
    /// Opens a writer for the path, replacing any other.
    void CreateLLMLogger(const UniversalPath& path) const;
    void DeleteLLMLogger() const;
    /// Has a running log go on in the file at `path`.
    void CheckLLMLogFileName(const UniversalPath& path) const;
    /// A line of verbose detail is written only in verbose mode. Lines from several threads do not mix.
    void LLMLogMessage(const unistring& text, bool verbose) const;

    // The host. A file is local unless the application gives its user a connection.

    std::shared_ptr<RCConnection> GetConnection() const;
    void SetConnection(std::shared_ptr<RCConnection> connection);
    bool IsHosted() const { return GetConnection() != nullptr; }
    bool IsHostedOnCloud2() const;
    /// Sets the session identifier, and tells the host if there is one.
    Error SessionNameChanged(const unistring& identifier);

    // Notices. Those of catalogs wait in a queue, also for the user who made the change.

    /// Queues a notice for this user, from any thread.
    void PostNotice(std::function<void(DBFileUser&)> notice);
    /// Delivers what is queued. DBSession::ProcessNotifications calls it.
    void ProcessNotifications();
    /// A member was created, changed or deleted, or with KNull the catalog itself changed.
    virtual void OnCatalogChange(const HBAbstractKey& catalogKey, const HBAbstractKey& memberKey);
    /// Asked before a formula reads a field, on any thread: no error supplies `value`, kDataMissing the stored one.
    virtual DBError OnDataRequest(const DBCursor& cursor, const DBField& field, int16_t repetition, DBData& value);
    virtual void OnDataChange(uint32_t change, DBTableProxy& table, const HBAbstractKey* record, const DBField* field);
    virtual void OnDataChange(uint32_t change, DBTableProxy& table, const DBRidList& records, const DBField* field);
    virtual void OnFindRequestChange(uint32_t change, DBTableProxy& table, const DBRequestSet& requests,
                                     const HBAbstractKey* request, const DBField* field);
    virtual void OnRelationChange(const HBAbstractKey& fromTable, const HBAbstractKey& toTable,
                                  const HBAbstractKey* record, const HBAbstractKey* requestSet);
    virtual void OnRelationChange(const HBAbstractKey& fromTable, const HBAbstractKey& toTable,
                                  const DBRidList& records, const HBAbstractKey* requestSet);

    // What formulas ask. Without windows the layout hooks have nothing to tell, and leave their results alone.

    virtual DBVarMap& GetGlobalVars() const;
    /// The $ variables: those of the running script, else the file's own.
    virtual DBVarMap& GetScopedVars() const;
    virtual Error GetValue(DBGetId id, const DBCursor* cursor, int16_t repetition, DBData& result) const;
    using LayoutAttribute = int32_t;
    virtual Error GetLayoutObjectAttribute(const DBCursor* cursor, const unistring& objectName,
                                           LayoutAttribute attribute, int64_t row, int16_t repetition,
                                           DBData& result) const;
    virtual Error GetLayoutObjectOwnerInfo(const unistring& objectReference, DBData& result) const;
    virtual Error GetAddonInfo(const unistring& addonID, DBData& result) const;
    virtual Error GetLayoutObjectUUID(const HBAbstractKey& layout, const HBAbstractKey& object, unistring& uuid) const;
    virtual Error GetLayoutPortalRelatedSet(const DBCursor* cursor, const unistring& portalName,
                                            std::shared_ptr<DBRelatedSet>& related, bool& usesFoundSet) const;
    virtual Error GenerateCurrentLayoutInfo(unistring& result, const unistring& layoutName) const;
    virtual void SetLLMTokensUsed(const unistring& usage) const;
    /// By default kCommandUnavailable.
    virtual Error ExecuteLocalDAPI(const DBData& request, DBData& response);

    // Callbacks of scripts that ran elsewhere. By default they are dropped.

    virtual void MoveCallBackScriptToPSOSCallBackReadyList(uint32_t callbackID, std::unique_ptr<DBData> result,
                                                           const DBError& error);
    virtual void MoveCallBackScriptToLNCallBackReadyList(const std::string& notification, const unistring& parameter);
    virtual uint32_t GetCallBackFileUserID() const { return mID; }
    virtual std::string GetLNCallBackLNName() const { return {}; }

    /// State that another part of the system keeps per user, made from the user on first use and destroyed with it.
    /// It must not hold the DBFile beyond AtClose.
    template <class Part>
    Part& GetPart() const {
        return mParts.Get<Part>(const_cast<DBFileUser&>(*this));
    }
    template <class Part>
    Part* FindPart() const {
        return mParts.Find<Part>();
    }
    /// Has `action` run when the user closes, while it still has its file. The last one added runs first.
    void AtClose(std::function<void()> action) const;

    // For the catalogs

    const std::shared_ptr<KeyTree>& GetTree() const { return mTree; }
    const std::shared_ptr<LockTable>& GetLockTable() const { return mLocks; }
    /// Commits rows to the file in one transaction, and tells every user of the file of the changes.
    Error CommitChanges(const ChangeSet& rows, std::span<const DBCatalogChange> changes);

protected:
    DBFileUser(DBSession& session, DBFile* file, HBFile* temporary);
    virtual ~DBFileUser();

    /// Gives the catalogs that lack them their default contents, whenever a file that can be changed is opened.
    virtual void WriteCatalogDefaults();

private:
    friend class DBSession;

    /// Fills a new file, and signs in to it with full access. The first table is named after `name`.
    Error InitializeNewFile(const unistring& name);
    /// Takes on full access without an account, for recovery.
    void SignInForRecovery();
    /// Adds the removal of the fields and libraries of deleted tables to the start of a commit.
    static void EraseDataOfDeletedTables(std::span<const DBCatalogChange> changes, ChangeSet& rows);
    /// Brings the record tables in line with committed catalog changes, inside the same transaction.
    Error ApplyChangesToRecords(std::span<const DBCatalogChange> changes);
    /// Before `rows` are written: RecordStore::KeepValuesOfCalculations.
    Error KeepValuesOfCalculations(const ChangeSet& rows, std::span<const DBCatalogChange> changes);
    void RecoverSchema(Task& task, RecoverInfo& info);
    void RecoverRecords(Task& task, RecoverInfo& info);

    void MakeReadOnly();
    void PostCatalogChanges(std::span<const DBCatalogChange> changes);
    Error Close();

    DBSession* mSession;
    std::shared_ptr<DBFile> mFile;
    std::shared_ptr<HBFile> mTempFile;
    std::shared_ptr<KeyTree> mTree;
    std::shared_ptr<LockTable> mLocks;
    const uint32_t mID;
    UniversalPath mPath;
    /// Empty unless the file stands in for another.
    UniversalPath mNamedPath;
    Locale mLocale;
    std::atomic<bool> mOpen = false;
    std::atomic<bool> mReadOnly = true;
    std::atomic<uint32_t> mOptions = kReceivesNotices;
    std::atomic<AuthenticationStatus> mAuthenticationStatus = AuthenticationStatus::kNone;
    /// Whether the privilege set in force has full access, and whether SetPrivileges has raised the user to it.
    std::atomic<bool> mFullAccess = false;
    mutable std::atomic<bool> mRaisedPrivileges = false;

    mutable std::mutex mMutex;
    unistring mUserNameOverride;
    unistring mSessionIdentifier;
    std::multiset<HBAbstractKey> mSafeDeleteKeys;
    std::set<std::pair<HBAbstractKey, HBAbstractKey>> mChangedMembers;
    std::vector<std::function<void(DBFileUser&)>> mNotices;
    mutable std::vector<std::function<void()>> mCloseActions;

    mutable MutexedMap<DBFileUser> mReferencedFiles;
    mutable DBCatalogSet mCatalogs;
    mutable PartSet mParts;
};

}  // namespace Zelto
