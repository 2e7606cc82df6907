/*
 * Collects the names found in a store's object tree and adds each name it makes, so that no later
 * call repeats one.
 */
#include "engine/layout/objects/LayoutObjectUniqueName.h"

#include "basekit/locale/Locale.h"
#include "engine/layout/objects/LayoutObjectStore.h"

namespace Zelto {

// Names that compare as 0 share one entry of the set, so this locale's rules decide which names
// collide.
int ObjNameLessThan::Compare(const unistring& a, const unistring& b) {
    static const Locale kNameLocale(LocaleType::kDefault);
    return kNameLocale->Compare(a, b);
}

LayoutObjectUniqueName::LayoutObjectUniqueName(const LayoutObjectStore& store) {
    store.GetRoot().TraversePreorder([this](LayoutObject& object) {
        if (unistring name = object.GetObjectName(); !name.empty()) mNames.insert(std::move(name));
    });
}

void LayoutObjectUniqueName::MakeName(unistring& name, bool asCopy) {
    if (name.empty()) return;
    DBUniqueName::MakeName(name, asCopy);
    mNames.insert(name);
}

}  // namespace Zelto
