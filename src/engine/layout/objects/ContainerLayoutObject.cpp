#include "engine/layout/objects/ContainerLayoutObject.h"

#include <algorithm>

#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/UnknownLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"

namespace Zelto {

ContainerLayoutObject::~ContainerLayoutObject() { ContainerLayoutObject::Clear(); }

bool ContainerLayoutObject::CanAcceptAsChild(LayoutObjectType type) const {
    return type != LayoutObjectType::kPortal || !GetOwningPortal();
}

bool ContainerLayoutObject::CanAcceptAsChild(const LayoutObject& object) const {
    if (!GetOwningPortal()) return true;
    if (object.GetType() == LayoutObjectType::kPortal) return false;
    const auto* container = object.As<ContainerLayoutObject>();
    return !container ||
           container->GetCanonicalFilteredList(TypeLayoutObjectVisitor{LayoutObjectType::kPortal}).empty();
}

bool ContainerLayoutObject::IsPlaceholderFor(const LayoutObject& object,
                                             std::initializer_list<LayoutObjectType> types) {
    const auto* placeholder = object.As<UnknownLayoutObject>();
    if (!placeholder) return false;
    const LayoutObjectType stored = placeholder->GetStoredType();
    return stored > LayoutObjectType::kSegmentedBar || std::ranges::find(types, stored) != types.end();
}

bool ContainerLayoutObject::CanLink(const LayoutObject& object) const {
    if (const LayoutObjectStore* home = object.GetLayoutObjectStore()) {
        if ((mStore && home != mStore) || &object == &home->GetRoot()) return false;
    }
    size_t depth = 0;
    for (const LayoutObject* enclosing = this; enclosing; enclosing = enclosing->GetParent()) {
        if (enclosing == &object || ++depth > kMaxNestingDepth) return false;
    }
    return true;
}

bool ContainerLayoutObject::Insert(LayoutObject* object, size_t index) {
    if (!CanAdd(object) || !CanLink(*object)) return false;
    if (ContainerLayoutObject* previous = object->GetParent()) {
        if (previous == this && index < Size() && IndexOf(object) < index) --index;
        previous->Detach(object);
    }
    mMembers.Insert(object, index);
    object->SetParent(this);
    AddToLayoutObjectStore(*object);
    return true;
}

void ContainerLayoutObject::Detach(LayoutObject* object) {
    if (!object || object->GetParent() != this) return;
    // Objects are mostly moved or destroyed from the last to the first.
    Container& members = mMembers.GetContainer();
    const auto found = std::find(members.rbegin(), members.rend(), object);
    if (found != members.rend()) members.erase(std::next(found).base());
    object->SetParent(nullptr);
}

// A member stays linked until it is destroyed, since that is how it finds the layout to which it gives its pictures
// back.
void ContainerLayoutObject::Remove(LayoutObject* object) {
    if (!object || object->GetParent() != this) return;
    if (mStore && mStore->Get(object->GetKey()) == object) {
        mStore->Remove(object->GetKey(), true);
    } else {
        delete object;
    }
}

void ContainerLayoutObject::Clear() {
    Container& members = mMembers.GetContainer();
    while (!members.empty()) {
        LayoutObject* member = members.back();
        if (!member || member->GetParent() != this) {
            members.pop_back();
        } else if (mStore && mStore->Get(member->GetKey()) == member) {
            mStore->RemoveFromStoreOnly(member->GetKey());
        } else {
            delete member;
        }
    }
}

void ContainerLayoutObject::Replace(LayoutObject* member, LayoutObject* replacement, bool reparent) {
    if (!member || !replacement || member == replacement || member->GetParent() != this || !CanLink(*replacement)) {
        return;
    }
    if (ContainerLayoutObject* previous = replacement->GetParent()) previous->Detach(replacement);
    auto* oldContainer = member->As<ContainerLayoutObject>();
    auto* newContainer = replacement->As<ContainerLayoutObject>();
    if (reparent && oldContainer && newContainer) oldContainer->ReparentChildren(*newContainer);

    // The old member goes first, so that the new one can have its key.
    const size_t index = IndexOf(member);
    LayoutObjectStore* store = mStore;
    if (store) {
        store->RemoveFromStoreOnly(member->GetKey());
    } else {
        Remove(member);
    }
    mMembers.Insert(replacement, index);
    replacement->SetParent(this);
    AddToLayoutObjectStore(*replacement);
    if (store) store->UpdateLayoutPartObjectList(true);
}

void ContainerLayoutObject::ReparentChildren(ContainerLayoutObject& destination) {
    if (&destination == this || destination.IsAncestor(this)) return;
    for (LayoutObject* member : std::exchange(mMembers.GetContainer(), {})) {
        destination.mMembers.Add(member);
        member->SetParent(&destination);
    }
}

void ContainerLayoutObject::SetLayoutObjectStore(LayoutObjectStore& store) {
    if (mStore == &store) return;
    mStore = &store;
    store.AddToStoreOnly(*this);
    for (LayoutObject* member : mMembers) {
        if (auto* container = member->As<ContainerLayoutObject>()) {
            container->SetLayoutObjectStore(store);
        } else {
            store.AddToStoreOnly(*member);
        }
    }
}

void ContainerLayoutObject::AddToLayoutObjectStore(LayoutObject& member) {
    if (!mStore) return;
    if (auto* container = member.As<ContainerLayoutObject>()) {
        container->SetLayoutObjectStore(*mStore);
    } else {
        mStore->AddToStoreOnly(member);
    }
    mStore->GetChangeSubject().Notify(ObjectChangeSubject::kObjectAdded, member.GetKey());
}

void ContainerLayoutObject::PrepareForDelete() {
    for (LayoutObject* member : mMembers) member->PrepareForDelete();
}

std::unique_ptr<LayoutObject> ContainerLayoutObject::Create() const {
    return std::make_unique<ContainerLayoutObject>();
}

void ContainerLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    LayoutObject::CopyImpl(source, context);
    const auto* original = source.As<ContainerLayoutObject>();
    if (!original || !context.withChildren) return;

