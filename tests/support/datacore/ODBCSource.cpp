#include "support/datacore/ODBCSource.h"

#include <cstdlib>
#include <stdexcept>

namespace Zelto::Test {

ODBCSource::ODBCSource(const std::string& statements) : mName(mFolder.Path().filename().string()) {
    // The driver manager remembers where the settings are, so all sources of a process share one file.
    const std::filesystem::path settings = std::filesystem::temp_directory_path() / "odbc.ini";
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
