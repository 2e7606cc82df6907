/*
 * Ends an object's life when its count reaches 0, and routes creation and destruction through the
 * installed allocator, so both must meet the same one.
 */
#include "engine/foundation/fs/TFFSObject.h"

#include <new>

#include "engine/foundation/fs/TFFSMemory.h"

namespace tffs_imp {

TFFSObject* TFFSObject::Retain() {
    ++mRetainCount;
    return this;
}

void TFFSObject::Release() {
    if (--mRetainCount == 0) delete this;
}

void* TFFSObject::operator new(size_t size) {
    void* block = Memory().allocate(size);
    if (!block) throw std::bad_alloc();
    return block;
}

void TFFSObject::operator delete(void* block) { Memory().free(block); }

}  // namespace tffs_imp
