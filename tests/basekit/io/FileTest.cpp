/*
 * Runs the file layer against real files in a temporary folder, and against devices such as
 * /dev/full where a failure is needed. Each test sets up its files through the fixture's helpers,
 * acts through File, Directory, FileReplacement, FileCopies or the finders, and then reads the
 * bytes back by a separate route. An Error counts as true when something failed, so ASSERT_FALSE
 * around a call means that it succeeded. Some tests change state of the whole process, such as the
 * umask or fork handlers, and have to allow for that.
 */
#include "basekit/io/File.h"

#include <gmock/gmock.h>

#include <algorithm>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "basekit/io/DataTypeDetector.h"
#include "basekit/io/Directory.h"
#include "basekit/io/DiskWork.h"
#include "basekit/io/FileCopies.h"
#include "basekit/io/FileSwapIStream.h"
#include "basekit/io/FindFile.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "support/basekit/FileSizeLimit.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

using namespace std::string_literals;
using Permission = File::Permission;

class FileTest : public testing::Test {
protected:
    UniversalPath Path(const std::string& name) const { return UniversalPath::FromPosixPath(mFolder / name); }
    // Writes through the test support and not through File, so that a fault in File cannot hide in
    // the setup. Hands back the path so that a call can make a file and use it at once.
    UniversalPath Make(const std::string& name, std::string_view bytes = "x") const {
        Zelto::Test::WriteFile(mFolder / name, bytes);
        return Path(name);
    }
    std::string Content(const std::string& name) const { return Zelto::Test::ReadFile(mFolder / name); }

    Zelto::Test::TempFolder mFolder;
    // Built from mFolder's path, so it must stay declared after mFolder.
    const Directory mRoot = Directory::FromPosixPath(mFolder.Path());
};

TEST_F(FileTest, MixesBufferedWritesWithSeeksAndReads) {
    File file(Make("a", "old content that is longer"));
    // Creating empties the file that is there; otherwise the tail of the longer old content would
    // show in the final comparison.
    ASSERT_FALSE(file.PlatformCreate());
    ASSERT_FALSE(file.Open(Permission::kReadWrite));
    for (char c : "0123456789"s) ASSERT_FALSE(file.BufferedWrite(&c, 1));
    // Writing at offset 3 must come after the ten buffered digits and leave the position behind
    // its own bytes: the file is then 012ab56789, and the next buffered byte replaces the 5.
    ASSERT_FALSE(file.Write("ab", 2, 3));
    ASSERT_FALSE(file.BufferedWrite("C"));

    char bytes[20];
    // Goes in as the room and comes back as the number of bytes read. Twenty are asked for at
    // position 6 of 10, so four arrive together with the end-of-file error.
    size_t length = sizeof bytes;
    EXPECT_EQ(file.Read(bytes, length), Error::kEndOfFile);
    EXPECT_EQ(std::string(bytes, length), "6789");
    // The read has moved the position to the end, so this byte is appended.
    ASSERT_FALSE(file.BufferedWrite("!"));
    ASSERT_FALSE(file.Close());
    EXPECT_EQ(Content("a"), "012abC6789!");
    EXPECT_EQ(file.BufferedWrite("late"), Error::kFileNotOpen);
}

TEST_F(FileTest, WritesStartedEarlyKeepTheirBytes) {
    // Runs of several mebibytes, broken by a write at the start, on a file and on a device.
    std::string expected;
    for (const std::string name : {"a", "/dev/null"}) {
        // The device is opened as it stands; only the plain file is made first.
        File file(name.starts_with('/') ? UniversalPath::FromPosixPath(name) : Make(name));
        ASSERT_FALSE(file.Open(Permission::kReadWrite)) << name;
        file.StartWritesEarly();
        expected.clear();
        for (int block = 0; block < 700; ++block) {
            // Lengths grow from 5000 to 5699 bytes, so that the blocks keep ending at other places
            // of the buffer, and the letter changes with each block, so that one written twice or
            // in the wrong place shows.
            const std::string bytes(5000 + block, static_cast<char>('a' + block % 26));
            ASSERT_FALSE(file.BufferedWrite(bytes)) << name;
            expected += bytes;
            if (block == 400) {
                // This may meet earlier writes that are still under way. It has to land on top of
                // them, whichever finishes first.
                ASSERT_FALSE(file.Write("start", 5, 0)) << name;
                expected.replace(0, 5, "start");
                // The positioned write leaves the position at 5; without this seek the following
                // blocks would overwrite the beginning.
                ASSERT_FALSE(file.PlatformSetSeek(0, File::SeekMode::kFromEnd)) << name;
            }
        }
        ASSERT_FALSE(file.Close()) << name;
    }
    // The run on the device rebuilds the same bytes, so the expected content still fits the file
    // of the first run.
    EXPECT_EQ(Content("a"), expected);
}