    // A snapshot, since clones pass through the top level of a store, which may be the list being copied.
    for (const LayoutObject* member : Objects(original->begin(), original->end())) {
        if (member == this) continue;
        LayoutObject* clone = member->Clone(context.destinationStore);
        if (Add(clone)) {
            clone->ClearTabOrder();
        } else if (context.destinationStore) {
            context.destinationStore->RemoveFromStoreOnly(clone->GetKey());
        } else {
            delete clone;
        }
    }
}

HBAbstractKey ContainerLayoutObject::GetCorrespondingKey(const ContainerLayoutObject& source,
                                                         const HBAbstractKey& key) const {
    for (size_t index = 0; key != kNoObjectKey && index < std::min(Size(), source.Size()); ++index) {
        if (source.At(index)->GetKey() == key) return At(index)->GetKey();
    }
    return kNoObjectKey;
}

CoordRect ContainerLayoutObject::Scaled(const CoordRect& rect, CoordSize from, CoordSize to) {
    const auto across = [&](Coord value) { return from.width > 0 ? value * to.width / from.width : value; };
    const auto down = [&](Coord value) { return from.height > 0 ? value * to.height / from.height : value; };
    return {across(rect.left), down(rect.top), across(rect.width), down(rect.height)};
}

void ContainerLayoutObject::ScaleSelectedMembers(CoordSize from, CoordSize to, bool snap) {
    for (LayoutObject* member : mMembers) {
        if (member->IsSelected() && !member->IsLocked()) member->SetBounds(Scaled(member->GetBounds(), from, to), snap);
    }
}

bool ContainerLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!LayoutObject::Serialize(message)) return false;
    message.clear_childkey();
    for (const LayoutObject* member : mMembers) message.add_childkey(member->GetKey().GetSerialKeyValue());
    return true;
}

std::string ContainerLayoutObject::DebugStr() const {
    return LayoutObject::DebugStr() + " #children: " + std::to_string(Size());
}

std::string ContainerLayoutObject::DebugStrDetailed() const {
    return LayoutObject::DebugStrDetailed() + " #children: " + std::to_string(Size());
}

std::string ContainerLayoutObject::DebugStrChildren(const std::string& indent) const {
    std::string text;
    for (const LayoutObject* member : mMembers) {
        text += indent + member->DebugStr() + '\n';
        if (const auto* container = member->As<ContainerLayoutObject>()) {
            text += container->DebugStrChildren(indent + '\t');
        }
    }
    return text;
}

}  // namespace Zelto
