#include "host/commands/StagedFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>

#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;

TEST(StagedFileTest, AStagingRemovesOnlyTheStaleFoldersOfKilledStagings) {
    const TempFolder folder;
    const auto make = [&](const std::string& name) {
        fs::create_directory(folder / name);
        std::ofstream(folder / name / "part") << "half";
        // Made long before this process started.
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
        return folder / name;
    };
    make(".tessaform-Ab3xY9");
    // Held by a staging that is still at work.
    const fs::path live = make(".tessaform-live01");
    const int held = open(live.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Not of this pattern, or not a folder.
    make(".tessaform-toolong1");
    make(".tessaform-");
    make("tessaform-abcdef");
    std::ofstream(folder / ".tessaform-file01") << "kept";
    const fs::path elsewhere = make("elsewhere");
    fs::create_directory_symlink(elsewhere, folder / ".tessaform-link01");
    // Newer than this process: maybe another's, just made and not yet locked.
    fs::create_directory(folder / ".tessaform-fresh1");
    fs::last_write_time(folder / ".tessaform-fresh1", fs::file_time_type::clock::now() + std::chrono::hours(1));

    {
        StagedFile staged;
        ASSERT_FALSE(staged.Begin(UniversalPath::FromPosixPath((folder / "target.xml").string())));
        std::ofstream(staged.GetPath().GetPosixPath()) << "whole";
        ASSERT_FALSE(staged.Commit());
    }
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path())) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{".tessaform-live01", ".tessaform-toolong1", ".tessaform-",
                                            "tessaform-abcdef", ".tessaform-file01", "elsewhere", ".tessaform-link01",
                                            ".tessaform-fresh1", "target.xml"}));
    EXPECT_TRUE(fs::exists(elsewhere / "part"));
    close(held);
}

}  // namespace
}  // namespace Zelto::Test