TEST_F(FileTest, AFullDiskShowsAtTheLatestOnClosing) {
    File file(UniversalPath::FromPosixPath("/dev/full"));
    ASSERT_FALSE(file.Open(Permission::kReadWrite));
    // Succeeds because the bytes only reach the buffer; the device refuses them when they are
    // written out.
    ASSERT_FALSE(file.BufferedWrite("lost"));
    EXPECT_EQ(file.Flush(), Error::kDiskFull);
    // The failed flush does not use up the error: closing reports it again, for a caller who looks
    // only there.
    EXPECT_EQ(file.Close(), Error::kDiskFull);
}

TEST_F(FileTest, EveryBufferedWriteAfterAFailedOneReportsTheFailure) {
    File file(UniversalPath::FromPosixPath("/dev/full"));
    ASSERT_FALSE(file.Open(Permission::kReadWrite));
    // Single bytes fill the buffer until its write fails; the bytes that follow wait behind those that could not go.
    size_t written = 0;
    while (!file.BufferedWrite("x")) ASSERT_LT(++written, size_t{1} << 20);
    // Alternates two bytes and one, 450,000 in all, so that the writes keep coming long after the
    // failure and at changing fill levels. None of them may be reported as done.
    for (int i = 0; i < 300'000; ++i) ASSERT_EQ(file.BufferedWrite(i % 2 ? "y" : "yz"), Error::kDiskFull) << i;
    EXPECT_EQ(file.Close(), Error::kDiskFull);
}

TEST_F(FileTest, AFileInUseIsNeitherTakenNorEmptied) {
    File first(Make("a", "records")), second(Path("a"));
    ASSERT_FALSE(first.Open(Permission::kRead));
    // Opened for reading only, so the write is turned down before the content is touched.
    EXPECT_EQ(first.Write("x", 1), Error::kPermissionDenied);
    EXPECT_EQ(second.Open(Permission::kExclusive), Error::kFileInUse);

    // Opening the same object again raises its hold from reading to exclusive, without a close
    // between.
    ASSERT_FALSE(first.Open(Permission::kExclusive));
    // Creating would empty the file, so the hold must be checked before anything is cut off.
    EXPECT_EQ(second.PlatformCreate(), Error::kFileInUse);
    EXPECT_EQ(second.Open(Permission::kRead), Error::kFileInUse);
    // Shared reading is let in even beside an exclusive holder, unlike plain reading.
    EXPECT_FALSE(second.Open(Permission::kSharedRead));
    EXPECT_EQ(Content("a"), "records");
}

TEST_F(FileTest, ReplacingAFileKeepsTheEarlierOneUntilTheNewOneIsWhole) {
    const UniversalPath target = Make("a", "earlier");
    std::filesystem::permissions(mFolder / "a", std::filesystem::perms(0640));
    std::filesystem::create_symlink("a", mFolder / "link");
    // Sorted, because a directory iterator gives its entries in no set order.
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
            found.push_back(entry.path().filename());
        std::ranges::sort(found);
        return found;
    };
    {
        // Holds for this block only. The new content has 15 bytes and passes the limit of 4, so
        // the replacement fails partway; afterwards the old content must stand and no half-written
        // file may be left beside it.
        const Zelto::Test::FileSizeLimit full(4);
        EXPECT_EQ(File::ReplaceAll(target, "the new content"), Error::kFileTooLarge);
    }
    EXPECT_EQ(Content("a"), "earlier");
    EXPECT_THAT(names(), testing::ElementsAre("a", "link"));

    // Through the link: the file that it names gets the content, with its permissions, and the link stays.
    ASSERT_FALSE(File::ReplaceAll(Path("link"), "new"));
    EXPECT_EQ(Content("a"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(mFolder / "link"));
    EXPECT_EQ(std::filesystem::status(mFolder / "a").permissions(), std::filesystem::perms(0640));

    File holder(target);
    ASSERT_FALSE(holder.Open(Permission::kExclusive));
    // A replacement respects an exclusive holder, although it need not write into the held file
    // itself.
    EXPECT_EQ(File::ReplaceAll(target, "taken"), Error::kFileInUse);
    ASSERT_FALSE(holder.Close());
    EXPECT_EQ(Content("a"), "new");
    ASSERT_FALSE(File::ReplaceAll(Path("b"), "made"));
    EXPECT_EQ(Content("b"), "made");
    EXPECT_EQ(File::ReplaceAll(UniversalPath::FromPosixPath("/dev/full"), "x"), Error::kDiskFull);
}

TEST_F(FileTest, AReplacementHasNoPermissionBeyondItsLimitFromItsFirstByte) {
    using std::filesystem::perms;
    // Set to a known value, since it cuts the permissions of new files. It belongs to the whole
    // process and is put back at the end.
    const mode_t earlier = umask(022);
    Make("a", "earlier");
    std::filesystem::permissions(mFolder / "a", perms(0664));
    // A file that everybody could read is replaced, and a new one made, within the same limit.
    for (const std::string name : {"a", "b"}) {
        FileReplacement file;
        ASSERT_FALSE(file.Begin(Path(name), 0640));
        ASSERT_FALSE(file.Write("secret"));
        // The new file beside the target is barred already.
        for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path())) {
            // The replacement's own new file is told by its leading dot; the target may still be
            // readable by others at this point.
            if (entry.path().filename().string().starts_with(".")) {
                // The mask 0027 covers writing by the group and everything for others, which is
                // what the limit 0640 withholds from them.
                EXPECT_EQ(entry.status().permissions() & perms(0027), perms::none) << entry.path();
            }
        }
        ASSERT_FALSE(file.Commit());
        EXPECT_EQ(Content(name), "secret");
        // For the existing file the earlier 0664 is cut down to 0640; the new file gets the limit
        // itself.
        EXPECT_EQ(std::filesystem::status(mFolder / name).permissions() & perms::all, perms(0640)) << name;
    }
    umask(earlier);
}

