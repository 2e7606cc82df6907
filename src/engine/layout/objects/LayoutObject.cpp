/*
 * Carries the common part of a layout object: its key, selection, copying, replacement, deletion
 * and stored message form. Clone, Copy and their variants without members end in CopyImpl, which
 * takes over the plain state and, given both stores, has CopyExtendedData copy the records. Those
 * records lie under the object's key, so a target must have a key before it can receive them.
 * Serialize and Deserialize mirror each other: the rotation travels inside the style, and fields
 * that this version does not know are kept and written back. Write and Read put the message into a
 * sized block.
 */
#include "engine/layout/objects/LayoutObject.h"

#include <google/protobuf/unknown_field_set.h>

#include <iomanip>
#include <sstream>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/attributes/TLayoutBaseObjectAttrs.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/triggers/ScriptTriggerCache.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {
namespace {

using TFStyle::kNormal;
using TFStyle::kSelf;

/// By type code.
constexpr const char* kTypeNames[] = {
    "NoType",        "Field",   "Text",   "Graphic",  "Line",         "Rect",     "RRect",
    "Oval",          "Group",   "Portal", "Button",   "Tab",          "TabPanel", "External",
    "PopoverButton", "Popover", "Dot",    "DotPanel", "SegmentedBar",
};

constexpr uint16_t kFieldVersion = 2;

void WriteBounds(const CoordRect& bounds, TFLayoutPB::Rect& stored) {
    stored.set_top(bounds.top.AsDouble());
    stored.set_left(bounds.left.AsDouble());
    stored.set_bottom(bounds.Bottom().AsDouble());
    stored.set_right(bounds.Right().AsDouble());
}

// The edges are snapped to millionths, so that converting between edges and sizes does not drift from save to save.
CoordRect ReadBounds(const TFLayoutPB::Rect& stored) {
    constexpr double kSteps = 1'000'000;
    const auto snap = [](double edge) { return Coord(edge * kSteps).Rounded(); };
    // The subtraction for the sizes happens in whole steps: edges 0.1 and 0.3 become 100000 and
    // 300000, the width 200000, and that divides back to 0.2.
    const CoordRect fine =
        CoordRect::FromEdges(snap(stored.left()), snap(stored.top()), snap(stored.right()), snap(stored.bottom()));
    return {fine.left / kSteps, fine.top / kSteps, fine.width / kSteps, fine.height / kSteps};
}

}  // namespace

LayoutObject::LayoutObject() : mStyle(std::make_unique<ObjectStyle>()) {}

LayoutObject::~LayoutObject() {
    // Without this the container would keep a pointer to a destroyed member.
    if (mParent) mParent->Detach(this);
}

unistring LayoutObject::GetTypeName() const { return u"UNKNOWN"; }

std::string LayoutObject::GetTypeAsString() const {
    const auto code = static_cast<size_t>(GetType());
    // The table covers codes 0 to 18, so a code of 19 reads "Unknown19". A new type needs its name
    // at the index of its code.
    return code < std::size(kTypeNames) ? kTypeNames[code] : "Unknown" + std::to_string(code);
}

unistring LayoutObject::GetObjectDisplayName() const {
    const unistring name = GetObjectName();
    return name.empty() ? GetTypeName() : name;
}

bool LayoutObject::IsComplex(const LayoutObject& object) {
    using enum LayoutObjectType;
    // Goes by the type code alone, so a group that is empty at the moment still counts.
    switch (object.GetType()) {
        case kNone:
        case kGroup:
        case kPortal:
        case kTab:
        case kTabPanel:
        case kPopover:
        case kDot:
        case kDotPanel:
        case kSegmentedBar: return true;
        default: return false;
    }
}

void LayoutObject::SetDataKey(const HBAbstractKey& key, bool force) {
    // Without force the request is silently ignored in a store, which finds its objects by their
    // keys.
    if (force || !GetLayoutObjectStore()) mKey = key;
}

