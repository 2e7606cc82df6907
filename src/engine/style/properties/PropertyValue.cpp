/*
 * Copies, moves and clears the holder behind a value, which lives either in the object's own
 * mStorage or on the heap; both assignments empty the target first, so that the buffer is free
 * before a new holder is built in it.
 */
#include "engine/style/properties/PropertyValue.h"

namespace Zelto {

PropertyValue::PropertyValue(const PropertyValue& other) { *this = other; }

PropertyValue::PropertyValue(PropertyValue&& other) noexcept { *this = std::move(other); }

PropertyValue& PropertyValue::operator=(const PropertyValue& other) {
    if (this == &other) return *this;
    SetEmpty();
    if (other.mHolder) mHolder = other.mHolder->Clone(mStorage);
    mInherited = other.mInherited;
    return *this;
}

PropertyValue& PropertyValue::operator=(PropertyValue&& other) noexcept {
    if (this == &other) return *this;
    SetEmpty();
    // An inline holder has to be rebuilt in this object's buffer, because its address lies inside
    // the other object; a heap holder just changes owner.
    mHolder = other.IsInline() ? other.mHolder->Move(mStorage) : std::exchange(other.mHolder, nullptr);
    mInherited = other.mInherited;
    other.SetEmpty();
    return *this;
}

void PropertyValue::SetInherited() {
    SetEmpty();
    mInherited = true;
}

void PropertyValue::SetEmpty() {
    DeletePlaceHolder();
    mHolder = nullptr;
    mInherited = false;
}

void PropertyValue::DeletePlaceHolder() {
    // A null mHolder never equals mStorage, so an empty value takes the delete branch, where null
    // does nothing.
    if (IsInline()) {
        mHolder->~PlaceHolder();
    } else {
        delete mHolder;
    }
}

}  // namespace Zelto