TEST_F(FileTest, FilesOfAFolderWrittenWholeAreWrittenAsTheyStand) {
    std::filesystem::create_directories(mFolder / "staged/package");
    std::filesystem::create_directories(mFolder / "stagedmore");
    const auto names = [&](const std::string& folder) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder / folder))
            found.push_back(entry.path().filename());
        return found;
    };
    // Runs a whole replacement and returns whether the bytes stood in the target before the
    // commit, which is how writing in place differs from writing beside it.
    const auto written = [&](const std::string& name) {
        FileReplacement file;
        EXPECT_FALSE(file.Begin(Path(name)));
        EXPECT_FALSE(file.Write("bytes"));
        // What is left before the commit: the target itself, or only a new file beside it.
        const bool inPlace = std::filesystem::exists(mFolder / name) && Content(name) == "bytes";
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(Content(name), "bytes");
        return inPlace;
    };
    {
        // Replacements below this folder are written in place for as long as the object lives. The
        // path is given with a slash at its end.
        const WrittenWhole whole((mFolder / "staged/").string());
        EXPECT_TRUE(written("staged/package/records.xml"));
        EXPECT_THAT(names("staged/package"), testing::ElementsAre("records.xml"));
        // A folder whose name only begins with the folder's is another.
        EXPECT_FALSE(written("stagedmore/records.xml"));
    }
    // Without this the file would still hold "bytes" from the first run, and the check before the
    // commit would take it for a write in place.
    std::filesystem::remove(mFolder / "staged/package/records.xml");
    // The object is gone, so the same path takes the ordinary way again.
    EXPECT_FALSE(written("staged/package/records.xml"));
}

TEST_F(FileTest, AReplacementRemovesOnlyTheNewFilesThatKilledReplacementsOfItsTargetLeft) {
    namespace fs = std::filesystem;
    const UniversalPath target = Make("a", "earlier");
    const std::string hex(32, 'c');
    // Sets the file's time back by an hour, to before this process started, as a file left by an
    // earlier process would have it.
    const auto age = [&](const std::string& name) {
        fs::last_write_time(mFolder / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    // Lists names of the form .a.<32 characters>.tmp, 3 + 32 + 4 = 39 characters long. It does not
    // check for hex digits, so the link and the folder made below are found as well.
    const auto staged = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(mFolder.Path())) {
            const std::string name = entry.path().filename();
            if (name.starts_with(".a.") && name.ends_with(".tmp") && name.size() == 3 + 32 + 4) found.push_back(name);
        }
        return found;
    };
    // A file laid beside the target: whether its time is set back, and whether the replacement is
    // expected to remove it.
    struct Leftover {
        std::string name;
        bool old;
        bool removed;
    };
    // Each row that stays differs from the removable ones in a single respect, so a failure names
    // the condition that was lost. Upper-case hex digits count as hex too.
    const Leftover leftovers[] = {
        {".a." + hex + ".tmp", true, true},
        {".a." + std::string(32, 'F') + ".tmp", true, true},
        {".a." + hex + ".tmp.x", true, false},                  // not of the pattern
        {".a." + hex.substr(1) + ".tmp", true, false},          // too short
        {".a." + hex.substr(1) + "g.tmp", true, false},         // not hex
        {".b." + hex + ".tmp", true, false},                    // another target's
        {".a." + std::string(32, 'd') + ".tmp", false, false},  // made since this process started
    };
    for (const Leftover& leftover : leftovers) {
        Make(leftover.name, "left");
        if (leftover.old) age(leftover.name);
    }
    // A link and a folder of the pattern are not files that a replacement left.
    const std::string link = ".a." + std::string(32, 'e') + ".tmp";
    const std::string folder = ".a." + std::string(32, '0') + ".tmp";
    Make("kept", "kept");
    fs::create_symlink("kept", mFolder / link);
    fs::create_directory(mFolder / folder);

    // A replacement in progress holds its new file, however old it looks.
    FileReplacement live;
    ASSERT_FALSE(live.Begin(target));
    ASSERT_FALSE(live.Write("live"));
    const std::vector<std::string> before = staged();
    // The live file's name is not known beforehand, so it is found by elimination: what fits the
    // pattern and was not laid there by the test.
    const auto liveName = std::ranges::find_if(before, [&](const std::string& name) {
        return name != link && name != folder &&
               std::ranges::none_of(leftovers, [&](const Leftover& leftover) { return leftover.name == name; });
    });
    ASSERT_NE(liveName, before.end());
    // With its time set back, the file looks like a leftover in name and age; what keeps it is
    // that its replacement still holds it.
    age(*liveName);

    // A second replacement of the same target, finished while the first is still open, must clear
    // the leftovers and spare the first one's file.
    ASSERT_FALSE(File::ReplaceAll(target, "new"));
    EXPECT_EQ(Content("a"), "new");
    for (const Leftover& leftover : leftovers) {
        EXPECT_EQ(fs::exists(mFolder / leftover.name), !leftover.removed) << leftover.name;
    }
    EXPECT_TRUE(fs::is_symlink(mFolder / link));
    EXPECT_EQ(Content("kept"), "kept");
    EXPECT_TRUE(fs::is_directory(mFolder / folder));
    ASSERT_TRUE(fs::exists(mFolder / *liveName));
    // The commit made last decides the content, and the new file's own name disappears with it.
    ASSERT_FALSE(live.Commit());
    EXPECT_EQ(Content("a"), "live");
    EXPECT_FALSE(fs::exists(mFolder / *liveName));
}

