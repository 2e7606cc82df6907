// Zip archives, read in memory: every folder is listed and every entry read to its end, and the first local header is
// also opened by its offset.

#include <string>

#include "FuzzSupport.h"
#include "engine/foundation/fs/IDirEntry.h"
#include "engine/foundation/fs/IDirIterator.h"
#include "engine/foundation/fs/IFileSystem.h"
#include "engine/foundation/fs/IPath.h"
#include "engine/foundation/fs/memory/CBasicStream.h"
#include "engine/foundation/fs/memory/CMemorySoup.h"
#include "engine/foundation/fs/tffs.h"

namespace tffs_imp {
namespace {

/// Deeper folders are not listed.
constexpr int kMostDepth = 16;

// Reads in pieces of 4096 bytes and drops them; the point is to make the reader decode the entry.
// A path that cannot be opened is skipped.
void ReadToEnd(IPath* path) {
    const auto stream = Adopt(tffs_fopen(path, "r"));
    if (!stream) return;
    tffs_length(stream.Get());
    char piece[4096];
    // A result of zero or less ends the loop, so both the end of the entry and a negative result
    // stop it.
    while (tffs_fread(piece, 1, sizeof(piece), stream.Get()) > 0) {
    }
}

// Lists a folder depth first. The root has depth 0 and a folder is entered only from a depth below
// kMostDepth, so folders at depth 16 are still listed and those inside them are not. This bounds
// the recursion whatever nesting the archive claims.
void Walk(IPath* folder, int depth) {
    const auto iterator = Adopt(tffs_opendir(folder));
    if (!iterator) return;
    while (const auto entry = Adopt(tffs_readdir(iterator.Get()))) {
        const auto path = Adopt(tffs_createsubpath(iterator.Get(), entry->GetName()));
        if (!path) continue;
        if (entry->GetType() != kTFFSEntryDirectory) {
            ReadToEnd(path.Get());
        } else if (depth < kMostDepth) {
            Walk(path.Get(), depth + 1);
        }
    }
}

}  // namespace
}  // namespace tffs_imp

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tffs_imp;
    // The comma expression runs the startup and yields true, and the static makes that happen once
    // per process, at the first input.
    static const bool started = (tffs_startup(nullptr), true);
    (void)started;
    // A copy, because the fuzzer's data is const while bytes.data() gives a writable pointer. It
    // is declared before the stream and the file system so that it is destroyed after them.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto stream = Adopt<IFileStream>(
        new CBasicStream(Adopt(new CMemorySoup(bytes.data(), static_cast<int64_t>(bytes.size()))).Get()));
    const auto zip = Adopt(tffs_create_fs(kTFFSTypeZipRead, stream.Get()));
    if (!zip) return 0;
    Walk(Adopt(tffs_create_path_internal(zip.Get(), kTFFSPathText, "")).Get(), 0);
    // Passed by address, as the path kind for offsets takes a pointer to the number; 0 is the very
    // start of the archive.
    const int64_t offset = 0;
    ReadToEnd(Adopt(zip->CreatePath(kTFFSPathZipOffset, &offset)).Get());
    return 0;
}
