// The life of a layout: loading and saving, the edit from opening to commit or abort, rights and recovery.

#include "engine/layout/TFLayout.h"

#include <algorithm>

#include "basekit/process/Debug.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/library/DBLibraryMember.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/store/SqlDatabase.h"
#include "datacore/store/StoppableCommits.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/triggers/ScriptTriggerCache.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"
#include "strings/logs.h"

namespace Zelto {
namespace {

/// The debug switch that has every commit stamp the client type.
constexpr int kAlwaysStampClientType = 86;

void CopyVolatileSettings(const LayoutObjectStore& source, LayoutObjectStore& target) {
    const auto sources = source.GetRoot().GetPreorderList();
    const auto targets = target.GetRoot().GetPreorderList();
    for (size_t index = 0; index < std::min(sources.size(), targets.size()); ++index) {
        if (sources[index]->GetType() == targets[index]->GetType())
            targets[index]->CopyVolatileSettings(*sources[index]);
    }
}

}  // namespace

TFLayout::TFLayout(TFLayoutCatalog& catalog, const HBAbstractKey& key)
    : DBCatalogMember(catalog, key),
      mStore(std::make_unique<LayoutObjectStore>(*this, this)),
      mImages(std::make_unique<ImageMemoryManager>(GetFileUser())) {
    mStore->SetEmbedded();
    mDef.BindStyles(this);
}

TFLayout::TFLayout(const TFLayout& other) : TFLayout(other.GetLayoutCatalog(), other.GetKey()) {
    SetAccessMode(other.GetAccessMode());
    mDef = other.mDef;
    mDef.BindStyles(this);
    mDefLoaded = other.mDefLoaded;
    mDefKeysCopied = other.mDefKeysCopied;
    mLoadTableLayout = other.mLoadTableLayout;
    if (other.IsLoaded() && !other.IsOpen()) CopyVolatileSettings(*other.mStore, GetObjectStore());
}

TFLayout::~TFLayout() {
    TFLayout::Abort();
    UnloadLayout();
    DropTheme();
}

TFLayoutCatalog& TFLayout::GetLayoutCatalog() const { return static_cast<TFLayoutCatalog&>(GetCatalog()); }

void TFLayout::SetKey(const HBAbstractKey& key) {
    if (key == GetKey()) return;
    Abort();
    UnloadLayout();
    mStore->ClearVisiblePanelsAndPopovers();
    mLocallySwitchedFlags = 0;
    DBCatalogMember::SetKey(key);
}

unistring TFLayout::GetName() const {
    return mDefLoaded || IsOpen() ? DBCatalogMember::GetName() : GetLayoutCatalog().GetMemberName(GetKey());
}

void TFLayout::ClearCachedData() {
    // A pass that draws the objects has the notifications off, and must not lose them meanwhile.
    if (!IsLoaded() || mStore->GetAllowNotifications()) {
        if (IsOpen()) {
            mStore->GetRoot().TraversePreorder([](LayoutObject& object) { object.Flush(); });
        } else {
            UnloadLayout();
        }
        mAccess = mDataAccess = DBAccessLevel::kUnknown;
        mTriggers.reset();
        DropStyleSources();
    }
    mRemoteSort = RemoteSort::kUnknown;
    DBCatalogMember::ClearCachedData();
}

// Rights

DBAccessLevel TFLayout::GetLayoutAccess() const {
    if (GetFileUser().HasGlobalAccess()) return DBAccessLevel::kReadWrite;
    if (mAccess == DBAccessLevel::kUnknown) mAccess = GetLayoutCatalog().GetLayoutAccess(GetKey());
    return mAccess;
}

DBAccessLevel TFLayout::GetLayoutDataAccess() const {
    if (GetFileUser().HasGlobalAccess()) return DBAccessLevel::kReadWrite;
    if (mDataAccess == DBAccessLevel::kUnknown) mDataAccess = GetLayoutCatalog().GetLayoutDataAccess(GetKey());
    return mDataAccess;
}

DBAccessLevel TFLayout::GetNonOverrideLayoutAccess() const {
    const DBFileUser& file = GetFileUser();
    const DBUserAccount account(file.GetUserAccountCatalog(), file.GetUserAccountKey());
    const DBPrivileges privileges(file, account.GetPrivilegesKey());
    if (privileges.IsFullAccess() || GetLayoutCatalog().IsLayoutFolder(GetKey())) return DBAccessLevel::kReadWrite;
    return privileges.GetApplicationAccess(KLayoutDefs, GetKey()).level;
}

// Loading and saving

bool TFLayout::IsLoaded() const { return mStore->IsLoaded(); }

LayoutObjectStore& TFLayout::GetObjectStore(bool noLoad) const {
    if (!noLoad) LoadLayout();
    return *mStore;
}

LayoutPartListIter TFLayout::GetPartList() const {
    LoadLayout();
    return LayoutPartListIter(mParts);
}

GuideList& TFLayout::GetGuideList() const {
    if (!mGuides && !mGuides.emplace().Read(GetDataPos(), KGuides)) mGuides->Clear();
    return *mGuides;
}

Error TFLayout::LoadLayout() const {
    if (IsLoaded()) return {};
    if (Error error = LoadLayout(*mStore, mParts)) return error;
    if (!mViewSize.width.IsZero()) {
        mStore->SetVolatileFlagAllObjects(VolatileFlag::kDisplayMode, true);
        RecalcDisplayBounds(mDisplayScale);
    }
    return {};
}

Error TFLayout::LoadLayout(LayoutObjectStore& store, LayoutPartList& parts) const {
    const Error error = ReadLayout(store, parts);
    DBFile* file = GetFileUser().GetFile();
    // Recovery keeps what did read, and its repair stores the layout without the rest.
    if (error != Error::kFileDamaged || (file && file->HasFlag(DBFile::kRecovering))) return error;
    // Elsewhere a layout whose parts or objects do not read is not taken as one without them: whatever a command would
    // make of it, a document, a copy or a change, would lose them.
    parts.Unload();
    store.Unload();
    if (file) file->GetDatabase().NoteDamage();
    return error;
}

Error TFLayout::ReadLayout(LayoutObjectStore& store, LayoutPartList& parts) const {
    const bool unchecked = IsNew() || GetAccessMode() == AccessMode::kUnchecked;
    if (!unchecked && GetLayoutAccess() < DBAccessLevel::kReadOnly) return Error::kNoPrivilege;
    HBPosition node;
    if (!GrabLayoutPos(node, mLoadTableLayout)) return Error::kLayoutMissing;

    // Building a missing table view may have loaded this very store.
    parts.Unload();
    store.Unload();
    const bool objectsRead = store.Load(node, KList, true);
    const bool partsRead = parts.Load(node, KCustomList, store, true);

    mHasFoundSetPortal = false;
    store.GetRoot().TraversePreorder([this](const LayoutObject& object) {
        const auto* portal = object.As<PortalLayoutObject>();
        if (portal && portal->UseCurrentFoundSet()) mHasFoundSetPortal = true;
    });
    return objectsRead && partsRead ? Error() : Error(Error::kFileDamaged);
}

void TFLayout::UnloadLayout() {
    mParts.Unload();
    mStore->Unload();
    mDefLoaded = mDefKeysCopied = mHasFoundSetPortal = false;
    mTriggers.reset();
    mGuides.reset();
}

void TFLayout::SaveLayout() {
    HBPosition node;
    if (IsLoaded() && GrabLayoutPos(node, mLoadTableLayout)) {
        // A stopped save leaves the commit to fail, which writes nothing of the rest either.
        if (mStore->Save(node, KList, true) == Error::kUserCanceled) return;
        mParts.Save(node, KCustomList, true);
        SaveLocalStylesAndMetadata();
    }
    if (mGuides && GrabLayoutPos(node, false)) mGuides->Write(node, KGuides);
}

/// Runs `action` with the layout's own objects loaded, whose pictures are the only ones that are counted. A table view
/// is unloaded without being saved.
template <class Action>
void TFLayout::WithOwnObjects(Action action) {
    const bool tableView = std::exchange(mLoadTableLayout, false);
    if (tableView) UnloadLayout();
    LoadLayout();
    action();
    if (tableView) UnloadLayout();
    mLoadTableLayout = tableView;
}

// Editing

Error TFLayout::Create(const HBAbstractKey& key) {
    if (Error error = DBCatalogMember::Create(key)) return error;
    mImages->TakeSnapshot({});
    return {};
}

Error TFLayout::Create(const unistring& name, const HBAbstractKey& tableAlias) {
    if (Error error = Create()) return error;
    SetTableAliasKey(tableAlias);
    return SetName(name);
}

Error TFLayout::Open(bool ignorePrivileges) { return Open(false, ignorePrivileges); }

Error TFLayout::OpenResponsive() {
    mOpenedResponsive = true;
    return Open();
}

Error TFLayout::Open(bool skipAccessCheck, bool ignorePrivileges) {
    if (IsOpen()) return {};
    if (Error error = DBCatalogMember::Open(skipAccessCheck || ignorePrivileges)) {
        if (error == Error::kDataMissing) return Error::kLayoutMissing;
        return error == Error::kLockConflict ? Error::kLayoutLocked : error;
    }
    // What was read before may be older than another user's commit, and would now be written over that.
    UnloadLayout();
    RereadStyleSources();
    WithOwnObjects([this] { mImages->TakeSnapshot(CollectStyles()); });
    LoadLayout();
    return {};
}

Error TFLayout::Commit(bool isLast, InteractiveErrorHandler* handler) { return Commit(isLast, handler, true); }

Error TFLayout::Commit(bool isLast, InteractiveErrorHandler* handler, bool rebuildReferences) {
    if (!IsOpen()) return {};
    // Each stage of a layout of many objects is long: one that is stopped leaves the layout open, as it was.
    // A rebuild saves the layout as it stands; another save would write the same rows again. The stamp writes its
    // own record.
    const bool saved = rebuildReferences && LayoutReferenceList::Rebuild(*this, IsChanged());
    if (StoppableCommits::IsStopAsked()) return Error::kUserCanceled;
    StampClientType();
    if (!saved) SaveLayout();
    if (StoppableCommits::IsStopAsked()) return Error::kUserCanceled;
    if (Error error = DBCatalogMember::Commit(isLast, handler)) return error;

    // Only now, because the library drops a picture with its last reference and a failed commit may yet be aborted.
    ProcessDeferredBin(true);
    WithOwnObjects([this] { UpdateImageRefCount(); });
    UnloadLayout();
    mRemoteSort = RemoteSort::kUnknown;
    return {};
}

void TFLayout::StampClientType() {
    if (mClearClientTypeOnCommit) SetLayoutClientType(LayoutClientType::kNotSet);
    const bool duplicated = std::exchange(mDuplicated, false);
    if (duplicated || mSuppressClientTypeStamp) return;
    if (Debug::HasBit(kAlwaysStampClientType) || (IsLayoutClientTypeNotSet() && !mClearClientTypeOnCommit)) {
        SetLayoutClientType(mOpenedResponsive ? LayoutClientType::kResponsive : LayoutClientType::kNonResponsive);
    }
}

void TFLayout::Abort() {
    if (!IsOpen()) return;
    ProcessDeferredBin(false);
    // A stop would otherwise wait while a layout of very many objects frees them.
    mStore->Unload(StoppableCommits::IsStopAsked() ? ObjectFreeing::kInBackground : ObjectFreeing::kHere);
    UnloadLayout();
    DropStyleSources();
    mDuplicated = false;
    DBCatalogMember::Abort();
    WithOwnObjects([this] { UpdateImageRefCount(); });
    UnloadLayout();
}

Error TFLayout::Duplicate(const DBCatalogMember& source) {
    const auto* original = dynamic_cast<const TFLayout*>(&source);
    if (!original) return Error::kLayoutMissing;
    if (original->GetLayoutAccess() < DBAccessLevel::kReadOnly) return Error::kNoPrivilege;
    const LayoutDef settings = original->GetLayoutDef();
    if (Error error = CreateCopy(source)) return error;

    GetLayoutDef() = settings;
    mDef.BindStyles(this);
    PutLayoutDef();
    mDuplicated = true;
    mImages->TakeSnapshot({});
    WithOwnObjects([this] {
        mImages->PostProcessForDuplicate(CollectStyles());
        mStore->UpdateLibraryRefs(1);
        mStore->GetRoot().TraversePreorder([this](const LayoutObject& object) {
            if (const auto* icon = object.As<IIconEmbededLayoutObject>()) PutInDeferredBin(icon->GetLibraryKey(), true);
        });
    });
    return {};
}

Error TFLayout::Delete(InteractiveErrorHandler* handler) {
    const Error error = DBCatalogMember::Delete(handler);
    return error == Error::kLockConflict ? Error::kLayoutLocked : error;
}

Error TFLayout::DoDeleteProcessing(InteractiveErrorHandler* /*handler*/) {
    if (!IsOpen()) ClearCachedData();
    WithOwnObjects([this] {
        if (IsOpen()) UpdateImageRefCount();
        mImages->PostProcessForDelete(CollectStyles());
        ProcessDeferredBin(true);
        mStore->UpdateLibraryRefs(-1);
    });
    UnloadLayout();
    return {};
}

bool TFLayout::GenerateUUID(bool regenerate) {
    bool changed = DBCatalogMember::GenerateUUID(regenerate);
    if (!IsOpen() || mLoadTableLayout) return changed;
    GetObjectStore().GetRoot().TraversePreorder([&](LayoutObject& object) {
        if (mStore->GenerateUUID(object.MakeDataKey(*mStore), regenerate)) changed = true;
    });
    return changed;
}

bool TFLayout::DoRecover(Task& task, RecoverInfo& info) {
    const bool renamed = DBCatalogMember::DoRecover(task, info);
    HBPosition node;
    // Read again, to learn whether all of it reads.
    const Error read = ReadLayout(*mStore, mParts);
    if ((read && read != Error::kFileDamaged) || !GrabLayoutPos(node, false)) return renamed;

    // The parts go first: repairing the objects would save the damaged ones as blank, sound parts. Objects whose record
    // did not read are gone, and what did read is stored at once, before the commit reads the layout again.
    const bool partsRepaired = mParts.Recover(node, KCustomList, info);
    const bool unread = read == Error::kFileDamaged && !mStore->Save(node, KList);
    const bool repaired = mStore->Recover(node, KList, info) || partsRepaired || unread;
    if (repaired || renamed) {
        info.logger.Log(StringId::kRecoveryLayoutRepaired, Error::kRecoveryRepairedLayout);
        node.Delete(KFormat);
    }
    if (repaired && !renamed) ++info.repairedCount;

    mParts.Load(node, KCustomList, *mStore, false);
    mImages->TakeSnapshot(CollectStyles());
    mImages->Recover(info);
    SetChanged();
    return repaired || renamed;
}

// Pictures

void TFLayout::PutInDeferredBin(const HBAbstractKey& picture, bool added) {
    if (picture == KNull) return;
    const auto found = std::ranges::find(mDeferredBin, picture, &DeferredObject::picture);
    DeferredObject& entry = found != mDeferredBin.end() ? *found : mDeferredBin.emplace_back(DeferredObject{picture});
    ++(added ? entry.added : entry.released);
}

void TFLayout::ProcessDeferredBin(bool commit) {
    for (const DeferredObject& entry : std::exchange(mDeferredBin, {})) {
        const int32_t count = commit ? entry.released : entry.added;
        DBLibraryMember picture(GetFileUser().GetLibraryCatalog(), entry.picture);
        if (count > 0 && picture.Exists()) picture.AdjustReferenceCount(-count);
    }
}

void TFLayout::UpdateImageRefCount() {
    if (!mLoadTableLayout) mImages->PostProcessForCommit(CollectStyles());
}

}  // namespace Zelto
