// The registry of file-system factories, with the layer's counted start and stop.

#include <map>

#include "engine/foundation/fs/memory/CMemoryFileSystem.h"
#include "engine/foundation/fs/null/CNullFileSystem.h"
#include "engine/foundation/fs/posix/CPosixFileSystem.h"
#include "engine/foundation/fs/tffs.h"
#include "engine/foundation/fs/zip/CZipROFileSystem.h"
#include "engine/foundation/fs/zip/CZipWOFileSystem.h"

using namespace tffs_imp;

namespace {

constexpr std::pair<uint32_t, TFFSFactory> kBuiltInFactories[] = {
    {kTFFSTypeNull, CreateFS_NullFS},  {kTFFSTypeMemory, CreateFS_MemoryFS}, {kTFFSTypePosix, CreateFS_PosixFS},
    {kTFFSTypeBase, CreateFS_PosixFS}, {kTFFSTypeZipRead, CreateFS_ZipROFS}, {kTFFSTypeZipWrite, CreateFS_ZipWOFS},
};

uint32_t sStartCount = 0;

std::map<uint32_t, TFFSFactory>& Registry() {
    static std::map<uint32_t, TFFSFactory> sRegistry;
    return sRegistry;
}

}  // namespace

void tffs_startup(const TFFSMemoryProcs* procs) {
    if (sStartCount++ != 0) return;
    TFFSInstallMallocProcs(procs);
    for (const auto& [typeId, factory] : kBuiltInFactories) tffs_register_fs(typeId, factory);
}

void tffs_shutdown() {
    if (sStartCount != 0 && --sStartCount == 0) Registry().clear();
}

void tffs_register_fs(uint32_t typeId, TFFSFactory factory) { Registry()[typeId] = factory; }

void tffs_unregister_fs(uint32_t typeId) { Registry().erase(typeId); }

TFFSFactory tffs_find_fs(uint32_t typeId) {
    const auto found = Registry().find(typeId);
    return found == Registry().end() ? nullptr : found->second;
}

IFileSystem* tffs_create_fs(uint32_t typeId, void* argument) {
    const TFFSFactory factory = tffs_find_fs(typeId);
    return factory ? factory(typeId, argument) : nullptr;
}
