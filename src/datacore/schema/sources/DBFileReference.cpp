/*
 * Stores external data sources and leads from those that name a database file to its open file
 * user. GetReferencedFileUser searches the session, opens the file if asked and checks its
 * authorization. ResolveFile puts a cache for each user in front of that, which remembers files
 * and refusals until the version of the file references changes. The setters for foreign sources
 * write the kind along with their data, and the password and tokens are masked when stored and
 * unmasked when read.
 */
#include "datacore/schema/sources/DBFileReference.h"

#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "basekit/io/UniversalPathList.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "datacore/schema/MemberData.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {
namespace {

constexpr HBAbstractKey kDsnKey{4};
constexpr HBAbstractKey kOdbcAuthKey{5};
constexpr HBAbstractKey kOrganisationKey{6};
constexpr HBAbstractKey kStaticTokenKey{7};
constexpr HBAbstractKey kTokenInformationKey{8};

/// What one user's references have led to.
class ResolvedFiles {
public:
    // With both members empty, nothing is known of the reference yet. A refusal without a file
    // keeps ResolveFile from trying to open it again.
    struct Entry {
        // Does not own the file: mHeld keeps it alive, unless it is the user's own.
        DBFileUser* file = nullptr;
        Error refusal;
    };

    explicit ResolvedFiles(DBFileUser& user) : mUser(user) {
        // Files that refer to each other would otherwise hold each other for ever.
        user.AtClose([weak = std::weak_ptr(mHeld)] {
            // The callback holds the set weakly, so it does nothing if this object is gone by
            // then.
            if (const auto held = weak.lock()) held->clear();
        });
    }

    Entry Find(const HBAbstractKey& reference) {
        const std::scoped_lock lock(mMutex);
        if (!mUser.GetFile()) return {};
        const uint64_t version = mUser.GetFile()->GetVersion(KFileReferences);
        // A new version drops what was learned from the old references, refusals included, so a
        // refused file may be tried again. mHeld is left alone, because pointers given out earlier
        // must last until the user closes.
        if (std::exchange(mVersion, version) != version) mEntries.clear();
        return mEntries[reference];
    }

    void Note(const HBAbstractKey& reference, const std::shared_ptr<DBFileUser>& file, const Error& refusal) {
        const std::scoped_lock lock(mMutex);
        // Holding the user's own file here would make it keep itself alive.
        if (file && file.get() != &mUser) mHeld->insert(file);
        mEntries[reference] = {file.get(), refusal};
    }

    /// False when the reference is being opened already, further up this thread's stack. Other threads of the session
    /// may open it beside this one, each waiting for the file apart: the session keeps the user of the first.
    bool BeginOpening(const HBAbstractKey& reference) {
        const std::scoped_lock lock(mMutex);
        // The pair fails to go in only when the same thread has the same reference under way. If
        // thread T is opening R and comes back to R, it gets false, while thread U adds its own
        // pair and goes ahead.
        return mOpening.emplace(reference, std::this_thread::get_id()).second;
    }
    // Must run on the thread that called BeginOpening, since the thread is part of the entry.
    void EndOpening(const HBAbstractKey& reference) {
        const std::scoped_lock lock(mMutex);
        mOpening.erase({reference, std::this_thread::get_id()});
    }

private:
    using Files = std::set<std::shared_ptr<DBFileUser>>;

    DBFileUser& mUser;
    std::mutex mMutex;
    uint64_t mVersion = 0;
    std::map<HBAbstractKey, Entry> mEntries;
    std::set<std::pair<HBAbstractKey, std::thread::id>> mOpening;
    std::shared_ptr<Files> mHeld = std::make_shared<Files>();
};

}  // namespace

DBFileReference::DBFileReference(const DBFileUser& file, const HBAbstractKey& key)
    : DBFileReference(file.GetFileRefCatalog(), key) {}

UniversalPathList DBFileReference::GetUniversalPathList() const {
    UniversalPathList paths;
    // The error is dropped here. A caller that must tell a missing list from an empty one needs
    // ReadUniversalPathList itself.
    ReadUniversalPathList(ReadData(), KPathString, paths);
    return paths;
}

