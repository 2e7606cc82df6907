#pragma once

#include "basekit/text/unistring.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {

/// A new SQLite database that is registered as an ODBC data source under a name of its own.
class ODBCSource {
public:
    /// Fills the database with the statements, without going through ODBC.
    explicit ODBCSource(const std::string& statements = {});

    const unistring& Name() const { return mName; }
    std::filesystem::path File() const { return mFolder / "source.db"; }
    /// Runs statements without going through ODBC. Rows end in a line feed, and columns are joined by "|".
    std::string Run(const std::string& statements) const;

private:
    TempFolder mFolder;
    unistring mName;
};

}  // namespace Zelto::Test
