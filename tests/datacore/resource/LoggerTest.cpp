#include "datacore/resource/Logger.h"

#include <gtest/gtest.h>

#include "basekit/io/UniversalPath.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

TEST(LoggerTest, ShowsTheControlCharactersOfWhatItQuotesAsEscapesAndKeepsItsColumns) {
    const Zelto::Test::TempFolder folder;
    const std::filesystem::path path = folder / "events.log";
    {
        Logger log(UniversalPath::FromPosixPath(path.string()));
        log.SetTimeStamps(false);
        // An item name from a document that would set a terminal's title and ring its bell, and a line break.
        log.WriteLine(u"\tfile.tfp12\t\x1B]0;owned\aName\t718\tline one\nline two\r\x7F");
    }
    EXPECT_EQ(Zelto::Test::ReadFile(path), "\tfile.tfp12\t\\x1B]0;owned\\x07Name\t718\tline one line two \\x7F\n");
}

}  // namespace
}  // namespace Zelto
