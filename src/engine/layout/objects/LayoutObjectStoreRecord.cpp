// Loading, saving and recovering the one record that holds all objects of a store.

#include <algorithm>
#include <ranges>
#include <utility>
#include <vector>

#include "basekit/core/ScopedSetter.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/library/DBLibraryRecoverer.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "datacore/store/StoppableCommits.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectFactory.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/LayoutObjectStoreManager.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "strings/logs.h"

namespace Zelto {
namespace {

/// What the recovery log says of a deleted object.
constexpr int kInvalidObjectCode = 8463;

std::unique_ptr<LayoutObject> ReadObject(const TFLayoutPB::LayoutObject& stored) {
    const auto type = static_cast<LayoutObjectType>(stored.type());
    const bool newer = stored.version() > LayoutObject::GetCurrentVersion(type);
    std::unique_ptr<LayoutObject> object = LayoutObjectFactory::Create(newer ? LayoutObjectType::kNone : type);
    object->Deserialize(stored);
    return object;
}

}  // namespace

bool LayoutObjectStore::Load(const HBPosition& position, const HBAbstractKey& key, bool validateStyleNames) {
    mIsLoaded = true;
    mTableLayoutMode = mLayout && mLayout->GetLoadTableLayout();
    LayoutObjectStoreManager loan;
    HBCharIStream stored(position, key);
    // A store that has never been saved has no record.
    if (!stored.IsGood()) return true;
    if (!stored.ReadMessage(loan.GetMessage())) return false;

    {
        const ScopedSetter<bool> quiet(true, false, [this](bool on) { mChangeSubject.SetSuspended(on); });
        ReadObjects(loan.GetMessage(), validateStyleNames && mLayout && mLayout->IsOpen());
        for (LayoutObject* object : mRoot->GetPreorderList()) {
            object->GetStyle().UpdateFromObject(*object, false);
            // Looking up a field can deliver a change notice that unloads the layout.
            if (!mIsLoaded) return true;
        }
        RestoreVisiblePanels();
        RestoreActivePopover();
        if (!mTableLayoutMode && mNoSelectionAtUnload) ClearSelection();
    }
    mChangeSubject.Notify();
    return true;
}

void LayoutObjectStore::ReadObjects(const TFLayoutPB::LayoutObjectStore& message, bool validateStyleNames) {
    std::vector<std::pair<ContainerLayoutObject*, const TFLayoutPB::LayoutObject*>> containers;
    mObjects.reserve(mObjects.size() + message.objectdef_size());
    for (const TFLayoutPB::LayoutObject& stored : message.objectdef()) {
        std::unique_ptr<LayoutObject> read = ReadObject(stored);
        // No list can name an object without a key, and the first definition of a key wins.
        if (!read->HasKey() || IsMember(read->GetKey())) continue;
        if (validateStyleNames) read->GetStyle().ValidateCustomStyleName(mLayout);
        LayoutObject& object = *read.release();
        AddToStoreOnly(object, true);
        if (auto* container = object.As<ContainerLayoutObject>()) {
            container->mStore = this;
            containers.emplace_back(container, &stored);
        }
    }

    for (const uint64_t serial : message.rootchildkey()) mRoot->Add(Get(HBAbstractKey::FromSerial(serial)));
    for (const auto& [container, stored] : containers) {
        for (const uint64_t serial : stored->childkey()) container->Add(Get(HBAbstractKey::FromSerial(serial)));
    }
    CutExcessiveNesting();
}

// Linking from the inside out gets past the limit that containers set. What lies beyond it stays without a place.
void LayoutObjectStore::CutExcessiveNesting() {
    std::vector<std::pair<ContainerLayoutObject*, size_t>> pending{{mRoot.get(), 0}};
    for (const auto& [key, object] : mObjects) {
        auto* container = object->GetParent() ? nullptr : object->As<ContainerLayoutObject>();
        if (container) pending.emplace_back(container, 0);
    }
    while (!pending.empty()) {
        const auto [container, depth] = pending.back();
        pending.pop_back();
        const bool tooDeep = depth >= ContainerLayoutObject::kMaxNestingDepth;
        for (LayoutObject* member : *container) {
            if (tooDeep) member->SetParent(nullptr);
            if (auto* inner = member->As<ContainerLayoutObject>()) pending.emplace_back(inner, tooDeep ? 0 : depth + 1);
        }
        if (tooDeep) container->mMembers.Clear();
    }
}

Error LayoutObjectStore::Save(const HBPosition& position, const HBAbstractKey& key, bool normalizeStyles) {
    LayoutObjectStoreManager loan(mObjects.size());
    TFLayoutPB::LayoutObjectStore& message = loan.GetMessage();
    for (const LayoutObject* object : *mRoot) message.add_rootchildkey(object->GetKey().GetSerialKeyValue());

    // In key order, so that the same objects always give the same bytes. The keys are sorted beside their objects: a
    // sort of very many that reached into each object for its key would take a while, and hear no stop.
    using Keyed = std::pair<HBAbstractKey, LayoutObject*>;
    std::vector<Keyed> objects;
    objects.reserve(mObjects.size());
    for (const auto& entry : mObjects) objects.emplace_back(entry.second->GetKey(), entry.second.get());
    std::ranges::sort(objects, {}, &Keyed::first);

    const bool tableView = mLayout && mLayout->GetLoadTableLayout();
    // Each object is given its UUID in the store's data.
    const DataPosScope dataPos(*this);
    HBCharOStream out(position, key);
    size_t steps = 0;
    for (const auto& [objectKey, object] : objects) {
        if (StoppableCommits::IsStopAsked(steps)) {
            out.SetFailed();
            return Error::kUserCanceled;
        }
        // What a placeholder's style would inherit is not known here.
        if (normalizeStyles && !object->IsUnknownType()) object->GetStyle().NormalizeLocalStyles();
        if (!tableView && !object->HasFlag(ObjectFlag::kTableColumn | ObjectFlag::kFillerColumn)) {
            GenerateUUID(objectKey, false);
        }
        if (!object->Serialize(*message.add_objectdef())) out.SetFailed();
    }
    out.WriteMessage(message);
    if (Error error = out.Close()) return error;
    if (!mTableLayoutMode) mNoSelectionAtUnload = false;
    return {};
}

bool LayoutObjectStore::Recover(const HBPosition& position, const HBAbstractKey& key, RecoverInfo& info) {
    const bool keysChanged = RecoverKeys(info);
    const bool changed = RecoverObjects(info) || keysChanged;
    if (changed) Save(position, key);
    return changed;
}

bool LayoutObjectStore::RecoverKeys(RecoverInfo& info) {
    HBPosition data = GetDataPos();
    bool changed = false;
    HBAbstractKey last = KSerNum;
    for (HBAbstractKey key; data.GetNext(key);) {
        if (key == KSerNum || key.IsRealSerialKey()) {
            last = key;
            continue;
        }
        info.logger.Log(StringId::kRecoveryObjectDeleted, kInvalidObjectCode);
        data.Delete(key);
        changed = true;
    }

    HBAbstractKey counter = KSerNum;
    data.Get(KSerNum, counter);
    if (counter < last || (counter != KSerNum && !counter.IsRealSerialKey())) {
        data.Put(KSerNum, last);
        changed = true;
    }
    return changed;
}

bool LayoutObjectStore::RecoverObjects(RecoverInfo& info) {
    bool changed = false;
    const auto objects = mRoot->GetPreorderList();
    for (LayoutObject* object : objects | std::views::reverse) {
        auto* picture = object->As<IIconEmbededLayoutObject>();
        if (object->Validate()) {
            if (info.libraryRecoverer && picture && picture->GetLibraryKey() != KNull) {
                info.libraryRecoverer->AddReference(picture->GetLibraryKey());
            }
            continue;
        }
        // The reference was not counted, so none may be given back.
        if (picture) picture->SetLibraryKey(KNull);
        info.logger.Log(StringId::kRecoveryObjectDeleted, kInvalidObjectCode);
        RemoveFromStoreOnly(object->GetKey());
        changed = true;
    }
    if (changed) UpdateLayoutPartObjectList(true);
    return changed;
}

}  // namespace Zelto
