/*
 * Drives the data file steps through real scripts on real files in a temporary folder, and then
 * the table of open files on its own. A script writes its findings into one log, which Run returns
 * as text with a space between the notes, so each test compares a whole run with one string. The
 * steps share a file number: opening stores it in $id, and the later steps name the file by it
 * until it is closed. Checks on the disk afterwards confirm what the log claims.
 */
#include <gtest/gtest.h>

#include "engine/runtime/steps/ScriptRuntimeFIDs.h"
#include "support/basekit/Sandbox.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;
namespace DataFile = StepFlag::DataFile;

// The encoding choice of the read and write steps. It also sets the unit of a read's amount:
// characters for the first, bytes for the second.
constexpr int16_t kUTF16 = 1;
constexpr int16_t kUTF8 = 2;

class DataFileStepsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    /// A step on the open file whose number is in $id.
    ScriptWriter& OnFile(ScriptWriter& script, StepId id) {
        // The file number takes the default calculation slot, so an amount or a position has to go
        // into slot 1.
        return script.Add(id).Calc(u"$id").Flag(StepFlag::kCalculation);
    }

    // Has to outlive the run, since the checks after it still read files from the folder.
    TempFolder folder;
};

TEST_F(DataFileStepsTest, WritesReadsAndMovesThroughAFile) {
    const std::string path = PathOf("sub/data.txt");
    ScriptWriter script = Script();
    // The folder "sub" does not exist yet, so creating the file depends on the flag that makes
    // directories.
    script.Add(kCreateDataFile).Paths({path}).Flag(StepFlag::kCreateDirectories).NoteError();
    script.Add(kOpenDataFile).Paths({path}).Variable(u"$id").NoteError().Note(u"$id");
    script.Set(u"$text", u"\"ab\"");
    // Two characters and a line feed take 6 bytes in UTF-16, and the same text in UTF-8 adds 3, so
    // the position noted next is 9.
    OnFile(script, kWriteToDataFile).Variable(u"$text").Choice(kUTF16).Flag(DataFile::kAppendLineFeed);
    OnFile(script, kWriteToDataFile).Variable(u"$text").Choice(kUTF8).Flag(DataFile::kAppendLineFeed);
    OnFile(script, kGetDataFilePosition).Variable(u"$position").Note(u"$position");
    // A negative position is refused and leaves the position alone.
    OnFile(script, kSetDataFilePosition).Calc(u"-1", 1).Flag(DataFile::kAmount).NoteError();
    OnFile(script, kGetDataFilePosition).Variable(u"$position").Note(u"$position");
    // Byte 6 is where the UTF-8 half starts, so two bytes from here read as "ab".
    OnFile(script, kSetDataFilePosition).Calc(u"6", 1).Flag(DataFile::kAmount);
    OnFile(script, kReadFromDataFile).Calc(u"2", 1).Flag(DataFile::kAmount).Choice(kUTF8).Variable(u"$read");
    script.Note(u"$read");
    // UTF-16 counts characters, of two bytes each.
    OnFile(script, kSetDataFilePosition).Calc(u"0", 1).Flag(DataFile::kAmount);
    OnFile(script, kReadFromDataFile).Calc(u"2", 1).Flag(DataFile::kAmount).Choice(kUTF16).Variable(u"$read");
    script.Note(u"$read");
    // Without an amount the whole file is read from its start.
    OnFile(script, kReadFromDataFile).Choice(kUTF8).Variable(u"$read").Note(u"Length($read)");
    OnFile(script, kGetDataFilePosition).Variable(u"$position").Note(u"$position");
    // An amount of 0 differs from no amount at all: it succeeds with an empty text, although the
    // position is already at the end of the file.
    OnFile(script, kReadFromDataFile).Calc(u"0", 1).Flag(DataFile::kAmount).Choice(kUTF8).Variable(u"$read");
    script.NoteError().Note(u"IsEmpty($read)");
    // The open file is in use, so it can be opened, created or deleted by no other step.
    script.Add(kOpenDataFile).Paths({path}).Variable(u"$other").NoteError();
    script.Add(kDeleteFile).Paths({path}).NoteError();
    // A line of the number, a tab, the path and a carriage return.
    script.Note(u"Length(Get(OpenDataFiles))");
    // The asterisk closes whatever is open, so closing $id right after it fails with 100.
    script.Add(kCloseDataFile).Calc(u"\"*\"").Flag(StepFlag::kCalculation).NoteError();
    OnFile(script, kCloseDataFile).NoteError();
    script.Add(kGetFileExists).Paths({path}).Variable(u"$exists").Note(u"$exists");
    script.Add(kGetFileSize).Paths({path}).Variable(u"$size").Note(u"$size");

    // Length counts characters and size() counts bytes, so the two agree as long as the folder's
    // path is plain ASCII.
    const std::string listed = std::to_string(std::string("1\tfile:" + path + "\r").size());
    EXPECT_EQ(Run(script), "0 0 1 9 14 9 ab ab 9 9 0 1 300 300 " + listed + " 0 100 1 9");
    // The length is given because the text holds zero bytes, at the first of which a plain literal
    // would end.
    EXPECT_EQ(ReadFile(path), std::string("a\0b\0\n\0ab\n", 9));
}

