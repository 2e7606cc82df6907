/*
 * Runs Python servers as child processes and makes the certificates they use. A LocalPeer shares
 * one socket pair with its child: the port arrives over it, and its closing tells the script that
 * the test process is gone. The authority is made once per process, when a certificate or key file
 * is first asked for.
 */
#include "support/datacore/LocalPeer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "basekit/crypto/TFCertificateStore.h"

namespace Zelto::Test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

const TempFolder& AuthorityFolder() {
    // A static local is built once even when threads race for it. If its constructor throws, the
    // next call tries again.
    static const struct Authority : TempFolder {
        Authority() {
            if (RunProgram({kPython, "-B", SourcePath("tests/support/datacore/peers/authority.py"), Path()}).status !=
                0) {
                throw std::runtime_error("cannot make the test authority");
            }
            TFCertificateStore::SetDirectory(Directory::FromPosixPath(Path()));
        }
    } sAuthority;
    return sAuthority;
}

}  // namespace

std::filesystem::path TestAuthority::CertificateFile(ServerCertificate kind) {
    // In the order of ServerCertificate, whose value is the index.
    constexpr const char* kNames[] = {"trusted.pem", "untrusted.pem", "misnamed.pem", "expired.pem", "selfsigned.pem"};
    return AuthorityFolder() / kNames[static_cast<size_t>(kind)];
}

std::filesystem::path TestAuthority::AccountKeyFile() { return AuthorityFolder() / "account.key"; }

LocalPeer::LocalPeer(const std::filesystem::path& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {kPython, "-B", "-X", "utf8", SourcePath(script), mFolder.Path()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> command;
    // The pointers lead into `words`, which must not change until the child has been spawned.
    for (std::string& word : words) command.push_back(word.data());
    command.push_back(nullptr);

    // The script's input ends with this process, so no server outlives a test that crashes.
    int ends[2];
    // Close-on-exec keeps both ends out of other children, which would otherwise hold the channel
    // open; the copies made by dup2 below lack the flag and reach the script.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) throw std::runtime_error("no socket pair");
    mChannel = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream : {STDIN_FILENO, STDOUT_FILENO}) posix_spawn_file_actions_adddup2(&actions, ends[1], stream);
    if (posix_spawn(&mProcess, kPython, &actions, nullptr, command.data(), environ) != 0) mProcess = 0;
    posix_spawn_file_actions_destroy(&actions);
    // Without this, the read below would wait forever if the script died before printing its port.
    close(ends[1]);

    // Builds the number digit by digit: 8, 80, 808, 8080. The end of the channel also ends the
    // loop.
    for (char digit; read(mChannel, &digit, 1) == 1 && digit != '\n';) mPort = mPort * 10 + (digit - '0');
    if (mPort == 0) {
        // The destructor does not run for a constructor that throws, so the child and the channel
        // are released here.
        Stop();
        throw std::runtime_error("cannot start " + script.string());
    }
}

void LocalPeer::Stop() {
    if (mProcess > 0) {
        kill(mProcess, SIGKILL);
        // Waiting reaps the child, and the exchange makes a second Stop do nothing.
        waitpid(std::exchange(mProcess, 0), nullptr, 0);
    }
    if (mChannel >= 0) close(std::exchange(mChannel, -1));
}

}  // namespace Zelto::Test