Error DBFileReference::SetUniversalPathList(const UniversalPathList& paths) {
    if (!IsOpen()) return Error::kNoPrivilege;
    HBPosition data = GetDataPos();
    return WriteUniversalPathList(data, KPathString, paths);
}

unistring DBFileReference::GetUniversalPathListAsString(char16_t separator) const {
    unistring text;
    UniversalPathListToUnistring(GetUniversalPathList(), text, separator);
    return text;
}

Error DBFileReference::SetUniversalPathListFromString(const unistring& text, char16_t separator) {
    UniversalPathList paths;
    UnistringToUniversalPathList(text, paths, separator);
    return SetUniversalPathList(paths);
}

Error DBFileReference::ReadUniversalPathList(const HBPosition& position, const HBAbstractKey& key,
                                             UniversalPathList& paths) {
    paths.clear();
    HBCharIStream in(position, key);
    if (!in) return Error::kDataMissing;
    StreamToUniversalPathList(in, paths);
    // A stream that fails at the start means there is no such entry; one that fails only after
    // reading means the stored list is damaged.
    return in ? Error::kNone : Error::kFileDamaged;
}

Error DBFileReference::WriteUniversalPathList(HBPosition& position, const HBAbstractKey& key,
                                              const UniversalPathList& paths) {
    HBCharOStream out(position, key);
    UniversalPathListToStream(paths, out);
    return out.Close();
}

Error DBFileReference::GetReferencedFileUser(std::shared_ptr<DBFileUser>& file, bool open) const {
    DBFileUser& own = GetFileUser();
    // The own file is answered before Exists is asked, so KLocalToFile needs no stored member.
    file = GetKey() == KLocalToFile ? own.GetSharedPtr() : nullptr;
    if (file) return {};
    DBSession* session = own.GetSession();
    if (!Exists() || !session) return Error::kFileReferenceMissing;
    if (IsForeignReference()) return {};

    UniversalPathList paths = GetUniversalPathList();
    // Expands a copy, so the stored paths keep their variables.
    own.ExpandVariables(paths);
    std::shared_ptr<DBFileUser> other = session->FindFileUser(paths, &own);
    // Remembered so that a refusal further down closes only a file that this call has opened.
    const bool wasOpen = other != nullptr;
    if (!wasOpen) {
        auto& resolved = own.GetPart<ResolvedFiles>();
        // A reference that is being opened further up the stack gives null without an error, which
        // stops files that refer to each other from opening each other without end. BeginOpening
        // runs only when `open` is set, so returning here leaves nothing to end.
        if (!open || !resolved.BeginOpening(GetKey())) return {};
        const Error error = session->OpenFileUser(paths, other, DBAuthenticationInfo::sEmptyInfo, {.referrer = &own});
        // Comes before the error is looked at; otherwise a failed opening would leave the
        // reference marked, and this thread could not try it again.
        resolved.EndOpening(GetKey());
        if (error) return error;
    }
    // Applies to files that were open already as well as to those just opened.
    if (!other->GetAuthFileCatalog().IsAuthorized(own)) {
        if (!wasOpen) session->CloseFileUser(other);
        return Error::kFileNotAuthorized;
    }
    if (other.get() != &own) own.GetReferencedFiles().insert_if_unique(other);
    file = std::move(other);
    return {};
}

DBFileUser* DBFileReference::ResolveFile(Error* error) const {
    if (error) error->Clear();
    if (GetKey() == KLocalToFile) return &GetFileUser();
    auto& resolved = GetFileUser().GetPart<ResolvedFiles>();
    const ResolvedFiles::Entry known = resolved.Find(GetKey());
    // A file that has closed since is looked for afresh, although its object is still held.
    if (known.file && known.file->IsOpen()) return known.file;

    std::shared_ptr<DBFileUser> file;
    // After a refusal the session's files are still searched, so a file that was opened some other
    // way is found, but no new opening is tried.
    Error failure = GetReferencedFileUser(file, !known.refusal);
    // Brings the old refusal back when the search found nothing. After kFileNotAuthorized, say, a
    // later call that finds no open file reports that error again instead of a bare null, and
    // notes it again below.
    if (!file) failure.KeepFirst(known.refusal);
    // A file that is missing or busy may be there the next time.
    const bool isPassing = failure == Error::kFileMissing || failure == Error::kFileInUse;
    resolved.Note(GetKey(), file, isPassing ? Error() : failure);
    // Null without an error, as for a foreign source or a reference already being opened, becomes
    // kFileMissing for the caller only; the cache notes no refusal for it.
    if (error) *error = file || failure ? failure : Error::kFileMissing;
    // The pointer outlasts the local shared_ptr because Note has put the file among those held.
    return file.get();
}

