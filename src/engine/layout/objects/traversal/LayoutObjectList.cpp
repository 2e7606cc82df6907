/*
 * Keeps a flat sequence of object pointers, stores it as a count followed by one key per object,
 * and collects the fields that its objects show. Loading turns the keys back into pointers through
 * a LayoutObjectStore, so the objects must be in the store first. Saving and collecting
 * dereference each entry, so the gaps that Resize leaves must be filled before either.
 */
#include "engine/layout/objects/traversal/LayoutObjectList.h"

#include <algorithm>

#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"

namespace Zelto {

bool LayoutObjectList::Insert(LayoutObject* object, size_t index) {
    if (!object) return false;
    mList.insert(index < mList.size() ? mList.begin() + static_cast<ptrdiff_t>(index) : mList.end(), object);
    return true;
}

void LayoutObjectList::Remove(LayoutObject* object) {
    const auto found = std::ranges::find(mList, object);
    // A null argument does nothing, even when the list holds null entries.
    if (object && found != mList.end()) mList.erase(found);
}

bool LayoutObjectList::Load(const HBPosition& position, const HBAbstractKey& key, const LayoutObjectStore& store) {
    mList.clear();
    HBCharIStream in(position, key);
    const auto count = in.Read<uint32_t>();
    HBAbstractKey objectKey;
    // Add refuses null, so a key for which the store gives null is dropped and the loop goes on.
    // With a count of 3 and one such key, two objects remain and the size test below returns
    // false.
    for (uint32_t read = 0; read < count && (in >> objectKey).IsGood(); ++read) Add(store.Get(objectKey));
    return in.IsGood() && mList.size() == count;
}

void LayoutObjectList::Save(HBPosition& position, const HBAbstractKey& key) const {
    HBCharOStream out(position, key);
    out << static_cast<uint32_t>(mList.size());
    for (const LayoutObject* object : mList) out << object->GetKey();
}

LayoutObjectList::FieldSpecs LayoutObjectList::GetFieldSpecsFromList(const ILayoutObjectList& list) {
    return GetFieldSpecsFromList(Objects(list.begin(), list.end()));
}

LayoutObjectList::FieldSpecs LayoutObjectList::GetFieldSpecsFromList(std::span<LayoutObject* const> objects) {
    FieldSpecs found;
    for (LayoutObject* object : objects) {
        if (const auto* field = object->As<FieldLayoutObject>()) {
            found.emplace_back(field->GetFieldSpec(), object);
        } else if (const auto* text = object->As<TextLayoutObject>()) {
            TextLayoutObject::FieldSpecIterator fields(*text);
            // A text yields one pair per merge field, all with the same object; repeated fields
            // are not folded together.
            for (DBFieldSpec merged; fields.GetNextField(merged);) found.emplace_back(merged, object);
        }
    }
    return found;
}

}  // namespace Zelto