TEST_F(FileTest, RenamingMovingAndCopyingLoseNothing) {
    File file(Make("a", "A"));
    Make("b", "B");
    // Without being told to replace, renaming refuses a name that is taken, and it refuses a name
    // that would lead into another folder.
    EXPECT_EQ(file.Rename(u"b"), Error::kFileExists);
    EXPECT_EQ(file.Rename(u"../b"), Error::kInvalidName);
    ASSERT_FALSE(file.Rename(u"c.pdf"));
    EXPECT_EQ(Content("b") + Content("c.pdf"), "BA");

    ASSERT_FALSE(File::CreateHardLink(Path("c.pdf"), Path("link.pdf")));
    EXPECT_EQ(File::GetHardLinkCount(Path("c.pdf")), 2u);
    // The extension is added to both paths, so c.pdf and link.pdf are compared, two names of one
    // file.
    EXPECT_TRUE(Path("c").SameFile(Path("link"), u".pdf"));
    // Source and target are the same file here. Emptying the target before reading the source
    // would lose the content, which the next copy shows to be still "A".
    ASSERT_FALSE(File::Copy(Path("c.pdf"), Path("link.pdf")));
    ASSERT_FALSE(File::Copy(Path("c.pdf"), Path("b")));
    EXPECT_EQ(Content("b"), "A");

    Make("from/inner", "I");
    Directory folder = mRoot.GetChild(u"from");
    ASSERT_FALSE(mRoot.GetChild(u"x").GetChild(u"y").CreateAll());
    // The object follows its folder: after the renaming it stands for "to", and after the move for
    // x/to, so the next call needs no new object.
    ASSERT_FALSE(folder.Rename(u"to"));
    ASSERT_FALSE(folder.MoveTo(mRoot.GetChild(u"x")));
    EXPECT_EQ(folder, mRoot.GetChild(u"x").GetChild(u"to"));
    EXPECT_EQ(Content("x/to/inner"), "I");
}

TEST_F(FileTest, CopiesLongFilesAndThoseThatSayTheyAreEmpty) {
    // Longer than the stretches that a copy is made in, over a longer target.
    std::string bytes(5u << 20, '\0');
    // The pattern repeats every 251 bytes, which fits no power of two, so a stretch copied to the
    // wrong offset does not match by chance.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
    Make("target", std::string(6u << 20, 'x'));
    ASSERT_FALSE(File::Copy(Make("long", bytes), Path("target")));
    // The target was a mebibyte longer than the source, so its old tail must be cut off as well.
    EXPECT_EQ(Content("target"), bytes);
    // The kernel's files give their bytes only when they are read.
    ASSERT_FALSE(File::Copy(UniversalPath::FromPosixPath("/proc/version"), Path("version")));
    EXPECT_EQ(Content("version"), Zelto::Test::ReadFile("/proc/version"));
    EXPECT_FALSE(Content("version").empty());
    // Into an open descriptor too, an empty file among them, which the kernel copies nothing of.
    for (const std::string& content : {bytes, std::string()}) {
        // Opened without O_TRUNC: in the second round the file still holds the 5 MiB of the first,
        // and copying the empty source has to shorten it to nothing.
        const int descriptor = ::open(Path("into").GetPosixPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0);
        EXPECT_FALSE(File::CopyInto(Make("source", content), descriptor));
        ::close(descriptor);
        EXPECT_EQ(Content("into"), content);
    }
}

