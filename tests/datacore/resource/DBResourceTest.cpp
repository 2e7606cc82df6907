/*
 * Looks up resource strings by name and by number, fills in their parameters, and runs the script
 * that generates the string headers. The generator tests write two small input files into a
 * temporary folder, run the Python script on them, and check its complaint or the headers it
 * leaves there.
 */
#include "datacore/resource/DBResource.h"

#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "strings/common.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

using testing::HasSubstr;

TEST(DBResourceTest, FindsTextsByNameAndByNumber) {
    EXPECT_EQ(Localized(StringId::kMissingItem), u"<unknown>");
    EXPECT_EQ(DBResource::GetResourceString(129, 949), u"::");
    EXPECT_TRUE(DBResource::GetResourceString(129, 949, 2).empty());
    EXPECT_TRUE(DBResource::GetResourceString(129, -1).empty());
    // Cut down to 32 bits this index would be 949 and would find the text above, so it must be
    // compared at full width.
    EXPECT_TRUE(DBResource::GetResourceString(129, (std::int64_t{1} << 32) + 949).empty());
    EXPECT_TRUE(DBResource::GetResourceString(60000, 0).empty());
}

TEST(DBResourceTest, EachThreadHasItsOwnWishForEnglish) {
    auto& wish = Thread::GetThreadStorage<DBResource::ForceEnglish>();
    EXPECT_FALSE(wish.enabled);
    wish.enabled = true;
    // Starts as true, so that the check fails unless the other thread really writes its own value.
    // The join makes the read after it safe from a race.
    bool elsewhere = true;
    std::thread([&elsewhere] { elsewhere = Thread::GetThreadStorage<DBResource::ForceEnglish>().enabled; }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(Thread::GetThreadStorage<DBResource::ForceEnglish>().enabled);
    // The storage lives as long as the thread, so the wish is withdrawn for the tests that run
    // after this one.
    wish.enabled = false;
}

TEST(DBResourceTest, ParametersAreNotExpandedAgain) {
    // ^1 yields the text "^2", which is not replaced by "b" in turn. ^3 has no parameter and
    // vanishes, while ^0 and the lone ^ stay as they are.
    EXPECT_EQ(ExpandParameters(u"^2 ^1 ^3^0^", {u"^2", u"b"}), u"b ^2 ^0^");
}

class StringGeneratorTest : public testing::Test {
protected:
    /// The generator's complaint; empty when it succeeds.
    std::string Generate(std::string_view first, std::string_view second) {
        Zelto::Test::WriteFile(mFolder / "first.txt", first);
        Zelto::Test::WriteFile(mFolder / "second.txt", second);
        // The small wrapper sends the generator's error stream to standard output, which is where
        // the returned output comes from.
        return Zelto::Test::RunPython(
                   "import subprocess, sys\n"
                   "subprocess.run([sys.executable, *sys.argv[1:]], stderr=sys.stdout)",
                   {Zelto::Test::SourcePath("src/datacore/resource/generate_strings.py"), mFolder.Path(),
                    mFolder / "first.txt", mFolder / "second.txt"})
            .output;
    }

    Zelto::Test::TempFolder mFolder;
};

TEST_F(StringGeneratorTest, DuplicatesNameBothFiles) {
    // The first entry repeats the number pair 1 1 under a new name, the second repeats the name
    // kOne under a new number.
    for (const char* second : {R"(1 1 kOther "b")", R"(1 2 kOne "b")"}) {
        EXPECT_THAT(Generate(R"(1 1 kOne "a")", second), AllOf(HasSubstr("first.txt:1"), HasSubstr("second.txt:1")));
    }
}

TEST_F(StringGeneratorTest, LeavesTheHeadersOfOtherAreasAlone) {
    ASSERT_EQ(Generate(R"(1 1 kOne "a")", R"(1 2 kTwo "b")"), "");
    const auto header = mFolder / "strings/first.h";
    // An hour back is far more than the resolution of file times, so a rewrite of the header would
    // show.
    const auto past = last_write_time(header) - std::chrono::hours(1);
    last_write_time(header, past);
    // Rewording a text changes neither its name nor its number, so first.h may stay untouched,
    // while the new entry must appear in second.h.
    ASSERT_EQ(Generate(R"(1 1 kOne "reworded")", R"(1 3 kThree "c")"), "");
    EXPECT_EQ(last_write_time(header), past);
    EXPECT_THAT(Zelto::Test::ReadFile(mFolder / "strings/second.h"), HasSubstr("kThree{1, 3}"));
}

}  // namespace
}  // namespace Zelto
