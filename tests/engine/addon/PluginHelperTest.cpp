/*
 * Packs small plug-in bundles into archives, then unpacks, installs and exports them, and compares
 * what is left on disk with what the calls return. Sources, archives and destinations of a test
 * lie side by side in one temporary folder, so a write that strays from its destination can be
 * looked for next to it. The archives come from the helper's own packer, from the bsdtar program,
 * or from a builder that accepts entries of arbitrary names and types. The fixture-based tests at
 * the end begin one step earlier, with bytes stored in a container field that the helper exports
 * to a cache folder before it unpacks and installs them.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "basekit/crypto/ConversionUtils.h"
#include "basekit/crypto/HashDigest.h"
#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/store/DBFileError.h"
#include "engine/addon/PluginHelper.h"
#include "engine/addon/XarArchive.h"
#include "support/basekit/Sandbox.h"
#include "support/engine/DataEntryFixture.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;

UniversalPath PathOf(const fs::path& path) { return UniversalPath::FromPosixPath(path.string()); }
// Accepts a path without a trailing slash and still yields a folder. Tests assign the result to a
// UniversalPath, which ExtractXarFile then changes.
Directory FolderOf(const fs::path& path) { return Directory::FromPosixPath(path.string()); }

// Reads the text from the detail attached to an error. An error without a detail gives an empty
// string, so a comparison with the expected message fails as a mismatch and no null pointer is
// followed.
std::string FileErrorText(const Error& error) {
    const DBFileError* detail = DBFileError::Retrieve(error);
    return detail ? detail->GetMessage().ToUTF8() : std::string();
}

/// Everything below a folder, as relative paths.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    // Directory iteration has no specified order, so the names are sorted before tests compare
    // them with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

/// A bundle folder "Tool.tfplugin" with a file at its top and one in a subfolder.
void MakeBundle(const fs::path& parent) {
    WriteFile(parent / "Tool.tfplugin/Info.txt", "version 2\n");
    // These 503 bytes compress well, and the differing tail would be missing if unpacking stopped
    // early.
    WriteFile(parent / "Tool.tfplugin/Contents/code.bin", std::string(500, '\x01') + "end");
}

/// A hand-made archive of stored entries: each (path, type) is a top-level entry, so a path may hold anything.
std::string HandMadeArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The checksum element claims heap bytes 0 to 19 for the SHA-1 digest of the table of
    // contents, so entry data can start no earlier than offset 20.
    std::string toc = "<xar><toc><checksum style=\"sha1\"><offset>0</offset><size>20</size></checksum>";
    std::string heap;
    int id = 1;
    for (const auto& [name, type] : entries) {
        toc += "<file id=\"" + std::to_string(id++) + "\"><name>" + name + "</name><type>" + type + "</type>";
        if (type == "file") {
            const std::string content = "payload of " + name;
            // Nothing is compressed here, so this one sum serves below as both the archived and
            // the extracted checksum.
            std::string sum = ConversionUtils::ConvertToHex(HashDigest::Compute(HashDigest::Algorithm::kSHA1, content));
            for (char& c : sum) c = static_cast<char>(std::tolower(c));
            // Offsets count from the digest at the start of the heap, while `heap` holds entry
            // data alone, hence the added 20. If the first file is named "a", its payload is 12
            // bytes long at offset 20, and the next file's data start at 32.
            toc += "<data><offset>" + std::to_string(20 + heap.size()) + "</offset><length>" +
                   std::to_string(content.size()) + "</length><size>" + std::to_string(content.size()) +
                   "</size><encoding style=\"application/octet-stream\"/><archived-checksum style=\"sha1\">" + sum +
                   "</archived-checksum><extracted-checksum style=\"sha1\">" + sum + "</extracted-checksum></data>";
            // Appended after the offset was taken from the old size; the other way round, an entry
            // would point behind its own data.
            heap += content;
        }
        toc += "</file>";
    }
    toc += "</toc></xar>";
    // compressBound gives the worst-case size, and compress2 replaces `length` with the number of
    // bytes it wrote. The buffer has to be cut to that number before its size goes into the
    // header.
    uLongf length = compressBound(static_cast<uLong>(toc.size()));
    std::string compressed(length, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &length, reinterpret_cast<const Bytef*>(toc.data()),
              static_cast<uLong>(toc.size()), 9);
    compressed.resize(length);
    std::string out = "xar!";
    // Appends the low `count` bytes of a value, highest byte first: put(28, 2) appends 0x00 and
    // 0x1C.
    const auto put = [&out](uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // In order: header size, version, compressed length, plain length and checksum algorithm. With
    // the four magic bytes they take 4 + 2 + 2 + 8 + 8 + 4 = 28 bytes, which is the size stated
    // first. Algorithm 1 goes with the SHA-1 digest appended below.
    put(28, 2);
    put(1, 2);
    put(compressed.size(), 8);
    put(toc.size(), 8);
    put(1, 4);
    // The digest is taken over the compressed table of contents, not its text, and stands directly
    // before the entry data because the offsets count it as part of the heap.
    return out + compressed + HashDigest::Compute(HashDigest::Algorithm::kSHA1, compressed) + heap;
}

TEST(PluginHelperTest, PacksAndUnpacksABundle) {
    TempFolder temp;
    MakeBundle(temp / "src");
    UniversalPath archive = PathOf(temp / "Tool.tfplugin");
    ASSERT_EQ(PluginHelper::CreateXarFile(FolderOf(temp / "src/Tool.tfplugin"), archive), Error::kNone);
    EXPECT_EQ(archive.GetPosixPath(), (temp / "Tool.tfplugin").string());
    // The heap takes this name beside the archive while the archive is being built, so a file left
    // here would mean that the building did not clean up after itself.
    EXPECT_FALSE(fs::exists(temp / "Tool.tfplugin.heap"));

    fs::create_directory(temp / "out");
    UniversalPath destination = FolderOf(temp / "out");
    ASSERT_EQ(PluginHelper::ExtractXarFile(archive, destination), Error::kNone);
    // The destination is both input and output: it goes in as the folder to unpack into and comes
    // back as the unpacked top folder. A caller that unpacks again has to set it afresh.
    EXPECT_EQ(destination.GetPosixPath(), (temp / "out/Tool.tfplugin/").string());
    EXPECT_EQ(ReadFile(temp / "out/Tool.tfplugin/Contents/code.bin"),
              ReadFile(temp / "src/Tool.tfplugin/Contents/code.bin"));
    EXPECT_EQ(ReadFile(temp / "out/Tool.tfplugin/Info.txt"), "version 2\n");
}

TEST(PluginHelperTest, AnArchiveLargerThanItsLimitUnpacksNothing) {
    TempFolder temp;
    MakeBundle(temp / "src");
    UniversalPath archive = PathOf(temp / "Tool.tfplugin");
    ASSERT_EQ(PluginHelper::CreateXarFile(FolderOf(temp / "src/Tool.tfplugin"), archive), Error::kNone);
    // The limit is compared with the unpacked size of the regular files: 10 bytes of Info.txt and
    // 503 of code.bin make 513, so a limit of 512 has to fail and 513 has to pass.
    uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(temp / "src")) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    fs::create_directory(temp / "out");
    // The refused run comes first. After a successful one the bundle would already be in `out`,
    // and the check for its absence could not hold.
    for (const auto& [largest, unpacks] : {std::pair{total - 1, false}, std::pair{total, true}}) {
        UniversalPath destination = FolderOf(temp / "out");
        EXPECT_EQ(PluginHelper::ExtractXarFile(archive, destination, largest) == Error::kNone, unpacks) << largest;
        EXPECT_EQ(fs::exists(temp / "out/Tool.tfplugin"), unpacks) << largest;
    }
}

TEST(PluginHelperTest, UnpacksABundleThatBsdtarPacked) {
    if (RunProgram({"sh", "-c", "command -v bsdtar >/dev/null"}).status != 0) GTEST_SKIP() << "no bsdtar";
    TempFolder temp;
    MakeBundle(temp / "src");
    // With -C, bsdtar changes to `src` before packing, so the top entry is called Tool.tfplugin
    // and carries no temporary path.
    ASSERT_EQ(RunProgram({"bsdtar", "--format", "xar", "-cf", (temp / "Tool.tfplugin").string(), "-C",
                          (temp / "src").string(), "Tool.tfplugin"})
                  .status,
              0);
    PluginHelper helper;
    UniversalPath unpacked;
    // Unpacks into a .Extract folder beside the package and returns the bundle's folder through
    // `unpacked`. The last argument asks for the package to be deleted afterwards, which is not
    // wanted here.
    ASSERT_EQ(helper.ExtractPlugin(PathOf(temp / "Tool.tfplugin"), unpacked, false), Error::kNone);
    EXPECT_EQ(unpacked.GetPosixPath(), (temp / ".Extract/Tool.tfplugin/").string());
    EXPECT_EQ(ReadFile(temp / ".Extract/Tool.tfplugin/Contents/code.bin"),
              ReadFile(temp / "src/Tool.tfplugin/Contents/code.bin"));
}

TEST(PluginHelperTest, AFailedCloseIsAFailedArchive) {
    TempFolder temp;
    MakeBundle(temp / "src");
    // The heap cannot take its name beside the archive, so the archive is never built.
    WriteFile(temp / "Tool.tfplugin.heap/blocker", "x");
    UniversalPath archive = PathOf(temp / "Tool.tfplugin");
    // The blocker makes Tool.tfplugin.heap a folder that is not empty, so a file can neither be
    // created under that name nor renamed onto it. That failure has to reach the caller as the
    // result of CreateXarFile.
    EXPECT_EQ(PluginHelper::CreateXarFile(FolderOf(temp / "src/Tool.tfplugin"), archive), Error::kCannotCreateFile);
}

TEST(PluginHelperTest, HostileArchivesWriteNothingOutside) {
    TempFolder temp;
    fs::create_directories(temp / "elsewhere");
    fs::create_directories(temp / "out/T.tfplugin");
    // This link stands inside the bundle folder before unpacking starts and points out of it, so
    // the entry T.tfplugin/link/evil would land in `elsewhere` if the link were followed.
    fs::create_directory_symlink(temp / "elsewhere", temp / "out/T.tfplugin/link");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Apart from the first two cases, each begins with an acceptable top folder, so that the
    // refusal is due to the second entry. The text in front labels a failed check.
    const std::pair<const char*, Entries> cases[] = {
        {"first entry a file", {{"T.tfplugin", "file"}}},
        {"parent folder", {{"..", "directory"}}},
        {"parent folder inside the path", {{"T.tfplugin", "directory"}, {"T.tfplugin/../../evil", "file"}}},
        {"absolute name", {{"T.tfplugin", "directory"}, {"/tmp/evil", "file"}}},
        {"through a link on disk", {{"T.tfplugin", "directory"}, {"T.tfplugin/link/evil", "file"}}},
        {"a second top folder", {{"T.tfplugin", "directory"}, {"Other", "directory"}}},
        {"a link entry", {{"T.tfplugin", "directory"}, {"T.tfplugin/l", "symlink"}}},
        {"a hard link entry", {{"T.tfplugin", "directory"}, {"T.tfplugin/h", "hardlink"}}},
        {"a fifo entry", {{"T.tfplugin", "directory"}, {"T.tfplugin/f", "fifo"}}},
        {"a device entry", {{"T.tfplugin", "directory"}, {"T.tfplugin/d", "character special"}}},
        {"a block device entry", {{"T.tfplugin", "directory"}, {"T.tfplugin/b", "block special"}}},
        {"a socket entry", {{"T.tfplugin", "directory"}, {"T.tfplugin/s", "socket"}}},
        {"an entry of no type", {{"T.tfplugin", "directory"}, {"T.tfplugin/n", ""}}},
        {"an entry of no name", {{"T.tfplugin", "directory"}, {"", "file"}}},
    };
    for (const auto& [what, entries] : cases) {
        WriteFile(temp / "a.xar", HandMadeArchive(entries));
        UniversalPath destination = FolderOf(temp / "out");
        EXPECT_EQ(PluginHelper::ExtractXarFile(PathOf(temp / "a.xar"), destination), Error::kArchiveDamaged) << what;
        EXPECT_TRUE(fs::is_empty(temp / "elsewhere")) << what;
        // Taken from `out`, the name T.tfplugin/../../evil resolves to this path.
        EXPECT_FALSE(fs::exists(temp / "evil")) << what;
        EXPECT_FALSE(fs::exists(temp / "out/Other")) << what;
        // What was there before has to survive the refusal with nothing added, which also gives
        // the next case the same starting point. The recursive iterator does not descend through
        // directory links, so the link shows up as a single name.
        EXPECT_EQ(Listing(temp / "out"), (std::vector<std::string>{"T.tfplugin", "T.tfplugin/link"})) << what;
    }
}

TEST(PluginHelperTest, AFailedUnpackingLeavesNoHalfOfIt) {
    TempFolder temp;
    fs::create_directory(temp / "out");
    // The bad entry comes last, after a folder and a file that are in order. If entries were
    // written as they are met and then left behind, `out` would not be empty.
    WriteFile(temp / "a.xar",
              HandMadeArchive(
                  {{"T.tfplugin", "directory"}, {"T.tfplugin/good", "file"}, {"T.tfplugin/../../escape", "file"}}));
    UniversalPath destination = FolderOf(temp / "out");
    EXPECT_EQ(PluginHelper::ExtractXarFile(PathOf(temp / "a.xar"), destination), Error::kArchiveDamaged);
    EXPECT_TRUE(fs::is_empty(temp / "out"));
    // The magic is right, but the whole text is 21 bytes long and cannot hold a 28-byte header.
    WriteFile(temp / "bad.xar", "xar! but nothing more");
    EXPECT_EQ(PluginHelper::ExtractXarFile(PathOf(temp / "bad.xar"), destination), Error::kArchiveDamaged);
}

TEST(PluginHelperTest, ExtractPluginChecksExtensionsAndInstallPluginReplaces) {
    TempFolder temp;
    WriteFile(temp / "notes.zip", "x");
    UniversalPath unpacked;
    // The content is no archive either, yet the detail speaks of the extension, so the name is
    // judged before the content.
    const Error wrong = PluginHelper().ExtractPlugin(PathOf(temp / "notes.zip"), unpacked, true);
    EXPECT_EQ(wrong, Error::kPluginInstallFailed);
    EXPECT_EQ(FileErrorText(wrong), "Incorrect plug-in extension");

    MakeBundle(temp / "src");
    UniversalPath archive = PathOf(temp / "cache/Tool.tfplugin");
    fs::create_directory(temp / "cache");
    ASSERT_EQ(PluginHelper::CreateXarFile(FolderOf(temp / "src/Tool.tfplugin"), archive), Error::kNone);
    PluginHelper helper;
    ASSERT_EQ(helper.ExtractPlugin(archive, unpacked, true), Error::kNone);
    EXPECT_FALSE(fs::exists(temp / "cache/Tool.tfplugin")) << "the package is deleted after unpacking";
    EXPECT_TRUE(PluginHelper::IsTFPluginPackage(unpacked));

    // An older installation and a leftover staging folder are both replaced.
    WriteFile(temp / "plugins/Tool.tfplugin/Info.txt", "version 1\n");
    WriteFile(temp / "plugins/Tool.tfplugin.new/stale", "x");
    ASSERT_EQ(helper.InstallPlugin(unpacked, FolderOf(temp / "plugins"), true), Error::kNone);
    EXPECT_EQ(ReadFile(temp / "plugins/Tool.tfplugin/Info.txt"), "version 2\n");
    // Comparing the whole listing also shows that the staging folder Tool.tfplugin.new and its
    // stale file are gone.
    EXPECT_EQ(Listing(temp / "plugins"),
              (std::vector<std::string>{"Tool.tfplugin", "Tool.tfplugin/Contents", "Tool.tfplugin/Contents/code.bin",
                                        "Tool.tfplugin/Info.txt"}));
    EXPECT_EQ(helper.InstallPlugin(PathOf(temp / "gone.tfplugin"), FolderOf(temp / "plugins"), true),
              Error::kFileMissing);
}

TEST(PluginHelperTest, NamesAndPackages) {
    TempFolder temp;
    // The capitals differ from the extension used in the other tests, so the package check has to
    // ignore case.
    fs::create_directories(temp / "B.TFPlugin");
    WriteFile(temp / "f.txt", "x");
    EXPECT_TRUE(PluginHelper::IsTFPluginPackage(UniversalPath::FromPosixPath((temp / "B.TFPlugin").string() + "/")));
    EXPECT_FALSE(PluginHelper::IsTFPluginPackage(PathOf(temp / "f.txt")));
    UniversalPath path;
    EXPECT_TRUE(PluginHelper::Exists(FolderOf(temp.Path()), u"B.TFPlugin", path));
    EXPECT_TRUE(path.GetName().empty()) << "a folder comes as a folder path";
    EXPECT_FALSE(PluginHelper::Exists(FolderOf(temp.Path()), u"none", path));

    UniversalPath file = PathOf(temp / "f.txt");
    // On success the path passed in is changed to the new name; on failure, as with `missing`
    // below, it keeps its old value.
    ASSERT_EQ(PluginHelper::RenameObject(file, u"g.txt"), Error::kNone);
    EXPECT_EQ(file.GetPosixPath(), (temp / "g.txt").string());
    UniversalPath missing = PathOf(temp / "none");
    EXPECT_EQ(PluginHelper::RenameObject(missing, u"x"), Error::kFileNotFound);
    EXPECT_EQ(missing.GetPosixPath(), (temp / "none").string());
    // The base class has no installation folder to offer and reports an error, which is why the
    // field tests use a subclass that overrides this method.
    Directory plugins;
    EXPECT_EQ(PluginHelper().GetPluginInstallationFolder(plugins), Error::kUnknown);
}

/// A helper whose plug-in folder is a test's.
class FolderPluginHelper : public PluginHelper {
public:
    explicit FolderPluginHelper(fs::path folder) : mFolder(std::move(folder)) {}
    Error GetPluginInstallationFolder(Directory& folder) override {
        folder = FolderOf(mFolder);
        // The field tests pass a `plugins` folder that does not exist yet, so it is made here,
        // before the helper puts its cache folder or a bundle inside.
        return folder.CreateAll();
    }

private:
    fs::path mFolder;
};

struct PluginFieldTest : DataEntryFixture {
    // Builds a container value from one stream and a stored file name, then enters the field and
    // inserts the value there. A test may call it again on the same field: the next export or
    // installation then works with the newer value.
    void Store(const std::string& bytes, const unistring& storedName, QuadChar master = QuadChar::kType_FILE) {
        DBBinaryData binary;
        Must(binary.InsertStream(master, BlobProxy(bytes.data(), bytes.size())));
        // The name is passed as one file name with an empty folder list, so a text such as
        // "../../victim.tfplugin" is handed over whole and not split into folders here.
        Must(binary.GenerateFNAM(UniversalPath(UniversalPath::kType_File, {}, storedName)));
        Must(Enter(field));
        Must(Active().InsertBinaryData(UndoOperations::kInsert, binary));
    }
    DBFieldSpec field = AddShownField(u"plugin", DBDataType::kContainer);
    TempFolder temp;
};

TEST_F(PluginFieldTest, InstallsTheBundleInAContainer) {
    MakeBundle(temp / "src");
    UniversalPath archive = PathOf(temp / "Tool.tfplugin");
    ASSERT_EQ(PluginHelper::CreateXarFile(FolderOf(temp / "src/Tool.tfplugin"), archive), Error::kNone);
    Store(ReadFile(temp / "Tool.tfplugin"), u"Tool.tfplugin");
    FolderPluginHelper helper(temp / "plugins");
    ASSERT_EQ(helper.InstallPlugInFromField(Window(), field), Error::kNone);
    EXPECT_EQ(ReadFile(temp / "plugins/Tool.tfplugin/Info.txt"), "version 2\n");
    EXPECT_FALSE(fs::exists(temp / "plugins/.Temp")) << "the cache folder goes";
}

TEST_F(PluginFieldTest, WrongContentsAreRefused) {
    FolderPluginHelper helper(temp / "plugins");
    // The bytes are the same in both attempts and only the stored name differs. This one is
    // refused for its extension; the second passes that check and fails when it is unpacked.
    Store("not an archive", u"notes.txt");
    Error error = helper.InstallPlugInFromField(Window(), field);
    EXPECT_EQ(FileErrorText(error), "Incorrect plug-in extension");
    EXPECT_FALSE(fs::exists(temp / "plugins/.Temp"));

    Store("not an archive", u"Tool.tfplugin");
    error = helper.InstallPlugInFromField(Window(), field);
    EXPECT_EQ(FileErrorText(error), "Could not unpack compressed plug-in contents");

    // A text field is refused for its type, although no value was ever stored in it.
    const DBFieldSpec text = AddShownField(u"words", DBDataType::kText);
    EXPECT_EQ(helper.InstallPlugInFromField(Window(), text), Error::kWrongDataType);
}

TEST_F(PluginFieldTest, AStoredNameCannotLeadOutOfTheCacheFolder) {
    FolderPluginHelper helper(temp / "plugins");
    Directory cache;
    ASSERT_EQ(helper.GetPluginInstallCacheFolder(cache), Error::kNone);
    // The cache folder is plugins/.Temp, so the stored name "../../victim.tfplugin" would lead
    // from there to exactly this file. The export has to use the last part of the name alone and
    // write plugins/.Temp/victim.tfplugin.
    WriteFile(temp / "victim.tfplugin", "keep");
    Store("payload", u"../../victim.tfplugin");
    UniversalPath exported;
    ASSERT_EQ(helper.ExportContainerFile(Window(), field, cache, exported), Error::kNone);
    EXPECT_EQ(exported.GetPosixPath(), (temp / "plugins/.Temp/victim.tfplugin").string());
    EXPECT_EQ(ReadFile(temp / "victim.tfplugin"), "keep");
    EXPECT_EQ(ReadFile(temp / "plugins/.Temp/victim.tfplugin"), "payload");

    // None of these names ends in a usable file name: the last part is ".." in the first two and
    // empty in the third, so there is nothing to reduce them to and the export fails.
    for (const char16_t* name : {u"..", u"a/..", u"a/"}) {
        Store("payload", name);
        const Error error = helper.ExportContainerFile(Window(), field, cache, exported);
        EXPECT_EQ(FileErrorText(error), "Incorrect plug-in container format") << unistring(name).ToUTF8();
    }
}

}  // namespace
}  // namespace Zelto::Test
