/*
 * Gives file system tests a started layer, a temporary folder and short helpers that wrap the C
 * calls and adopt the references they return. The constructor starts the layer with counting
 * allocation functions and the destructor stops it, then expects the count to be back at zero.
 * Tests can read the count or limit the zeroed blocks.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/fs/IDirEntry.h"
#include "engine/foundation/fs/IDirIterator.h"
#include "engine/foundation/fs/IFileSystem.h"
#include "engine/foundation/fs/IPath.h"
#include "engine/foundation/fs/memory/CBasicStream.h"
#include "engine/foundation/fs/tffs.h"
#include "support/basekit/Sandbox.h"

namespace tffs_imp {

/// Starts the layer on an allocator that can be made to fail, and checks that a test gives back every block.
class FileSystemFixture : public testing::Test {
protected:
    FileSystemFixture() {
        // Both counters are reset before the start, since the layer may allocate from then on.
        sLiveBlocks = 0;
        sZeroedBlocksLeft = SIZE_MAX;
        const TFFSMemoryProcs procs = {
            [](size_t size) { return ++sLiveBlocks, std::malloc(size); },
            [](size_t count, size_t size) -> void* {
                // A refused block is not counted, as there will be no release to balance it.
                if (sZeroedBlocksLeft == 0) return nullptr;
                --sZeroedBlocksLeft;
                ++sLiveBlocks;
                return std::calloc(count, size);
            },
            nullptr,
            [](void* block) { --sLiveBlocks, std::free(block); },
        };
        tffs_startup(&procs);
    }
    ~FileSystemFixture() override {
        // Objects local to a test are gone by now, but members of this class are not, so a
        // reference kept in one would count as a leak.
        tffs_shutdown();
        EXPECT_EQ(sLiveBlocks, 0);
    }

    static Retained<IFileSystem> Mount(uint32_t type, IFileStream* stream = nullptr) {
        return Adopt(tffs_create_fs(type, stream));
    }
    static Retained<IPath> Path(const Retained<IFileSystem>& fileSystem, const std::string& text) {
        return Adopt(tffs_create_path_internal(fileSystem.Get(), kTFFSPathText, text.c_str()));
    }
    static Retained<IFileStream> Open(const Retained<IPath>& path, const char* mode = "r") {
        return Adopt(tffs_fopen(path.Get(), mode));
    }
    // The file system is mounted just for this call, so the path has to keep it alive by itself.
    Retained<IPath> HostPath(const std::string& name) const { return Path(Mount(kTFFSTypeBase), mFolder / name); }

    static size_t Write(const Retained<IFileStream>& stream, std::string_view bytes) {
        // With items of one byte, the result is the number of bytes written.
        return tffs_fwrite(bytes.data(), 1, bytes.size(), stream.Get());
    }
    static std::string ReadRest(const Retained<IFileStream>& stream) {
        std::string bytes;
        char piece[1000];
        while (const size_t size = tffs_fread(piece, 1, sizeof(piece), stream.Get())) bytes.append(piece, size);
        return bytes;
    }
    /// The names of a listing, with a '/' after those of directories.
    static std::vector<std::string> List(IDirIterator* newIterator) {
        const auto iterator = Adopt(newIterator);
        std::vector<std::string> names;
        while (const auto entry = Adopt(tffs_readdir(iterator.Get()))) {
            names.push_back(entry->GetName() + std::string(entry->GetType() == kTFFSEntryDirectory ? "/" : ""));
        }
        return names;
    }

    // Static because the allocation functions are plain function pointers and can't capture the
    // fixture. The counters aren't synchronized, so they hold only while a single thread uses the
    // layer.
    static inline long sLiveBlocks;
    static inline size_t sZeroedBlocksLeft;
    Zelto::Test::TempFolder mFolder;
};

}  // namespace tffs_imp