const HBAbstractKey& LayoutObject::MakeDataKey(LayoutObjectStore& store) {
    // KNull counts as no key here, although HasKey says yes to it.
    if (HasKey() && mKey != KNull) return mKey;
    mKey = KNull;
    store.MakeDataKey(mKey);
    // An owner that does not exist has no counter, and a damaged counter may lag behind the objects.
    if (!mKey.IsRealSerialKey()) mKey.SetSerialKeyValue(store.GetObjectCount() + 1);
    while (store.IsMember(mKey)) mKey.IncrementSerialKey();
    return mKey;
}

LayoutObject* LayoutObject::GetLabelObject() const {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    return store ? store->Get(mLabelKey) : nullptr;
}

void LayoutObject::Select(bool selected) {
    // Only selecting is checked; deselecting works in a closed popover too. A refused selection
    // leaves the flag as it was.
    if (selected) {
        const PopoverLayoutObject* popover = As<PopoverLayoutObject>();
        if (!popover) popover = GetOwningPopover();
        if (popover && !popover->IsVisible()) return;
    }
    SetFlag(ObjectFlag::kSelected, selected);
}

void LayoutObject::RefreshStyleType(bool clearNamedStyles) { mStyle->UpdateFromObject(*this, true, clearNamedStyles); }

// Copying and deleting

std::unique_ptr<LayoutObject> LayoutObject::Create() const { return std::make_unique<LayoutObject>(); }

LayoutObject* LayoutObject::Clone(LayoutObjectStore* destination) const { return CloneInto(destination, true); }

LayoutObject* LayoutObject::CloneExcludingChildren(LayoutObjectStore* destination) const {
    return CloneInto(destination, false);
}

LayoutObject* LayoutObject::CloneInto(LayoutObjectStore* destination, bool withChildren) const {
    LayoutObject* clone = Create().release();
    // Added before anything is copied: entering the store gives the clone its key, without which
    // CopyExtendedData would skip the records, and lets CopyImpl attach the style to the new
    // layout.
    if (destination) destination->GetRoot().Add(clone);
    clone->CopyImpl(*this, {GetLayoutObjectStore(), destination, withChildren});
    return clone;
}

void LayoutObject::Copy(const LayoutObjectStore* sourceStore, const LayoutObject& source,
                        LayoutObjectStore* destinationStore) {
    CopyImpl(source, {sourceStore, destinationStore, true});
}

void LayoutObject::CopyExcludingChildren(const LayoutObjectStore* sourceStore, const LayoutObject& source,
                                         LayoutObjectStore* destinationStore) {
    CopyImpl(source, {sourceStore, destinationStore, false});
}

void LayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    mStoredBounds = source.mStoredBounds;
    mDisplayBounds = source.mDisplayBounds;
    // All bits are taken, so a copy of a selected, locked or deleted object starts out with those
    // flags too.
    mFlags = source.mFlags;
    mVolatileFlags = source.mVolatileFlags;
    *mStyle = *source.mStyle;
    // The style came with the source's layout, which the copy may outlive.
    if (GetLayoutObjectStore()) mStyle->SetLayout(GetLayout());
    mLabelKey = source.mLabelKey;
    mRotation = source.mRotation;
    // The key and the parent are not copied. Records follow only when both stores are known; a
    // copy made outside a store gets the plain state alone.
    if (context.sourceStore && context.destinationStore) {
        source.CopyExtendedData(*context.sourceStore, *context.destinationStore, *this, true);
    }
    CloneUnknowns(source.mUnknownFields, mUnknownFields);
}

void LayoutObject::CopyExtendedData(const HBPosition& source, HBPosition destination, LayoutObject& target,
                                    bool keepTabOrder) const {
    // Each side's records lie under its own key, so with either key missing there is nothing to
    // copy from or to.
    if (HasKey() && target.HasKey()) {
        destination.CopyFrom(target.mKey, source, mKey);
        // A portal loses its KList entry even with keepTabOrder; another tabbable object loses it
        // only without.
        if (target.GetType() == LayoutObjectType::kPortal || (target.IsTabbable() && !keepTabOrder)) {
            destination.Delete(target.mKey + KList);
        }
    }
    // The target may have cached what it read from its former records.
    target.Flush();
}

