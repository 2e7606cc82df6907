#include "host/commands/StagedFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <locale>
#include <set>

#include "basekit/io/DiskWork.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;

TEST(StagedFileTest, AStagingRemovesOnlyTheStaleFoldersOfKilledStagings) {
    // A host's Latin-1 locale, under which the C library takes the byte of é for a letter.
    std::locale::global(std::locale("de_DE"));
    const struct ClassicAfterwards {
        ~ClassicAfterwards() { std::locale::global(std::locale::classic()); }
    } classicAfterwards;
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
    make(".tessaform-caf\xe9s1");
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
    EXPECT_EQ(names, (std::set<std::string>{".tessaform-live01", ".tessaform-toolong1", ".tessaform-caf\xe9s1",
                                            ".tessaform-", "tessaform-abcdef", ".tessaform-file01", "elsewhere",
                                            ".tessaform-link01", ".tessaform-fresh1", "target.xml"}));
    EXPECT_TRUE(fs::exists(elsewhere / "part"));
    close(held);
}

// The files that killed creations left beside, with their logs, go with the next staging there; a creation still at
// work, a file newer than this process, and what only looks like such a file stay.
TEST(StagedFileTest, AStagingRemovesTheFilesThatKilledCreationsLeftBeside) {
    const TempFolder folder;
    const auto make = [&](const std::string& name) {
        std::ofstream(folder / name) << "half";
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
        return folder / name;
    };
    make(".new.tfp12.creating");
    make(".new.tfp12.creating-wal");
    make(".new.tfp12.creating-journal");
    const int held = open(make(".live.tfp12.creating").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    make(".creating");
    make("new.tfp12.creating");
    make(".new.tfp12.created");
    const fs::path elsewhere = make("elsewhere");
    fs::create_symlink(elsewhere, folder / ".link.tfp12.creating");
    std::ofstream(folder / ".fresh.tfp12.creating") << "fresh";
    fs::last_write_time(folder / ".fresh.tfp12.creating", fs::file_time_type::clock::now() + std::chrono::hours(1));

    {
        StagingFolder staging;
        ASSERT_FALSE(staging.Make(folder.Path()));
    }
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path())) names.insert(entry.path().filename().string());
    EXPECT_EQ(names,
              (std::set<std::string>{".live.tfp12.creating", ".creating", "new.tfp12.creating", ".new.tfp12.created",
                                     "elsewhere", ".link.tfp12.creating", ".fresh.tfp12.creating"}));
    close(held);
}

}  // namespace
TEST(StagedFileTest, ALargeStagingGoesWholeWithTheFoldersMadeForItAndNothingThatItsLinksName) {
    const TempFolder folder;
    const fs::path outside = folder / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "kept") << "kept";
    const fs::path made = folder / "made";
    fs::create_directories(made);
    {
        StagingFolder staging;
        ASSERT_FALSE(staging.Make(made));
        staging.RemoveEmptiedWith({made});
        fs::create_directories(staging.GetPath() / "package" / "inner");
        // Room enough on the disk that its removal is left to the thread that waits for the disk.
        std::ofstream large(staging.GetPath() / "package" / "records.xml", std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int count = 0; count < 80; ++count) large << block;
        large.close();
        std::ofstream(staging.GetPath() / "package" / "inner" / "small") << "small";
        fs::create_directory_symlink(outside, staging.GetPath() / "package" / "link");
    }
    // The removal may still be at work.
    DiskWork::WaitUntilIdle();
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::exists(outside / "kept"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(StagedFileTest, AFileOfManyNamesTakesItsRoomOnceInAStaging) {
    const TempFolder folder;
    const auto write = [](const fs::path& path) {
        std::ofstream out(path, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int count = 0; count < 40; ++count) out << block;
    };
    const fs::path linked = folder / "linked";
    fs::create_directories(linked);
    write(linked / "records.xml");
    for (const char* name : {"records_de.xml", "records_fr.xml", "records_it.xml"}) {
        fs::create_hard_link(linked / "records.xml", linked / name);
    }
    EXPECT_FALSE(StagingFolder::TakesMuchRoom(linked));
    const fs::path apart = folder / "apart";
    fs::create_directories(apart);
    write(apart / "records.xml");
    write(apart / "records_de.xml");
    EXPECT_TRUE(StagingFolder::TakesMuchRoom(apart));
}

}  // namespace Zelto::Test