TEST_F(FileTest, CopiesOneFileToEachTargetTellingTheWaitingTaskAndTheFirstTargetThatFails) {
    // Each copy is made in several stretches, and more copies than are made at once.
    std::string bytes(3u << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
    const UniversalPath source = Make("source", bytes);
    std::vector<UniversalPath> targets;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) targets.push_back(Path(name));
    // One target exists already and is longer than the source, so its copy must also be cut to
    // length.
    Make("c", std::string(4u << 20, 'x'));
    Task task;
    ASSERT_FALSE(FileCopies(source, targets).WaitForAll(&task));
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) EXPECT_EQ(Content(name), bytes) << name;
    // Progress counts the bytes of each target: seven times 3 MiB, 22,020,096.
    EXPECT_EQ(task.GetCurrent(), static_cast<int64_t>(bytes.size() * targets.size()));
    EXPECT_FALSE(FileCopies(source, {}).WaitForAll(nullptr));

    std::vector<UniversalPath> failing = targets;
    failing[5] = Path("missing/f");
    failing[2] = Path("missing/c");
    // A folder that is missing fails its own copy, and waiting for all of them reports the error
    // although other targets could be written.
    EXPECT_EQ(FileCopies(source, failing).WaitForAll(nullptr), Error::kFileNotFound);

    // A task that stops at the first it hears ends the copies, however far they came.
    struct StopAtFirst : TaskHandler {
        // The first call raises the counter to 1, and 1 < 1 is false, so the first question is
        // answered with a stop.
        bool Continue(Task&) override { return ++asked < 1; }
        int asked = 0;
    } stopping;
    Task stopped(0, Task::kCancellable, 0, 0, &stopping);
    EXPECT_EQ(FileCopies(source, targets).WaitForAll(&stopped), Error::kUserCanceled);
    // Once stopped, the copies must not ask the handler again.
    EXPECT_EQ(stopping.asked, 1);
}

TEST_F(FileTest, CopiesGoOnWhileTheCallerWaitsForTheOneItNeeds) {
    std::string bytes(3u << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 253);
    const UniversalPath source = Make("source", bytes);
    Make("c", std::string(4u << 20, 'x'));
    {
        FileCopies copies(source, {Path("a"), Path("b"), Path("c"), Path("d"), Path("e")});
        // Every target is there from the start, for whoever lists the folder.
        for (const char* name : {"a", "b", "c", "d", "e"}) EXPECT_TRUE(File::Exists(Path(name))) << name;
        // Find gives a target's place in the list passed to the constructor, counted from 0, which
        // is also the number that Wait takes.
        EXPECT_EQ(copies.Find(Path("d")), 3u);
        EXPECT_EQ(copies.Find(Path("source")), FileCopies::kNotATarget);
        EXPECT_EQ(copies.Find(Path("missing")), FileCopies::kNotATarget);
        Task task;
        // Waits for one copy alone; the others may be at any point when it returns.
        ASSERT_FALSE(copies.Wait(3, &task));
        EXPECT_EQ(Content("d"), bytes);
        // At least this one copy has been counted. The others add what they have done so far, so
        // no exact number can be expected yet.
        EXPECT_GE(task.GetCurrent(), static_cast<int64_t>(bytes.size()));
        ASSERT_FALSE(copies.WaitForAll(&task));
        // The same task serves both waits without anything being counted twice: five times 3 MiB.
        EXPECT_EQ(task.GetCurrent(), static_cast<int64_t>(bytes.size() * 5));
        for (const char* name : {"a", "b", "c", "e"}) EXPECT_EQ(Content(name), bytes) << name;
    }
    // Copies that nobody waits for end with their object.
    { FileCopies copies(source, {Path("f"), Path("g"), Path("h"), Path("i")}); }
    // Copies cut short may have left a part of the source or all of it, so only the upper bound is
    // certain.
    for (const char* name : {"f", "g", "h", "i"}) EXPECT_LE(Content(name).size(), bytes.size()) << name;
}

