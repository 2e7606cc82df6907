/*
 * Gives tests temporary folders, access to files and ways to run other programs. RunPython builds
 * a command for RunProgram, which passes it through the shell with its words quoted.
 */
#include "support/basekit/Sandbox.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Zelto::Test {
namespace {

// Within single quotes the shell leaves all but the quote itself alone, so a quote closes the
// text, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty word stays a
// word, ''.
std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = std::filesystem::temp_directory_path() / "tftest-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the pattern has to be a writable string.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    mPath = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(mPath, ignored);
}

std::filesystem::path SourcePath(const std::filesystem::path& relative) {
    const auto programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // The source folder has to exist, or canonical throws; the relative path is added afterwards
    // and may name something that does not exist.
    return std::filesystem::canonical(programFolder / "../../source") / relative;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Flushing here brings write errors to light, which the stream's destructor would swallow.
    if (!(std::ofstream(path, std::ios::binary) << bytes << std::flush)) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

ProgramResult RunProgram(const std::vector<std::string>& arguments) {
    // With exec the program takes the shell's place, so its death by a signal shows as such and
    // leaves the status at -1.
    std::string command = "exec";
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);

    ProgramResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (const size_t count = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, count);
    if (const int status = pclose(pipe); WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

ProgramResult RunPython(const std::string& source, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"/usr/bin/python3", "-B", "-X", "utf8", "-c", source};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command);
}

}  // namespace Zelto::Test