Error DBFileReference::SetForeignData(Kind kind, const HBAbstractKey& key, BlobProxy bytes) {
    // The kind goes first, so when it is refused the bytes are not written either.
    if (Error error = SetMemberDataSwapped(KType, kind)) return error;
    return SetMemberData(key, bytes);
}

unistring DBFileReference::GetDsn() const { return GetMemberText(kDsnKey); }

Error DBFileReference::SetDsn(const unistring& dsn) {
    SetMemberDataSwapped(KType, Kind::kOdbc);
    return SetMemberData(kDsnKey, dsn);
}

DBFileReference::OdbcAuthProperties DBFileReference::GetOdbcAuthProperties() const {
    OdbcAuthProperties auth;
    // The values share one key and are told apart by their order, which must match that in
    // SetOdbcAuthProperties. The password lies under a key of its own because it is masked.
    MemberData::Read(*this, kOdbcAuthKey, auth.userName, auth.servicePrincipalName, auth.promptForLogin,
                     auth.singleSignOn);
    auth.password = MemberData::ReadMasked(*this, KPasswordCalc);
    return auth;
}

Error DBFileReference::SetOdbcAuthProperties(const OdbcAuthProperties& auth) {
    // An error here returns before the other properties are touched.
    if (Error error = SetForeignData(Kind::kOdbc, KPasswordCalc, MemberData::Mask(auth.password))) return error;
    return MemberData::Write(*this, kOdbcAuthKey, auth.userName, auth.servicePrincipalName, auth.promptForLogin,
                             auth.singleSignOn);
}

DBFileReference::OdbcFilterProperties DBFileReference::GetOdbcFilterProperties() const {
    OdbcFilterProperties filter;
    // Keep this order in step with SetOdbcFilterProperties, or values would land in the wrong
    // members.
    MemberData::Read(*this, KFilter, filter.catalogName, filter.schemaName, filter.tableName, filter.filterByType,
                     filter.tables, filter.views, filter.systemTables);
    return filter;
}

Error DBFileReference::SetOdbcFilterProperties(const OdbcFilterProperties& filter) {
    SetMemberDataSwapped(KType, Kind::kOdbc);
    return MemberData::Write(*this, KFilter, filter.catalogName, filter.schemaName, filter.tableName,
                             filter.filterByType, filter.tables, filter.views, filter.systemTables);
}

unistring DBFileReference::GetOrvandelOrgID() const { return GetMemberText(kOrganisationKey); }

Error DBFileReference::SetOrvandelOrgID(const unistring& organisation) {
    SetMemberDataSwapped(KType, Kind::kOrvandel);
    return SetMemberData(kOrganisationKey, organisation);
}

unistring DBFileReference::GetOrvandelStaticToken() const { return MemberData::ReadMasked(*this, kStaticTokenKey); }

Error DBFileReference::SetOrvandelStaticToken(const unistring& token) {
    // What is masked here has to be read with ReadMasked, as GetOrvandelStaticToken does; the
    // token information follows the same rule.
    return SetForeignData(Kind::kOrvandel, kStaticTokenKey, MemberData::Mask(token));
}

unistring DBFileReference::GetTokenInformation() const { return MemberData::ReadMasked(*this, kTokenInformationKey); }

Error DBFileReference::StoreTokenInformation(const unistring& information) {
    return SetForeignData(Kind::kOrvandel, kTokenInformationKey, MemberData::Mask(information));
}

}  // namespace Zelto
