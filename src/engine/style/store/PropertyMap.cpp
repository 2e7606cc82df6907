/*
 * Keeps property values in a vector sorted by property id and finds them by binary search.
 * LowerBound gives the position, Find checks that the property is really there, and the other
 * lookups and changes build on these two. Copying, merging and diffing go through SetValue, which
 * makes a new value object for each new entry, so maps do not share values. Records with an
 * unknown id bypass the entries: Deserialize puts them aside and Serialize appends them again.
 */
#include "engine/style/store/PropertyMap.h"

#include <algorithm>
#include <sstream>

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"

namespace Zelto {

using TFStyle::Property;

PropertyMap::PropertyMap() = default;
PropertyMap::PropertyMap(const PropertyMap& other) { Merge(other); }
PropertyMap::PropertyMap(PropertyMap&& other) noexcept = default;
// The copy is finished before this map changes, and then moved in. Values get new addresses, and
// the saved unknown records are replaced by the copy's, which has none.
PropertyMap& PropertyMap::operator=(const PropertyMap& other) { return *this = PropertyMap(other); }
PropertyMap& PropertyMap::operator=(PropertyMap&& other) noexcept = default;
// Defined here, where the protobuf message is a complete type, as the `unique_ptr` to it needs
// that for deletion.
PropertyMap::~PropertyMap() = default;

PropertyMap::const_iterator PropertyMap::LowerBound(const Property& property) const {
    return std::lower_bound(begin(), end(), property.GetId(),
                            [](const Entry& entry, int id) { return entry.property->GetId() < id; });
}

const PropertyMap::Entry* PropertyMap::Find(const Property& property) const {
    const auto position = LowerBound(property);
    // The position may be that of the next higher id. Properties are compared by address, so
    // callers must pass the same instance that LookupInstance gives for the id.
    return position != end() && position->property == &property ? &*position : nullptr;
}

bool PropertyMap::IsInherited(const Property& property) const {
    const Entry* entry = Find(property);
    return entry && entry->value->IsInherited();
}

const PropertyValue& PropertyMap::GetValue(const Property& property) const {
    const Entry* entry = Find(property);
    return entry ? *entry->value : property.GetDefaultValue();
}

PropertyValue& PropertyMap::Value(const Property& property) {
    if (!IsSet(property)) SetValue(property, property.GetDefaultValue());
    return *Find(property)->value;
}

void PropertyMap::SetValue(const Property& property, const PropertyValue& value) {
    const auto position = LowerBound(property);
    if (position != end() && position->property == &property) {
        *position->value = value;
    } else {
        // Inserting at the lower bound keeps the ids ascending. Entries may move in memory, but
        // their values live on the heap and stay put.
        mEntries.insert(position, {&property, std::make_shared<PropertyValue>(value)});
    }
}

PropertyMap::const_iterator PropertyMap::Clear(const_iterator position) { return mEntries.erase(position); }

void PropertyMap::Clear(const Property& property) {
    // The check is needed because LowerBound answers a neighbour, or the end, for a property that
    // is not set.
    if (IsSet(property)) Clear(LowerBound(property));
}

bool PropertyMap::ClearIf(const std::function<bool(const Entry&)>& remove) {
    const std::size_t before = mEntries.size();
    // Entries go one at a time, so `remove` sees a whole map on each call; `std::remove_if` would
    // leave moved-from entries with null values in it. The end is read anew because erasing shifts
    // it.
    for (auto position = begin(); position != end();) position = remove(*position) ? Clear(position) : position + 1;
    return mEntries.size() != before;
}

void PropertyMap::ClearAll() { mEntries.clear(); }

void PropertyMap::Merge(const PropertyMap& other) {
    if (&other == this) return;
    mEntries.reserve(other.mEntries.size());
    for (const auto& [property, value] : other) SetValue(*property, *value);
}

PropertyMap PropertyMap::Diff(const PropertyMap& other, bool compareValues, const DBFileUser* file) const {
    PropertyMap difference;
    for (const auto& [property, value] : other) {
        const Entry* own = Find(*property);
        // If this map sets 3 and `other` sets 3 and 7, the result has 7, and also 3 when values
        // are compared and their CSS differs. What is set here alone is not in it.
        if (!own ||
            (compareValues && property->SerializeToCSS(*own->value, file) != property->SerializeToCSS(*value, file))) {
            difference.SetValue(*property, *value);
        }
    }
    return difference;
}

bool PropertyMap::Deserialize(const TFLayoutPB::PropertySet& message) {
    for (const TFLayoutPB::Property& record : message.prop()) {
        if (!record.has_propertyid()) continue;
        const Property* property = Property::LookupInstance(record.propertyid());
        if (!property) {
            SaveUnknowns(record);
            continue;
        }
        PropertyValue value;
        property->DeserializeValue(record, value);
        // An empty value also removes one that was set before this read.
        value.IsEmpty() ? Clear(*property) : SetValue(*property, value);
    }
    return true;
}

bool PropertyMap::Serialize(TFLayoutPB::PropertySet* message) const {
    for (const auto& [property, value] : mEntries) {
        TFLayoutPB::Property& record = *message->add_prop();
        record.set_propertyid(property->GetId());
        property->SerializeValue(*value, record);
    }
    RestoreUnknowns(*message);
    return true;
}

void PropertyMap::SaveUnknowns(const TFLayoutPB::Property& record) {
    if (!mUnknowns) mUnknowns = std::make_unique<TFLayoutPB::PropertySet>();
    *mUnknowns->add_prop() = record;
}

void PropertyMap::RestoreUnknowns(TFLayoutPB::PropertySet& message) const {
    if (mUnknowns) message.MergeFrom(*mUnknowns);
}

std::string PropertyMap::DebugStr(const DBFileUser* file) const {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "[PropertyMap @ " << this;
    for (const auto& [property, value] : mEntries) out << "\n    Prop: " << property->DebugStr(*value, file);
    out << ']';
    return out.str();
}

}  // namespace Zelto