TEST_F(FileTest, ACopyThatSharesTheSourcesBytesIsACloneOrElseALinkAndIsThereAtOnce) {
    const std::string bytes(1u << 20, 's');
    const UniversalPath source = Make("source", bytes);
    // Share writes here which way it took. That depends on the file system, so the test accepts
    // both and checks what each promises.
    File::Sharing made = File::Sharing::kClone;
    ASSERT_FALSE(File::Share(source, Path("shared"), made));
    EXPECT_EQ(Content("shared"), bytes);
    const File::Identity original = File::GetIdentity(source);
    const File::Identity shared = File::GetIdentity(Path("shared"));
    if (made == File::Sharing::kLink) {
        EXPECT_EQ(shared.inode, original.inode);
        EXPECT_EQ(File::GetHardLinkCount(source), 2u);
    } else {
        // A clone is a file of its own: writing it leaves the source as it was.
        EXPECT_NE(shared.inode, original.inode);
        // Done for a clone only: through a hard link this write would change the source itself.
        Make("shared", "changed");
        EXPECT_EQ(Content("source"), bytes);
    }
    // A target that is there stays as it is, and one that cannot be made is not there.
    Make("there", "kept");
    // Share reports an error rather than replacing what is there.
    EXPECT_TRUE(File::Share(source, Path("there"), made));
    EXPECT_EQ(Content("there"), "kept");
    EXPECT_TRUE(File::Share(source, Path("missing/shared"), made));
    EXPECT_FALSE(File::Exists(Path("missing/shared")));

    // Copies share the bytes where they can, at once, and the source's identity is taken once they all are made; a
    // target that is there is copied into.
    Make("c", "old");
    FileCopies copies(source, {Path("a"), Path("b"), Path("c")});
    // The targets a and b are new and share the source's bytes; c exists and is copied into, so it
    // does not count.
    EXPECT_EQ(copies.CountShared(), 2u);
    // Read before any wait: a shared target is whole as soon as the constructor returns.
    EXPECT_EQ(Content("a"), bytes);
    EXPECT_TRUE(copies.GetSourceIdentity().Matches(File::GetIdentity(source)));
    EXPECT_EQ(copies.Find(Path("b")), 1u);
    Task task;
    ASSERT_FALSE(copies.WaitForAll(&task));
    EXPECT_EQ(Content("c"), bytes);
    // Shared targets count with their full size too, so the progress comes to three times 1 MiB.
    EXPECT_EQ(task.GetCurrent(), static_cast<int64_t>(bytes.size() * 3));
}

TEST_F(FileTest, AnIdentityTellsAFileFromItsReplacementAndAMissingOneFromNone) {
    const File::Identity first = File::GetIdentity(Make("a", "same"));
    EXPECT_TRUE(first.Matches(File::GetIdentity(Path("a"))));
    Make("b", "same");
    // With true the renaming may replace the file that is there, so the name "a" now leads to what
    // was "b".
    ASSERT_FALSE(File(Path("b")).Rename(u"a", true));
    EXPECT_FALSE(first.Matches(File::GetIdentity(Path("a")))) << "same bytes, but another file";
    const File::Identity missing = File::GetIdentity(Path("missing"));
    // A missing file matches nothing, not even another look at the same missing path; otherwise
    // two failed lookups would pass for an unchanged file.
    EXPECT_FALSE(missing.Matches(File::GetIdentity(Path("missing"))));
    EXPECT_FALSE(missing.Matches(first));
}

TEST_F(FileTest, WalksAndDeletesFoldersWithoutFollowingLinks) {
    for (const char* name : {"tree/b/deep/2", "tree/a/1", "tree/0", "outside/keep"}) Make(name);
    // The link's text is read from the folder that holds it, so from tree it leads to the folder
    // outside beside it.
    ASSERT_FALSE(File::CreateSymbolicLink(u"../outside", Path("tree/link")));

    // Gathers the last folder and the name of each path visited, in order. A folder comes with an
    // empty name, hence "a/" for the folder a.
    struct Collector : ForEachFileFunctor {
        using ForEachFileFunctor::ForEachFileFunctor;
        bool operator()(const UniversalPath& path) override {
            names += Directory(path).GetChildName() + u"/" + path.GetName() + u" ";
            return true;
        }
        unistring names;
    } files(ForEachFileFunctor::FilterType::kFiles), folders(ForEachFileFunctor::FilterType::kDirectories);
    const Directory tree = mRoot.GetChild(u"tree");
    ASSERT_FALSE(tree.ProcessFiles(files, Directory::kAllLevels));
    ASSERT_FALSE(tree.ProcessFiles(folders));
    // The entries come in the order of their names although they were made in another, and
    // outside/keep is absent because the walk does not go through the link.
    EXPECT_EQ(files.names, u"tree/0 a/1 deep/2 ");
    // Without a level argument only the top is walked, so b/deep is missing; a link to a folder
    // counts as a folder here.
    EXPECT_EQ(folders.names, u"a/ b/ link/ ");

    // An empty directory object is no error and must not be taken for some real folder.
    EXPECT_FALSE(Directory().DeleteAll());
    EXPECT_FALSE(tree.GetChild(u"link").DeleteAll());
    EXPECT_FALSE(tree.DeleteAll());
    EXPECT_EQ(tree.ProcessFiles(files), Error::kFileNotFound);
    // Neither deletion may reach through the link to the folder that it names.
    EXPECT_EQ(Content("outside/keep"), "x");
}

