// The registry of file-system factories, with the layer's counted start and stop.

#include <map>
#include <mutex>

#include "engine/foundation/fs/memory/CMemoryFileSystem.h"
#include "engine/foundation/fs/null/CNullFileSystem.h"
#include "engine/foundation/fs/posix/CPosixFileSystem.h"
#include "engine/foundation/fs/tffs.h"
#include "engine/foundation/fs/zip/CZipROFileSystem.h"
#include "engine/foundation/fs/zip/CZipWOFileSystem.h"

using namespace tffs_imp;

namespace {

// Two type ids share the POSIX factory. The first start copies this table into the registry, where
// entries can then be replaced or removed.
constexpr std::pair<uint32_t, TFFSFactory> kBuiltInFactories[] = {
    {kTFFSTypeNull, CreateFS_NullFS},  {kTFFSTypeMemory, CreateFS_MemoryFS}, {kTFFSTypePosix, CreateFS_PosixFS},
    {kTFFSTypeBase, CreateFS_PosixFS}, {kTFFSTypeZipRead, CreateFS_ZipROFS}, {kTFFSTypeZipWrite, CreateFS_ZipWOFS},
};

/// The count and the registry, which sessions on any thread start, stop and read, as each spreadsheet package does.
std::mutex sLock;
uint32_t sStartCount = 0;

// Built on first use, so it does not depend on the initialization order of other globals. Callers
// hold `sLock` while they use the reference.
std::map<uint32_t, TFFSFactory>& Registry() {
    static std::map<uint32_t, TFFSFactory> sRegistry;
    return sRegistry;
}

}  // namespace

void tffs_startup(const TFFSMemoryProcs* procs) {
    const std::lock_guard lock(sLock);
    // Nested starts only count, and their `procs` are ignored. After two starts, the first stop
    // changes nothing and the second clears the registry.
    if (sStartCount++ != 0) return;
    TFFSInstallMallocProcs(procs);
    for (const auto& [typeId, factory] : kBuiltInFactories) Registry()[typeId] = factory;
}

void tffs_shutdown() {
    const std::lock_guard lock(sLock);
    // The first test keeps an unmatched stop from wrapping the count below 0. Clearing also drops
    // factories added by `tffs_register_fs`, while the allocator stays installed for objects that
    // are still alive.
    if (sStartCount != 0 && --sStartCount == 0) Registry().clear();
}

void tffs_register_fs(uint32_t typeId, TFFSFactory factory) {
    const std::lock_guard lock(sLock);
    Registry()[typeId] = factory;
}

void tffs_unregister_fs(uint32_t typeId) {
    const std::lock_guard lock(sLock);
    Registry().erase(typeId);
}

TFFSFactory tffs_find_fs(uint32_t typeId) {
    const std::lock_guard lock(sLock);
    const auto found = Registry().find(typeId);
    return found == Registry().end() ? nullptr : found->second;
}

IFileSystem* tffs_create_fs(uint32_t typeId, void* argument) {
    // The lookup releases the lock before the factory runs, so a factory can itself use the
    // registry; `sLock` is not recursive and would block it otherwise.
    const TFFSFactory factory = tffs_find_fs(typeId);
    return factory ? factory(typeId, argument) : nullptr;
}
