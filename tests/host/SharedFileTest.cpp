#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostError.h"
#include "host/HostSession.h"
#include "host/commands/ExportCommand.h"
#include "host/commands/ImportCommand.h"
#include "host/commands/TransferCommands.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

using std::chrono::milliseconds;

/// A file of a host that has several sessions, on threads of their own, and children that it forks.
class SharedFileTest : public testing::Test {
protected:
    SharedFileTest() {
        WriteFile(mFolder / "t.csv", "N\na\n");
        HostSession maker;
        EXPECT_FALSE(maker.Create(mPath));
    }

    /// Opens the file in a session on a thread of its own, and imports a record into it; `result` is the error of the
    /// first step that fails, once the thread is joined.
    std::jthread WriteThroughAnotherSession(milliseconds wait, Error& result) {
        return std::jthread([this, wait, &result] {
            HostSession session;
            std::shared_ptr<TFFileUser> file;
            result = session.Open(mPath, file, {.wait = wait});
            if (!result) result = ImportCommand{.source = Path("t.csv")}.Run(session, *file);
        });
    }

    UniversalPath Path(const std::string& name) const {
        return UniversalPath::FromPosixPath((mFolder / name).string());
    }

    const HostEnvironment mEnvironment;
    TempFolder mFolder;
    const UniversalPath mPath = Path("db.tfp12");
};

// The sessions of one host keep each other out as processes do: a writer waits for the others' reading, as long as it
// is told, says who kept it out, and gets in once they let go.
TEST_F(SharedFileTest, ASessionWritesAFileThatAnotherSessionReadsOnceItLetsGo) {
    HostSession reading;
    std::shared_ptr<TFFileUser> read;
    ASSERT_FALSE(reading.Open(mPath, read, {.readOnly = true}));

    Error refused;
    WriteThroughAnotherSession(milliseconds(100), refused).join();
    EXPECT_EQ(refused, Error::kFileInUse);
    EXPECT_TRUE(HostError::Describe(refused).contains(u"this program itself is reading it"))
        << HostError::Describe(refused);

    // The session that waits gets in once the reading one closes the file.
    Error written = Error::kUnknown;
    std::jthread writer = WriteThroughAnotherSession(milliseconds(30'000), written);
    std::this_thread::sleep_for(milliseconds(300));
    ASSERT_FALSE(reading.CloseFileUser(read));
    read = nullptr;
    writer.join();
    EXPECT_FALSE(written) << HostError::Describe(written);
}

// A child forked without a new program is another process: its session is kept out of the file that the parent
// writes, whether it would read or write it, and never takes the parent's open file.
TEST_F(SharedFileTest, AForkedChildsSessionIsKeptOutOfItsParentsFile) {
    HostSession parent;
    std::shared_ptr<TFFileUser> file;
    ASSERT_FALSE(parent.Open(mPath, file));
    for (const bool readOnly : {false, true}) {
        const pid_t child = fork();
        if (child == 0) {
            HostSession session;
            std::shared_ptr<TFFileUser> opened;
            const Error error = session.Open(mPath, opened, {.readOnly = readOnly, .wait = milliseconds(100)});
            _exit(error == Error::kFileInUse ? 0 : error ? 2 : 3);
        }
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << (readOnly ? "reading" : "writing") << status;
    }
    EXPECT_FALSE(ImportCommand{.source = Path("t.csv")}.Run(parent, *file));
}

// A name of bytes that are not UTF-8 is its own: the file whose name has U+FFFD in their place is neither opened nor
// made in its stead, and the refusal shows the bytes.
TEST_F(SharedFileTest, ANameThatIsNotUTF8OpensAndMakesNoOtherFile) {
    std::filesystem::copy_file(mFolder / "db.tfp12", mFolder / "clinic-\xEF\xBF\xBD.tfp12");
    std::filesystem::copy_file(mFolder / "db.tfp12", mFolder / "clinic-\xE8.tfp12");
    const auto listing = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::ranges::sort(names);
        return names;
    };
    const std::vector<std::string> before = listing();
    HostSession session;
    std::shared_ptr<TFFileUser> file;
    for (const char* name : {"clinic-\xE8.tfp12", "clinic-\xE9.tfp12"}) {
        const Error opened = session.Open(Path(name), file);
        EXPECT_EQ(opened, Error::kInvalidName) << HostError::Describe(opened).ToUTF8();
        EXPECT_TRUE(HostError::Describe(opened).contains(UniversalPath::ShowingBytes(name)))
            << HostError::Describe(opened).ToUTF8();
        const Error made = session.Create(Path(name));
        EXPECT_EQ(made, Error::kInvalidName) << HostError::Describe(made).ToUTF8();
    }
    EXPECT_EQ(listing(), before);

    // Nor does a command of the file read or write another file in place of a name of such bytes.
    WriteFile(mFolder / "t-\xEF\xBF\xBD.csv", "N\nb\n");
    const std::vector<std::string> sources = listing();
    ASSERT_FALSE(session.Open(mPath, file));
    const Error refused[] = {
        ImportCommand{.source = Path("t-\xE9.csv")}.Run(session, *file),
        ExportCommand{.target = Path("o-\xE9.csv"), .layout = u"db"}.Run(session, *file),
        SaveFileAsXML(session, *file, Path("s-\xE9.xml"), {}),
    };
    for (const Error& error : refused) {
        EXPECT_EQ(error, Error::kInvalidName) << HostError::Describe(error).ToUTF8();
        EXPECT_TRUE(HostError::Describe(error).contains(u"-\\xE9.")) << HostError::Describe(error).ToUTF8();
    }
    EXPECT_FALSE(session.CloseFileUser(file));
    EXPECT_EQ(listing(), sources);
}

}  // namespace
}  // namespace Zelto::Test
