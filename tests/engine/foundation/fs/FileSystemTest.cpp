/*
 * Tests the C interface of the file system layer from start to shutdown: registering and mounting
 * file systems, taking paths apart, reading, writing and mapping host files, and handing streams
 * to libxml. Most tests mount a file system, create a path from it, open a stream on that and look
 * at the result through the host's own file functions. Errors are read from the path or stream
 * that failed, and references are released by scope so that the fixture finds no block left.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "FileSystemFixture.h"
#include "engine/foundation/fs/TFFSXML.h"
#include "engine/foundation/fs/posix/CPosixFileSystem.h"

// C linkage is needed because the function is defined in a C file, where names are not mangled.
extern "C" int EchoByteFromC(int byte);

namespace tffs_imp {

namespace {

using Zelto::Test::ReadFile;
using Zelto::Test::WriteFile;
using FileSystemTest = FileSystemFixture;

std::string TextOf(const Retained<IPath>& path) {
    char text[2000];
    tffs_path_copy_to_utf8(path.Get(), sizeof(text), nullptr, text);
    return text;
}

TEST_F(FileSystemTest, ServesAClientWrittenInC) {
    // A byte of 0xFF must come back as 255 and not as -1, which would look like the end of the
    // file. Of a larger value only the low eight bits are written.
    EXPECT_EQ(EchoByteFromC(0xFF), 255);
    EXPECT_EQ(EchoByteFromC(0x141), 0x41);
}

TEST_F(FileSystemTest, OnlyTheLastShutdownEmptiesTheRegistry) {
    // The fixture has already started the layer, so this is the second start and the first
    // shutdown below leaves it running, with the replaced registration intact.
    tffs_startup(nullptr);
    tffs_register_fs(kTFFSTypeNull, CreateFS_PosixFS);
    tffs_shutdown();
    EXPECT_EQ(tffs_find_fs(kTFFSTypeNull), CreateFS_PosixFS);

    const auto survivor = HostPath("file");
    EXPECT_GT(sLiveBlocks, 0) << "the second start must not replace the allocator";
    // The first of these balances the fixture's start and the second is one too many, as is the
    // one in the fixture's destructor. Surplus shutdowns must do no harm.
    tffs_shutdown();
    tffs_shutdown();
    EXPECT_FALSE(Mount(kTFFSTypeBase));
    // A path made earlier still opens, because it needs the registry no more.
    EXPECT_TRUE(Open(survivor, "w"));
}

// Sessions on several threads start and stop the layer at once, as each spreadsheet package does: every start finds
// the file systems registered, and the last stop empties the registry.
TEST(FileSystemStartTest, ThreadsStartAndStopTheLayerAtOnce) {
    // A plain test without the fixture, whose own start would keep the registry filled to the end
    // and whose counters are not made for threads.
    constexpr int kThreads = 4;
    constexpr int kRounds = 20'000;
    std::atomic<int> missing{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                tffs_startup(nullptr);
                if (TFFS_PRIVATE_FSYS* fileSystem = tffs_create_fs(kTFFSTypeNull, nullptr)) {
                    tffs_release(fileSystem);
                } else {
                    ++missing;
                }
                tffs_shutdown();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(tffs_find_fs(kTFFSTypeNull), nullptr);
}

TEST_F(FileSystemTest, SplitsAndJoinsPathTexts) {
    // A leading slash counts as a component and so does the gap in a double slash, which makes
    // three of "/usr/lib" and of "a//b". A trailing slash adds none but marks a directory. Empty
    // text has no components, yet joins to "/".
    const struct {
        std::string text;
        size_t components;
        bool isDirectory;
        std::string joined;
    } cases[] = {
        {"/usr/lib", 3, false, "/usr/lib"},
        {"a/b/", 2, true, "a/b/"},
        {"a//b", 3, false, "a//b"},
        {"", 0, true, "/"},
        {"/", 1, true, "/"},
        {std::string(1024, 'x') + "/y", 2, false, std::string(1024, 'x') + "/y"},
    };
    for (const auto& [text, components, isDirectory, joined] : cases) {
        const auto path = Path(Mount(kTFFSTypeBase), text);
        size_t needed = 0;
        // With no room given, nothing is copied, but the needed size is still reported, including
        // the terminating zero.
        EXPECT_EQ(tffs_path_copy_to_utf8(path.Get(), 0, &needed, nullptr), 0u);
        EXPECT_EQ(needed, joined.size() + 1) << text;
        EXPECT_EQ(path->CountPathComponents(), components) << text;
        EXPECT_EQ(path->IsDirectory(), isDirectory) << text;
        EXPECT_EQ(TextOf(path), joined);
    }

    const auto path = Path(Mount(kTFFSTypeBase), "/usr/lib");
    char cut[4];
    // The returned count includes the terminating zero, so four bytes hold three characters.
    EXPECT_EQ(tffs_path_copy_to_utf8(path.Get(), sizeof(cut), nullptr, cut), 4u);
    EXPECT_STREQ(cut, "/us");
    // What remains is a directory, hence the slash at the end.
    tffs_path_remove_last_component(path.Get());
    EXPECT_EQ(TextOf(path), "/usr/");
}

TEST_F(FileSystemTest, MakesListsAndRemovesHostFiles) {
    const auto folder = HostPath("folder/");
    ASSERT_EQ(tffs_mkdir(folder.Get(), 0775), 0);
    EXPECT_EQ(Write(Adopt(tffs_openstreamindir(folder.Get(), "a.txt", "w")), "hello"), 5u);
    EXPECT_EQ(ReadFile(mFolder / "folder/a.txt"), "hello");
    EXPECT_THAT(List(tffs_opensubdir(HostPath("").Get(), "folder")),
                testing::UnorderedElementsAre("./", "../", "a.txt"));

    // The folder still holds a file, so it can be removed only after the unlink below.
    EXPECT_EQ(tffs_rmdir(folder.Get()), -1);
    EXPECT_EQ(tffs_unlink(HostPath("folder/a.txt").Get()), 0);
    EXPECT_EQ(tffs_rmdir(folder.Get()), 0);
    EXPECT_THAT(List(tffs_opendir(folder.Get())), testing::IsEmpty());
}

TEST_F(FileSystemTest, RecordsErrorsOnTheObjectThatFailed) {
    const auto path = HostPath("file");
    EXPECT_FALSE(Open(path));
    // A failed open has no stream to hold the error, so it is kept on the path until the next open
    // succeeds.
    EXPECT_EQ(tffs_get_last_error(path.Get()), ENOENT);
    EXPECT_EQ(tffs_get_last_error(nullptr), EBADF);

    const auto stream = Open(path, "w+");
    EXPECT_EQ(tffs_get_last_error(path.Get()), 0);
    ASSERT_EQ(tffs_fseeko(stream.Get(), 1LL << 32, SEEK_SET), 0);
    EXPECT_EQ(tffs_ftello(stream.Get()), 1LL << 32);
    // The position is too large for this call, though not for tffs_ftello, so it fails with
    // EOVERFLOW instead of returning a cut-off number.
    EXPECT_EQ(tffs_ftell(stream.Get()), -1);
    EXPECT_EQ(stream->GetLastError(), EOVERFLOW);

    // A leftover errno from elsewhere must not be taken for an error of the rewind.
    errno = ENOENT;
    stream->Rewind();
    EXPECT_EQ(stream->GetLastError(), 0);
    stream->Close();
    EXPECT_EQ(tffs_feof(stream.Get()), 1);
    EXPECT_EQ(stream->GetLastError(), EBADF);
}

TEST_F(FileSystemTest, ACloneNeverReachesTheNextFileWithItsDescriptor) {
    WriteFile(mFolder / "first", "first");
    WriteFile(mFolder / "second", "second");
    auto first = Open(HostPath("first"), "r+");
    const int descriptor = first->Fileno();
    const auto clone = Adopt(first->CloneStream());
    EXPECT_EQ(ReadRest(clone), "first");

    // Closes the file while the clone lives on. POSIX hands out the lowest free descriptor, so the
    // next file gets the same number, and a clone that had merely kept the number would now read
    // and overwrite "second".
    first = {};
    const auto second = Open(HostPath("second"), "r+");
    ASSERT_EQ(second->Fileno(), descriptor);
    clone->Rewind();
    EXPECT_EQ(ReadRest(clone), "");
    EXPECT_EQ(Write(clone, "x"), 0u);
    EXPECT_EQ(clone->GetFileObject()->GetLastError(), EBADF);
}

TEST_F(FileSystemTest, MappingsKeepToTheFileAndTheProtection) {
    const int64_t page = sysconf(_SC_PAGESIZE);
    const std::string file = mFolder / "file";
    // The file is one page and four bytes long. Mapping offsets have to be multiples of the page
    // size, so the tail begins exactly where a second mapping can.
    WriteFile(file, std::string(page, '.') + "tail");
    const auto map = [&](size_t length, int protection, int64_t offset, const char* mode) {
        const TFFSMmapSpec spec = {file.c_str(), length, protection, offset};
        return Open(Adopt(Mount(kTFFSTypeBase)->CreatePath(kTFFSPathMapped, &spec)), mode);
    };

    // A length of 0 maps everything from the offset to the end of the file, and a length beyond
    // the end is cut to it. An offset past the end can't be opened.
    EXPECT_EQ(ReadRest(map(0, PROT_READ, page, "r")), "tail");
    EXPECT_EQ(map(10 * page, PROT_READ, 0, "r")->Length(), page + 4);
    EXPECT_FALSE(map(0, PROT_READ, 2 * page, "r"));
    EXPECT_EQ(Write(map(0, PROT_READ, 0, "r"), "x"), 0u);
    // A mapping can't make the file longer, so only four bytes are taken. The stream is released
    // at the end of this statement, before the file is read back.
    EXPECT_EQ(Write(map(0, PROT_READ | PROT_WRITE, page, "r+"), "TAIL and more"), 4u);
    EXPECT_EQ(ReadFile(file).substr(page), "TAIL");
}

TEST_F(FileSystemTest, TurnsModesIntoOpenFlags) {
    // The plus counts only right after the first letter: "r+b" opens for reading and writing,
    // "rb+" just for reading.
    EXPECT_EQ(ModeStringToOpenFlags("r+b"), O_RDWR);
    EXPECT_EQ(ModeStringToOpenFlags("rb+"), O_RDONLY);
    EXPECT_EQ(ModeStringToOpenFlags("w"), O_WRONLY | O_CREAT | O_TRUNC);
    EXPECT_EQ(ModeStringToOpenFlags("a+"), O_RDWR | O_CREAT | O_APPEND);
    EXPECT_EQ(ModeStringToOpenFlags(""), O_RDONLY);
}

TEST_F(FileSystemTest, TheNullFileSystemTakesEverythingAndKeepsNothing) {
    const auto fileSystem = Mount(kTFFSTypeNull);
    const auto path = Path(fileSystem, "a/b");
    ASSERT_TRUE(Open(path, "w"));
    // Opening succeeds, but a write reports 0 bytes, so callers that check the count see it as
    // short.
    EXPECT_EQ(Write(Open(path, "w"), "bytes"), 0u);
    EXPECT_EQ(tffs_mkdir(path.Get(), 0775), 0);
    EXPECT_THAT(List(tffs_opendir(path.Get())), testing::IsEmpty());
    EXPECT_EQ(fileSystem->CreatePath(kTFFSPathMapped, nullptr), nullptr);
}

TEST_F(FileSystemTest, LibxmlReadsAndWritesThroughStreamsAndLetsThemGo) {
    WriteFile(mFolder / "in.xml", "<a>x</a>");
    // The old content is longer than the new document, so a file that wasn't cut off on opening
    // would show leftover marks.
    WriteFile(mFolder / "out.xml", std::string(500, '#'));
    const auto stream = Open(HostPath("in.xml"));
    xmlDoc* document = TFFSCreateXMLDocWithStream(stream.Get());
    ASSERT_TRUE(document);
    // Only the test's own reference is left, so the parser has let go of the stream.
    EXPECT_EQ(stream->GetRetainCount(), 1u);

    // In libxml, saving also closes the output buffer. It must not be closed again, and the file
    // is complete when read below.
    xmlSaveFileTo(TFFSCreateXMLOutputBufferWithPath(HostPath("out.xml").Get(), nullptr), document, nullptr);
    xmlFreeDoc(document);
    EXPECT_EQ(ReadFile(mFolder / "out.xml"), "<?xml version=\"1.0\"?>\n<a>x</a>\n");

    xmlTextReader* reader = TFFSCreateXMLReaderWithPath(HostPath("in.xml").Get());
    // A missing file makes the switch fail but leaves the reader usable for the next one.
    EXPECT_FALSE(TFFSXMLReaderNewPath(HostPath("missing.xml").Get(), reader));
    EXPECT_TRUE(TFFSXMLReaderNewPath(HostPath("out.xml").Get(), reader));
    EXPECT_EQ(xmlTextReaderRead(reader), 1);
    xmlFreeTextReader(reader);
}

}  // namespace

}  // namespace tffs_imp