void LayoutObject::CopyExtendedData(const LayoutObjectStore& source, LayoutObjectStore& destination,
                                    LayoutObject& target, bool keepTabOrder) const {
    CopyExtendedData(source.GetDataPos(), destination.GetDataPos(), target, keepTabOrder);
}

void LayoutObject::CopyExtendedData(LayoutObjectStore& destination, LayoutObject& target, bool keepTabOrder) const {
    if (const auto* store = GetLayoutObjectStore()) CopyExtendedData(*store, destination, target, keepTabOrder);
}

bool LayoutObject::Replace(LayoutObject* replacement) {
    // The replacement must be outside a store, since it is about to take over a key that is
    // already in use in this one.
    if (!replacement || !mParent || !GetLayoutObjectStore() || replacement->GetLayoutObjectStore()) return false;
    replacement->mKey = mKey;
    // This destroys the current object, so nothing may touch its fields afterwards. The key had to
    // be handed over before.
    mParent->Replace(this, replacement, false);
    return true;
}

void LayoutObject::Delete() {
    if (LayoutObjectStore* store = GetLayoutObjectStore()) {
        // In a store the object is only marked here and the purge destroys it, so a caller must
        // not use it after the call.
        SetFlag(ObjectFlag::kDeleted, true);
        store->PurgeDeleted(true);
    } else if (mParent) {
        mParent->Remove(this);
    }
}

void LayoutObject::Flush() {
    DropRecordCaches();
    mStyle->ClearCache();
}

void LayoutObject::DropRecordCaches() {
    mConditionCache.reset();
    mTriggerCache.reset();
    mAttributeCache.reset();
}

void LayoutObject::PostObjectChangeNotification() const {
    if (LayoutObjectStore* store = GetLayoutObjectStore()) {
        // Observers get the key, not the object; outside a store there is nobody to tell.
        store->GetChangeSubject().Notify(ObjectChangeSubject::kObjectChanged, mKey);
    }
}

// Stored forms

uint16_t LayoutObject::GetCurrentVersion(LayoutObjectType type) {
    return type == LayoutObjectType::kField ? kFieldVersion : kInitialVersion;
}

bool LayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    message.set_type(static_cast<uint8_t>(GetType()));
    message.set_key(mKey.GetSerialKeyValue());
    message.set_flags(mFlags);
    WriteBounds(mStoredBounds, *message.mutable_bounds());

    // The rotation is stored as a property of the style.
    message.clear_style();
    // The rotation is lent to the style just for writing and is taken out again even when writing
    // fails, so that mRotation stays its only home. For that moment a const method changes the
    // style.
    mStyle->SetValue(kSelf, kNormal, TFStyle::kRotation, mRotation);
    const bool styleWritten = mStyle->Serialize(message.mutable_style());
    mStyle->Clear(kSelf, kNormal, TFStyle::kRotation);

    if (mLabelKey != kNoObjectKey) message.set_labelkey(mLabelKey.GetSerialKeyValue());
    // Version 1 is not written. What is stored is the lowest version that can represent the
    // object, not the current one of its type.
    if (const uint16_t version = GetMinimumVersion(); version > kInitialVersion) message.set_version(version);
    RestoreUnknowns(message, mUnknownFields);
    // Only the style decides the result; the other fields are filled in either way.
    return styleWritten;
}

bool LayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    mKey.SetSerialKeyValue(message.key());
    if (message.has_flags()) mFlags = static_cast<uint32_t>(message.flags());
    if (message.has_bounds()) mStoredBounds = ReadBounds(message.bounds());
    if (message.has_style()) {
        mStyle->Deserialize(message.style());
        // Undoes the detour in Serialize: a stored 900 ends up in mRotation as a quarter turn and
        // leaves the style. A style without a rotation keeps the present one.
        if (const auto value = mStyle->FindLocalValue(kSelf, kNormal, TFStyle::kRotation)) {
            if (const auto* rotation = value->GetIf<int32_t>()) mRotation = static_cast<int16_t>(*rotation);
            mStyle->Clear(kSelf, kNormal, TFStyle::kRotation);
        }
    }
    if (message.has_labelkey()) mLabelKey.SetSerialKeyValue(message.labelkey());
    SaveUnknowns(message, mUnknownFields);
    // Checked last, so on false the object has already taken whatever the message held.
    return message.IsInitialized();
}