TEST_F(DataFileStepsTest, AReadPastTheEndStoresWhatThereIsAndFailsForTheEndOfTheFile) {
    WriteFile(folder / "short.txt", "abc");
    ScriptWriter script = Script();
    script.Add(kOpenDataFile).Paths({PathOf("short.txt")}).Variable(u"$id");
    // Asks for 10 bytes of a file that has 3. The step fails with 20401 and still fills $read with
    // "abc", so a script must not take the error to mean that nothing was read.
    OnFile(script, kReadFromDataFile).Calc(u"10", 1).Flag(DataFile::kAmount).Choice(kUTF8).Variable(u"$read");
    script.NoteError().Note(u"$read");
    OnFile(script, kCloseDataFile);
    EXPECT_EQ(Run(script), "20401 abc");
}

TEST_F(DataFileStepsTest, RenamesAndDeletesFiles) {
    WriteFile(folder / "old.txt", "x");
    WriteFile(folder / "taken.txt", "y");
    ScriptWriter script = Script();
    // The new name is a bare name in the same folder. One that is in use gives 800 and one with a
    // slash gives 5; old.txt must survive both for the third rename to find it.
    script.Add(kRenameFile).Paths({PathOf("old.txt")}).Calc(u"\"taken.txt\"").Flag(StepFlag::kCalculation);
    script.NoteError();
    script.Add(kRenameFile).Paths({PathOf("old.txt")}).Calc(u"\"a/b.txt\"").Flag(StepFlag::kCalculation);
    script.NoteError();
    script.Add(kRenameFile).Paths({PathOf("old.txt")}).Calc(u"\"new.txt\"").Flag(StepFlag::kCalculation);
    script.NoteError();
    script.Add(kDeleteFile).Paths({PathOf("taken.txt")}).NoteError();
    // A missing file is an answer and no error for the existence step, which notes 0 and 0, while
    // the size step fails with 100.
    script.Add(kGetFileExists).Paths({PathOf("missing.txt")}).Variable(u"$exists").NoteError().Note(u"$exists");
    script.Add(kGetFileSize).Paths({PathOf("missing.txt")}).Variable(u"$size").NoteError();
    // No file was opened in this script, so the number 7 stands for nothing and closing it gives
    // 100.
    script.Add(kCloseDataFile).Calc(u"7").Flag(StepFlag::kCalculation).NoteError();

    EXPECT_EQ(Run(script), "800 5 0 0 0 0 100 100");
    EXPECT_EQ(ReadFile(folder / "new.txt"), "x");
    EXPECT_FALSE(std::filesystem::exists(folder / "old.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "taken.txt"));
}

TEST(ScriptRuntimeFIDsTest, KeepsAtMostTwentyFiveFilesAndNeverReusesANumber) {
    TempFolder folder;
    ScriptRuntimeFIDs files;
    int64_t id = 0;
    for (int i = 1; i <= 26; ++i) {
        WriteFile(folder / std::to_string(i), "");
        // The 26th call finds the table full: it fails and sets the id to kNoFileID, overwriting
        // the 25 left from the round before.
        const Error error = files.CreateFID(UniversalPath::FromPosixPath((folder / std::to_string(i)).string()), id);
        EXPECT_EQ(error, i <= 25 ? Error::kNone : Error::kOutOfMemory) << i;
        EXPECT_EQ(id, i <= 25 ? i : ScriptRuntimeFIDs::kNoFileID) << i;
    }
    // Frees one of the 25 places. The number is gone with it, so disposing of it a second time
    // finds nothing.
    EXPECT_EQ(files.DisposeFID(3), Error::kNone);
    EXPECT_EQ(files.DisposeFID(3), Error::kFileMissing);
    EXPECT_EQ(files.DisposeFID(ScriptRuntimeFIDs::kNoFileID), Error::kFileMissing);
    EXPECT_EQ(files.CreateFID(UniversalPath::FromPosixPath((folder / "26").string()), id), Error::kNone);
    // The freed place is used again but its number 3 is not. The refused attempt used up no number
    // either, or this would be 27.
    EXPECT_EQ(id, 26);
    EXPECT_EQ(files.GetFile(3), nullptr);
}

}  // namespace
}  // namespace Zelto::Test
