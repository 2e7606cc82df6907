/*
 * Checks that a program started by the tests gets a temporary home folder, and that SourcePath
 * leads to a file of the source tree.
 */
#include "support/basekit/Sandbox.h"

#include <gtest/gtest.h>

namespace Zelto::Test {

TEST(SandboxTest, ProgramsStartedByTestsHaveATemporaryHome) {
    const ProgramResult home = RunPython("import os; print(os.path.expanduser('~'), end='')");
    EXPECT_EQ(home.status, 0);
    EXPECT_NE(home.output.find("tftest-"), std::string::npos) << home.output;
    EXPECT_TRUE(std::filesystem::exists(SourcePath("CMakePresets.json")));
}

}  // namespace Zelto::Test
