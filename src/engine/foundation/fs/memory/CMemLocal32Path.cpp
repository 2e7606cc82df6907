/*
 * Turns a memory spec into a path with three fixed components, and opens streams over the block it
 * describes.
 */
#include "engine/foundation/fs/memory/CMemLocal32Path.h"

#include "engine/foundation/fs/memory/CBasicStream.h"
#include "engine/foundation/fs/memory/CMallocSoup.h"

namespace tffs_imp {

namespace {

std::string AddressComponent(const void* address) {
    constexpr size_t kMaxDigits = 8;
    // Decimal digits, cut to the leading eight: 4294967296 gives "42949672".
    return std::to_string(reinterpret_cast<uintptr_t>(address)).substr(0, kMaxDigits);
}

}  // namespace

CMemLocal32Path::CMemLocal32Path(IFileSystem* fileSystem, const TFFSMemorySpec& block)
    : CFixedPath(fileSystem, {"__mem", "ptr32", AddressComponent(block.address)}), mBlock(block) {}

IFileStream* CMemLocal32Path::OpenStream(const char*) {
    const auto length = static_cast<int64_t>(mBlock.length);
    // In this case each call makes a separate zeroed block, so two streams share no bytes; with a
    // real address they work on the same memory.
    const bool ownBlock = !mBlock.address || reinterpret_cast<uintptr_t>(mBlock.address) == UINTPTR_MAX;
    const auto store = Adopt(ownBlock ? new CMallocSoup(length) : new CMemorySoup(mBlock.address, length));
    return new CBasicStream(store.Get());
}

}  // namespace tffs_imp