TEST_F(FileTest, TheFirstUsableCandidateWins) {
    Make("sub/b.tfp12");
    Make("barred.tfp12");
    UniversalPathList candidates;
    for (auto text : {u"filemac:sub/b", u"barred", u"new/missing", u"file:sub/b"}) {
        candidates.push_back(UniversalPath::FromUserEntryFormat(text));
    }
    // The candidates carry no extension and get this one; the filter turns down "barred" although
    // such a file exists.
    FindOptions options{.defaultExtension = u".tfp12",
                        .filter = [](const UniversalPath& path) { return path.GetBasename() != u"barred"; }};
    UniversalPath found;
    // The base is a file's path, and relative candidates are looked up in the folder that holds
    // it.
    ASSERT_TRUE(FindFile(candidates, Path("base.tfp12"), found, options));
    EXPECT_EQ(found, Path("sub/b.tfp12"));

    // Now nothing fits: sub/b exists and may not be replaced, barred is filtered out, and
    // new/missing lacks its folder.
    options.replaceExisting = false;
    EXPECT_FALSE(FindAndCreateFile(candidates, mRoot, found, options));
    // Allowing folders to be made changes the outcome for new/missing alone, and its file is
    // really created.
    options.createFolders = true;
    ASSERT_TRUE(FindAndCreateFile(candidates, mRoot, found, options));
    EXPECT_TRUE(File::Exists(Path("new/missing.tfp12")));

    // A writer that makes its file whole finds where it can write, and a missing file is not left made.
    Make("kept.tfp12", "earlier");
    const FindOptions keeping{.defaultExtension = u".tfp12", .keepExisting = true};
    for (const auto& [name, existing] : {std::pair{u"kept", true}, std::pair{u"absent", false}}) {
        ASSERT_TRUE(FindAndCreateFile({UniversalPath::FromUserEntryFormat(name)}, Path("base.tfp12"), found, keeping));
        EXPECT_EQ(found, Path(unistring(name).ToUTF8() + ".tfp12"));
        EXPECT_EQ(File::Exists(found), existing);
    }
    EXPECT_EQ(Content("kept.tfp12"), "earlier");
    // The folder is missing and making folders is not allowed, so there is no place to write and
    // the search fails.
    EXPECT_FALSE(
        FindAndCreateFile({UniversalPath::FromUserEntryFormat(u"nowhere/absent")}, Path("base.tfp12"), found, keeping));

    ASSERT_TRUE(FindDirectory({UniversalPath::FromUserEntryFormat(u"sub")}, mRoot, found));
    EXPECT_EQ(found, mRoot.GetChild(u"sub"));
}

TEST_F(FileTest, AStreamSeeksAcrossItsBuffer) {
    File file(Make("a", "0123456789"));
    ASSERT_FALSE(file.Open(Permission::kRead));
    FileSwapIStream stream(&file, 4);
    // Six bytes are read, and the seventh stays zero to end the text for the comparison.
    char bytes[7] = {};
    // The buffer holds 4 bytes, so six from position 2 need more than one filling. The comma makes
    // the read happen before the array is compared.
    EXPECT_STREQ((stream.seekg(2).read(bytes, 6), bytes), "234567");
    EXPECT_EQ(stream.tellg(), 8);
    // From 8 back by 7 is position 1, outside the last buffered stretch, so the buffer has to be
    // filled again from the file.
    EXPECT_EQ(stream.seekg(-7, std::ios::cur).get(), '1');
    EXPECT_EQ(stream.seekg(-1, std::ios::end).get(), '9');
    EXPECT_TRUE(stream.GoodFile());
    // The last byte has been read and the position is 10. Reaching the end leaves the stream good;
    // trying to read beyond it does not.
    stream.read(bytes, 1);
    EXPECT_FALSE(stream.GoodFile());
}

