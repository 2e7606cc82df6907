// The library as an application uses it, built against its installation: what it leaves in the application's process.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "basekit/io/UniversalPath.h"
#include "basekit/process/Debug.h"
#include "datacore/resource/ErrorMessages.h"
#include "engine/addon/PatchGenerationManager.h"
#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/Commands.h"
#include "host/commands/ExportCommand.h"
#include "host/commands/ImportCommand.h"
#include "host/commands/TransferCommands.h"

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace Zelto;

/// A new folder in the temporary folder, removed with all that it holds.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "host-process-XXXXXX").string();
        if (mkdtemp(pattern.data())) mPath = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!mPath.empty()) fs::remove_all(mPath, ignored);
    }
    const fs::path& Path() const { return mPath; }
    UniversalPath operator/(const std::string& name) const { return UniversalPath::FromPosixPath(mPath / name); }

private:
    fs::path mPath;
};

/// What a program prints to its standard output, or "" where it cannot be started.
std::string Output(const char* program, std::initializer_list<const char*> arguments) {
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    std::vector<char*> words{const_cast<char*>(program)};
    for (const char* argument : arguments) words.push_back(const_cast<char*>(argument));
    words.push_back(nullptr);
    pid_t child = 0;
    const bool started = posix_spawn(&child, program, &actions, nullptr, words.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    std::string output;
    char block[4096];
    for (ssize_t count; (count = read(pipe[0], block, sizeof block)) > 0;) output.append(block, count);
    close(pipe[0]);
    if (started) waitpid(child, nullptr, 0);
    return output;
}

/// A helper that the application starts again and again, on a thread of its own, while the library works: it lists
/// the descriptors that it inherited (`ls -l /proc/self/fd`), and this notes each that is a file in the folder.
class Helpers {
public:
    explicit Helpers(fs::path folder) : mFolder(std::move(folder)), mThread([this] { StartUntilStopped(); }) {}
    ~Helpers() { Stop(); }

    void Stop() {
        mStopped = true;
        if (mThread.joinable()) mThread.join();
    }
    int Started() const { return mStarted; }
    const std::set<std::string>& Inherited() const { return mInherited; }

private:
    void StartUntilStopped() {
        while (!mStopped) {
            std::istringstream listing(Output("/bin/ls", {"-l", "/proc/self/fd"}));
            ++mStarted;
            for (std::string line; std::getline(listing, line);) {
                const size_t arrow = line.find(" -> ");
                if (arrow == std::string::npos) continue;
                const std::string target = line.substr(arrow + 4);
                if (target.starts_with(mFolder.string())) mInherited.insert(target);
            }
        }
    }

    fs::path mFolder;
    std::atomic<bool> mStopped = false;
    std::atomic<int> mStarted = 0;
    std::set<std::string> mInherited;
    std::thread mThread;
};

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

/// Fails the test with the library's message.
#define EXPECT_DONE(call)                                                          \
    do {                                                                           \
        const Error error_ = (call);                                               \
        EXPECT_FALSE(error_) << #call << ": " << GetErrorMessage(error_).ToUTF8(); \
    } while (false)

constexpr int kRounds = 8;

// A helper that the application starts while the library writes inherits none of the library's files: neither a
// database nor its staged copy, a document, a workbook, a transformed export or the log of a creation.
TEST(HostProcessTest, AHelperStartedWhileTheLibraryWritesInheritsNoneOfItsFiles) {
    const HostEnvironment environment;
    const Folder folder;
    WriteText(folder.Path() / "Invoices.csv", "Customer,Amount\nLuis,10\nAna,20\n");
    // The stylesheets' comments keep them open long enough for a helper to start meanwhile.
    WriteText(folder.Path() / "same.xsl",
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><!--" +
                  std::string(4 << 20, '.') +
                  "--><xsl:template match='@*|node()'><xsl:copy><xsl:apply-templates select='@*|node()'/></xsl:copy>"
                  "</xsl:template></xsl:stylesheet>");
    WriteText(folder.Path() / "imported.xsl",
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><!--" +
                  std::string(4 << 20, '.') + "--></xsl:stylesheet>");
    WriteText(folder.Path() / "importing.xsl",
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
              "<xsl:import href='imported.xsl'/><xsl:import href='same.xsl'/></xsl:stylesheet>");
    Helpers helpers(folder.Path());
    for (int round = 0; round < kRounds; ++round) {
        const std::string n = std::to_string(round);
        HostSession session;
        EXPECT_DONE(CreateDatabase(session, folder / ("shop" + n + ".tfp12")));
        std::shared_ptr<TFFileUser> file;
        ASSERT_FALSE(session.Open(folder / ("shop" + n + ".tfp12"), file));
        EXPECT_DONE((ImportCommand{.source = folder / "Invoices.csv", .table = u"Invoices"}.Run(session, *file)));
        EXPECT_DONE(
            (ExportCommand{.target = folder / ("out" + n + ".xlsx"), .layout = u"Invoices"}.Run(session, *file)));
        EXPECT_DONE((ExportCommand{
            .target = folder / ("out" + n + ".xml"), .layout = u"Invoices", .stylesheet = folder / "same.xsl"}
                         .Run(session, *file)));
        EXPECT_DONE((ExportCommand{
            .target = folder / ("imp" + n + ".xml"), .layout = u"Invoices", .stylesheet = folder / "importing.xsl"}
                         .Run(session, *file)));
        EXPECT_DONE(SaveFileAsXML(session, *file, folder / ("shop" + n + ".xml"), {.records = true}));
        EXPECT_DONE(CreateFromDocument(session, folder / ("copy" + n + ".tfp12"), folder / ("shop" + n + ".xml"), {}));
    }
    helpers.Stop();
    EXPECT_GT(helpers.Started(), kRounds);
    EXPECT_TRUE(fs::exists(folder.Path() / "Transfer.log"));
    for (const std::string& path : helpers.Inherited()) ADD_FAILURE() << "inherited " << path;
}

/// Everything that the process writes to its standard output and error while it lives.
class CapturedOutput {
public:
    CapturedOutput() : mFile(std::tmpfile()) {
        Flush();
        mOutput = dup(STDOUT_FILENO);
        mError = dup(STDERR_FILENO);
        dup2(fileno(mFile), STDOUT_FILENO);
        dup2(fileno(mFile), STDERR_FILENO);
    }
    ~CapturedOutput() { std::fclose(mFile); }

    std::string Stop() {
        Flush();
        dup2(mOutput, STDOUT_FILENO);
        dup2(mError, STDERR_FILENO);
        close(mOutput);
        close(mError);
        std::string text;
        std::rewind(mFile);
        for (int c; (c = std::fgetc(mFile)) != EOF;) text += static_cast<char>(c);
        return text;
    }

private:
    static void Flush() {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
    }

    std::FILE* mFile;
    int mOutput = -1;
    int mError = -1;
};

// The library's failures come back as values; nothing of it reaches the terminal, not even the debug stream that the
// application turned on without giving it a stream.
TEST(HostProcessTest, TheLibraryWritesNothingToStandardOutputOrError) {
    const HostEnvironment environment;
    const Folder folder;
    CapturedOutput captured;
    const Error missing = PatchGenerationManager::ValidateFilePath(folder / "older.xml", true);
    const Error notXML = PatchGenerationManager::ValidateFilePath(folder / "older.txt", false);
    Debug::SetPrintable(Debug::kWarnings);
    Debug::Print(Debug::kWarnings) << "a warning";
    Debug::SetPrintable(Debug::kWarnings, false);
    {
        HostSession session;
        (void)CreateDatabase(session, folder / "made.tfp12");
        (void)CreateDatabase(session, folder / "made.tfp12");
    }
    EXPECT_EQ(captured.Stop(), "");
    EXPECT_EQ(missing, Error::kFileNotFound);
    EXPECT_EQ(notXML, Error::kInvalidFileTarget);
}

/// The program beside this one.
fs::path Beside(const std::string& name) { return fs::canonical("/proc/self/exe").parent_path() / name; }

// A staging folder whose removal the library left to its own thread is gone once the process that made it has ended,
// whether the application let its environment go or simply ended.
TEST(HostProcessTest, NoStagingFolderOutlivesTheProcessThatMadeIt) {
    for (const char* ending : {"environment", "exit"}) {
        const Folder folder;
        const std::string program = Beside("staging_ending").string();
        EXPECT_EQ(Output(program.c_str(), {folder.Path().c_str(), ending}), "made\n") << ending;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path())) {
            ADD_FAILURE() << ending << " left " << entry.path();
        }
    }
}

}  // namespace
