#include "datacore/file/PartSet.h"

namespace Zelto {

void* PartSet::Find(std::type_index type) const {
    const std::scoped_lock guard(mMutex);
    // The same type nearly always comes with the same name pointer; comparing the names themselves, as equality does
    // for each part that differs, is left for types that two libraries each describe.
    for (const auto& [partType, part] : mParts) {
        if (partType.name() == type.name()) return part.get();
    }
    for (const auto& [partType, part] : mParts) {
        if (partType == type) return part.get();
    }
    return nullptr;
}

void* PartSet::Insert(std::type_index type, std::shared_ptr<void> part) {
    const std::scoped_lock guard(mMutex);
    for (const auto& [partType, earlier] : mParts) {
        if (partType == type) return earlier.get();
    }
    return mParts.emplace_back(type, std::move(part)).second.get();
}

void PartSet::Clear() {
    for (;;) {
        // A part is destroyed without the lock, as it may ask for an earlier one.
        std::shared_ptr<void> part;
        const std::scoped_lock guard(mMutex);
        if (mParts.empty()) return;
        part = std::move(mParts.back().second);
        mParts.pop_back();
    }
}

}  // namespace Zelto