TEST_F(FileTest, TellsWhatAFileHolds) {
    using enum DataTypeDetector::DataType;
    // The suffix s keeps the zero bytes; a plain literal would end at the first of them. The
    // resize below fills up with zeros too.
    std::string dBase = "\x03\x7C\x01\x1F\0\0\0\0\x41\0"s;
    dBase.resize(65);
    dBase[43] = 'C';
    // Content mostly decides, and a name helps only where the content leaves room: comma text in a
    // .mer file is merge text, but XML or an image named .csv is not taken for comma text. A tab
    // outside quotes wins over a comma, while one inside quotes does not count.
    const struct {
        std::string name, bytes;
        DataTypeDetector::DataType type;
    } cases[] = {
        {"a", "", kUnknown},
        {"a", "one\ntwo, three", kText},
        {"a", "Smith, J\t5\n", kTabText},
        {"a", "\"a\tb\",\"c\"\n", kCommaText},
        {"a.mer", "a,b\n", kMergeText},
        {"a.csv", "\xFF\xFE<\0?\0x\0m\0l\0"s, kXML},
        {"a", "\n<!doctype HTML>", kHTML},
        {"a", dBase, kDBase},
        {"a", "PK\3\4....xl/workbook.xml", kWorkbook},
        {"a.csv", "\x89PNG\0\0"s, kNotImportable},
    };
    for (const auto& c : cases) EXPECT_EQ(DataTypeDetector::GuessDataType(Make(c.name, c.bytes)), c.type) << c.bytes;

    UnicodeEncodingBOMType mark{};
    // These four bytes begin with FF FE, which alone is the UTF-16 mark, so the longer mark has to
    // be tried first.
    DataTypeDetector::GuessDataType(Make("a", "\xFF\xFE\0\0a\0\0\0"s), &mark);
    EXPECT_EQ(mark, UnicodeEncodingBOMType::kUTF32LE);
    EXPECT_EQ(DataTypeDetector::StandardBOMSize(mark), 4u);
}

// Lives outside the test because a fork handler is a plain function and cannot carry state of its
// own.
int sForks = 0;
void CountFork() { ++sForks; }

// Descriptors of removed files and others are all closed, the large and the hurried ones by the thread that waits for
// the disk, and no process is started for them.
TEST_F(FileTest, ClosingRemovedFilesClosesEveryDescriptorAndForksNothing) {
    // Registered as the handler that runs before a fork. It cannot be taken back and stays for the
    // rest of the process.
    ASSERT_EQ(pthread_atfork(CountFork, nullptr, nullptr), 0);
    // Compared as a difference, since the counter may already have moved.
    const int forks = sForks;
    const UniversalPath removed = Make("removed", std::string(1 << 20, 'x'));
    const UniversalPath kept = Make("kept");
    const int descriptors[] = {open(removed.GetPosixPath().c_str(), O_RDONLY | O_CLOEXEC),
                               open(kept.GetPosixPath().c_str(), O_RDONLY | O_CLOEXEC)};
    // Brings the mebibyte onto the disk before the name is removed, so that there are real blocks
    // to free and not just cached data.
    ASSERT_EQ(fsync(descriptors[0]), 0);
    // The name goes, but the file lives on until its last descriptor is closed.
    ASSERT_EQ(unlink(removed.GetPosixPath().c_str()), 0);
    for (const bool hurried : {false, true}) {
        SCOPED_TRACE(hurried);
        // Duplicates are closed in each round, so the originals remain for the call after the
        // loop. The -1 stands for no descriptor and must be passed over without an error.
        const int copies[] = {dup(descriptors[0]), dup(descriptors[1]), -1};
        EXPECT_FALSE(File::CloseRemoved(copies, hurried));
        // Not hurried, neither is large enough to wait for: both are closed here.
        if (!hurried) {
            EXPECT_EQ(fcntl(copies[0], F_GETFD), -1);
        }
        // The file that still has its name is closed within the call, hurried or not.
        EXPECT_EQ(fcntl(copies[1], F_GETFD), -1);
        // The hurried close of the removed file may still be waiting on the disk's thread, so its
        // descriptor is checked only after that thread is idle.
        DiskWork::WaitUntilIdle();
        EXPECT_EQ(fcntl(copies[0], F_GETFD), -1);
    }
    EXPECT_FALSE(File::CloseRemoved(descriptors, true));
    DiskWork::WaitUntilIdle();
    for (const int descriptor : descriptors) EXPECT_EQ(fcntl(descriptor, F_GETFD), -1);
    EXPECT_EQ(Content("kept"), "x");
    EXPECT_EQ(sForks, forks);
    // ECHILD means that this process has no child at all, which also covers children started in
    // ways that run no fork handler.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// A close that fails is told; the others are made all the same.
TEST_F(FileTest, ClosingRemovedFilesTellsAFailedClose) {
    const int kept = open(Make("kept").GetPosixPath().c_str(), O_RDONLY | O_CLOEXEC);
    const int closed = dup(kept);
    // The number is now invalid. Nothing may open a descriptor between here and the call, or the
    // number would be given out again and its close would succeed.
    ASSERT_EQ(close(closed), 0);
    // The bad descriptor stands first, so the good one is reached only if the call goes on after a
    // failure.
    const int descriptors[] = {closed, kept};
    EXPECT_EQ(File::CloseRemoved(descriptors, false).GetCode(), Error::kFileNotOpen);
    EXPECT_EQ(fcntl(kept, F_GETFD), -1);
}

}  // namespace
}  // namespace Zelto
