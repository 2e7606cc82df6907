#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"
#include "engine/style/properties/Property.h"

namespace Zelto {

/// A value that stays alive for whoever holds this, also after its style has dropped it.
using SharedPropertyValue = std::shared_ptr<const PropertyValue>;

/// The properties of one component in one state, by ascending id. A value keeps its address for as long as it is set.
///
/// Stored properties that this version does not know are kept for the next save. They stay with the map that read
/// them: a move takes them along, a copy or a merge does not.
class PropertyMap {
public:
    struct Entry {
        const TFStyle::Property* property;     ///< Never null.
        std::shared_ptr<PropertyValue> value;  ///< Never null, and in no other map.
    };
    using const_iterator = std::vector<Entry>::const_iterator;

    PropertyMap();
    PropertyMap(const PropertyMap& other);
    PropertyMap(PropertyMap&& other) noexcept;
    PropertyMap& operator=(const PropertyMap& other);
    PropertyMap& operator=(PropertyMap&& other) noexcept;
    ~PropertyMap();

    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }
    bool IsEmpty() const { return mEntries.empty(); }
    std::uint32_t CountSet() const { return static_cast<std::uint32_t>(mEntries.size()); }

    /// Null when the property is not set.
    const Entry* Find(const TFStyle::Property& property) const;
    bool IsSet(const TFStyle::Property& property) const { return Find(property) != nullptr; }
    bool IsInherited(const TFStyle::Property& property) const;

    /// The property's default when it is not set.
    const PropertyValue& GetValue(const TFStyle::Property& property) const;
    /// Sets the property to its default first when it is not set.
    PropertyValue& Value(const TFStyle::Property& property);
    void SetValue(const TFStyle::Property& property, const PropertyValue& value);

    /// Answers the position after the removed entry.
    const_iterator Clear(const_iterator position);
    void Clear(const TFStyle::Property& property);
    /// Tells whether it removed anything. `remove` may read this map.
    bool ClearIf(const std::function<bool(const Entry&)>& remove);
    /// The unknown properties stay.
    void ClearAll();

    /// Sets all that `other` sets.
    void Merge(const PropertyMap& other);
    /// The entries of `other` that are not set here and, with `compareValues`, those whose CSS differs.
    PropertyMap Diff(const PropertyMap& other, bool compareValues, const DBFileUser* file) const;

    /// Reads over what is set, and drops records without a usable value. Always true.
    bool Deserialize(const TFLayoutPB::PropertySet& message);
    /// Appends the entries, then the unknown properties. Always true.
    bool Serialize(TFLayoutPB::PropertySet* message) const;
    void SaveUnknowns(const TFLayoutPB::Property& record);
    void RestoreUnknowns(TFLayoutPB::PropertySet& message) const;

    std::string DebugStr(const DBFileUser* file) const;

private:
    const_iterator LowerBound(const TFStyle::Property& property) const;

    std::vector<Entry> mEntries;
    std::unique_ptr<TFLayoutPB::PropertySet> mUnknowns;  ///< Null until the first is read.
};

}  // namespace Zelto
