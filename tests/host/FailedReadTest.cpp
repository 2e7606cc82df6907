#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "datacore/file/DBFile.h"
#include "datacore/store/SqlDatabase.h"
#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostError.h"
#include "host/HostSession.h"
#include "host/commands/AddonCommands.h"
#include "host/commands/ExportCommand.h"
#include "host/commands/ImportCommand.h"
#include "host/commands/TransferCommands.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;

/// A file with a table of two records and its layout, open in a session.
class FailedReadTest : public testing::Test {
protected:
    FailedReadTest() {
        WriteFile(mFolder / "t.csv", "N\na\nb\n");
        EXPECT_FALSE(mSession.Create(Path("db.tfp12")));
        EXPECT_FALSE(mSession.Open(Path("db.tfp12"), mFile));
        EXPECT_FALSE(ImportCommand{.source = Path("t.csv")}.Run(mSession, *mFile));
    }

    UniversalPath Path(const std::string& name) const {
        return UniversalPath::FromPosixPath((mFolder / name).string());
    }

    const HostEnvironment mEnvironment;
    TempFolder mFolder;
    HostSession mSession;
    std::shared_ptr<TFFileUser> mFile;
};

// What a command made after a read of its file failed may lack what that read did not find: it is not kept, and the
// command fails with the read's error, about the file.
TEST_F(FailedReadTest, ACommandAfterAFailedReadKeepsNothingAndSaysWhy) {
    const struct {
        const char* command;
        const char* target;
        std::function<Error()> run;
    } kCommands[] = {
        {"save-xml", "new.xml", [&] { return SaveFileAsXML(mSession, *mFile, Path("new.xml"), {.records = true}); }},
        {"export", "new.csv",
         [&] { return ExportCommand{.target = Path("new.csv"), .layout = u"t"}.Run(mSession, *mFile); }},
    };
    for (const auto& [command, target, run] : kCommands) {
        SCOPED_TRACE(command);
        ASSERT_FALSE(run());
        fs::remove(mFolder / target);
    }
    const struct {
        const char* failure;
        std::function<void(SqlDatabase&)> fail;
        Error::Code code;
    } kFailures[] = {
        {"a read that ran out of memory", [](SqlDatabase& database) { database.NoteFailedRead(Error::kOutOfMemory); },
         Error::kOutOfMemory},
        {"damage met", [](SqlDatabase& database) { database.NoteDamage(); }, Error::kFileDamaged},
    };
    for (const auto& [failure, fail, code] : kFailures) {
        SCOPED_TRACE(failure);
        mFile = nullptr;
        EXPECT_FALSE(mSession.CloseAllFileUsers());
        ASSERT_FALSE(mSession.Open(Path("db.tfp12"), mFile));
        fail(mFile->GetFile()->GetDatabase());
        for (const auto& [command, target, run] : kCommands) {
            SCOPED_TRACE(command);
            const Error error = run();
            EXPECT_EQ(error, code);
            EXPECT_TRUE(HostError::Describe(error).contains(u"db.tfp12"));
            EXPECT_FALSE(fs::exists(mFolder / target));
        }
        EXPECT_EQ(mSession.CloseFileUser(mFile), code);
    }
}

TEST_F(FailedReadTest, AListOfAddonsAfterAFailedReadFailsWithThatRead) {
    const AddonCommand list;
    unistring output;
    ASSERT_FALSE(list.Run(mSession, Path("db.tfp12"), output));
    // The list opens the file that the session has open, and so meets what happened to it.
    mFile->GetFile()->GetDatabase().NoteFailedRead(Error::kOutOfMemory);
    const Error error = list.Run(mSession, Path("db.tfp12"), output);
    EXPECT_EQ(error, Error::kOutOfMemory);
    EXPECT_TRUE(HostError::Describe(error).contains(u"db.tfp12"));
}

}  // namespace
}  // namespace Zelto::Test
