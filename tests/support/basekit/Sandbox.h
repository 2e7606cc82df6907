#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Zelto::Test {

/// A new, empty folder that is removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return mPath / name; }

private:
    std::filesystem::path mPath;
};

/// A file or folder of the source tree, given from its root.
std::filesystem::path SourcePath(const std::filesystem::path& relative);

/// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

/// Replaces a file's bytes, making its folder when needed.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

struct ProgramResult {
    int status = -1;     ///< The exit status, or -1 when the program did not exit by itself.
    std::string output;  ///< Standard output; standard error goes to the test's own.
};

/// Runs a program from the search path to its end.
ProgramResult RunProgram(const std::vector<std::string>& arguments);

/// Runs Python source with the system's interpreter; the arguments arrive in `sys.argv[1:]`.
ProgramResult RunPython(const std::string& source, const std::vector<std::string>& arguments = {});

}  // namespace Zelto::Test