bool LayoutObject::Write(SwapOStream& out) const {
    TFLayoutPB::LayoutObject message;
    // When Serialize fails, nothing reaches the stream.
    return Serialize(message) && WriteSizedMessage(out, message);
}

bool LayoutObject::Read(SwapIStream& in) {
    TFLayoutPB::LayoutObject message;
    if (!ReadSizedMessage(in, message)) return false;
    // A store finds its objects by their keys, so one that is in a store keeps its own.
    if (GetLayoutObjectStore()) message.set_key(mKey.GetSerialKeyValue());
    return Deserialize(message);
}

bool LayoutObject::WriteSizedMessage(SwapOStream& out, const google::protobuf::Message& message) {
    std::string bytes;
    return message.SerializeToString(&bytes) && out.WriteBlock(bytes).IsGood();
}

bool LayoutObject::ReadSizedMessage(SwapIStream& in, google::protobuf::Message& message) {
    const BlobProxy bytes = in.ReadBlock();
    // The parser takes its length as an int, hence the upper limit. An empty block counts as a
    // failure, not as an empty message.
    return in.IsGood() && !bytes.empty() && bytes.size() <= INT_MAX &&
           message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

void LayoutObject::SaveUnknowns(const google::protobuf::Message& message, Unknowns& kept) {
    const google::protobuf::UnknownFieldSet& fields = message.GetReflection()->GetUnknownFields(message);
    // A message without such fields answers the library's one shared empty set, which is known by its address and
    // never read here: the library makes it on first use, and the thread checks do not see the guard by which a thread
    // that finds it made takes it, so that reading it on several threads at once would be reported as a race.
    if (&fields == &google::protobuf::UnknownFieldSet::default_instance() || fields.empty()) return;
    // The set belongs to the message and goes with it, so a copy is kept.
    auto copy = std::make_shared<google::protobuf::UnknownFieldSet>();
    copy->MergeFrom(fields);
    kept = std::move(copy);
}

void LayoutObject::RestoreUnknowns(google::protobuf::Message& message, const Unknowns& kept) {
    if (!kept) return;
    google::protobuf::UnknownFieldSet& fields = *message.GetReflection()->MutableUnknownFields(&message);
    // Merging appends, so a message that already holds such fields would otherwise carry them
    // twice.
    fields.Clear();
    fields.MergeFrom(*kept);
}

void LayoutObject::CloneUnknowns(const Unknowns& source, Unknowns& target) {
    // Shared instead of copied, which works because the set is const. A source without unknown
    // fields leaves those of the target in place.
    if (source) target = source;
}

std::string LayoutObject::DebugStr() const {
    std::ostringstream out;
    // The classic locale keeps digit grouping out of the numbers: 1000, not 1,000.
    out.imbue(std::locale::classic());
    out << std::left << std::setw(12) << GetTypeAsString() << ' ' << this << " key: " << std::setw(10) << mKey;
    return out.str();
}

std::string LayoutObject::DebugStrDetailed() const {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // The qualified call gets this class's line even when a derived class overrides DebugStr.
    out << LayoutObject::DebugStr() << " parent: " << std::setw(12) << mParent;
    if (IsSelected()) out << " selected";
    if (IsLocked()) out << " locked";
    if (IsDeleted()) out << " deleted";
    if (mRotation != 0) out << " rotation: " << mRotation;
    const TFStyle::ObjectType& type = mStyle->GetObjectType();
    out << " objType: ObjectType '" << type.GetName() << "' [id: " << type.GetId() << " @ " << &type << ']'
        << " flags: " << std::setw(10) << mFlags << " bounds: " << GetBounds() << " labelkey: " << std::setw(10)
        << mLabelKey;
    return out.str();
}

}  // namespace Zelto
