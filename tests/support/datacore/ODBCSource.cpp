#include "support/datacore/ODBCSource.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace Zelto::Test {

namespace {

/// The driver manager remembers where the settings are, so all sources of a process share one file; each process has
/// its own, so that tests that run at the same time never write over each other's sources. It goes with the process.
struct SettingsFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tftest-odbc-" + std::to_string(getpid()) + ".ini");
    ~SettingsFile() {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
};

}  // namespace

ODBCSource::ODBCSource(const std::string& statements) : mName(mFolder.Path().filename().string()) {
    static const SettingsFile file;
    const std::filesystem::path& settings = file.path;
    setenv("ODBCINI", settings.c_str(), 1);
    WriteFile(settings,
              ReadFile(settings) + "[" + mName.ToUTF8() + "]\nDriver=SQLite3\nDatabase=" + File().string() + "\n\n");
    Run(statements + ";");
}

std::string ODBCSource::Run(const std::string& statements) const {
    const ProgramResult result = RunProgram({"sqlite3", "-bail", File(), statements});
    if (result.status != 0) throw std::runtime_error("cannot run " + statements);
    return result.output;
}

}  // namespace Zelto::Test
