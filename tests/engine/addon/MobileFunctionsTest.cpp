/*
 * Evaluates formulas through the calculation engine while recording callbacks are installed, then
 * compares both the formula's result and what the callbacks were handed. The callbacks report into
 * the global gCalls, which the fixture clears before each test. Installations are counted, and the
 * fixture takes one away after each test, so a test body must end with one still in place.
 */
#include <gtest/gtest.h>

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "engine/addon/MobileFunctions.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

/// What the callbacks were handed last, and what they answer.
struct Calls {
    int location = 0;
    int beacons = 0;
    double first = 0;
    double second = 0;
    unistring uuid;
    int32_t major = 0;
    int32_t minor = 0;
    double wait = 0;
    // What RecordBeacons returns; false plays a host that refuses the request.
    bool beaconAnswer = true;
};
Calls gCalls;

// Puts the flag into the text, so "here 0" also shows that the formula passed a flag of 0.
void RecordLocation(unistring& out, int32_t flag, double first, double second) {
    ++gCalls.location;
    gCalls.first = first;
    gCalls.second = second;
    out = u"here " + unistring::NumToString(flag);
}

void RecordLocationValues(unistring& out, int32_t, double, double) { out = u"1\r2\r3"; }

// Fills the result before answering, so a refusal proves that the formula discards that text and
// gives "?".
bool RecordBeacons(const unistring& uuid, int32_t major, int32_t minor, unistring& out, double wait) {
    ++gCalls.beacons;
    gCalls.uuid = uuid;
    gCalls.major = major;
    gCalls.minor = minor;
    gCalls.wait = wait;
    out = u"beacons";
    return gCalls.beaconAnswer;
}

// Its answer differs from RecordLocation's, which lets a test tell whose callback ran.
void OtherLocation(unistring& out, int32_t, double, double) { out = u"other"; }

constexpr TFMobileCallbackType kRecording{RecordLocation, RecordLocationValues, RecordBeacons};

struct MobileFunctionsTest : testing::Test {
    void SetUp() override {
        gCalls = {};
        InstallMobileFunction(kRecording);
    }
    void TearDown() override { UninstallMobileFunction(); }

    // Compiles and solves, and records a failure of either without stopping. The cases that expect
    // "?" therefore also demand that both steps succeed: a bad argument is a result here, not an
    // error.
    std::string Evaluate(const unistring& formula) const {
        DBCalcFormula compiled(database.File());
        EXPECT_TRUE(compiled.Set(formula, KUnknown).IsOK()) << formula.ToUTF8();
        DBData result;
        EXPECT_TRUE(compiled.Solve(result).IsOK()) << formula.ToUTF8();
        return result.GetAsUTF8();
    }
    // Compiles without solving, which is enough to see whether the function name is known.
    bool Parses(const unistring& formula) const { return DBCalcFormula(database.File()).Set(formula, KUnknown).IsOK(); }

    EngineDatabase database;
};

// Brings its own quotation marks, so that it can be joined into a formula as a text literal.
constexpr const char16_t* kBeacon = u"\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"";

TEST_F(MobileFunctionsTest, LocationHandsItsNumbersToTheHost) {
    EXPECT_EQ(Evaluate(u"Location(10)"), "here 0");
    EXPECT_EQ(gCalls.first, 10);
    EXPECT_EQ(gCalls.second, 60) << "the timeout when none is given";
    EXPECT_EQ(Evaluate(u"Location(2.5; 7)"), "here 0");
    EXPECT_EQ(gCalls.first, 2.5);
    EXPECT_EQ(gCalls.second, 7);
    EXPECT_EQ(Evaluate(u"LocationValues(1)"), "1\r2\r3");
}

TEST_F(MobileFunctionsTest, RangeBeaconsChecksEachArgument) {
    // The arguments after the UUID are wait, major and minor. A wait of 0 and a major of 65535 are
    // the accepted limits; -1 and 65536 lie just outside, and a fraction is refused.
    const std::pair<unistring, bool> cases[] = {
        {u"RangeBeacons(\"not a uuid\")", false},
        {unistring(u"RangeBeacons(") + kBeacon + u")", true},
        {unistring(u"RangeBeacons(") + kBeacon + u"; 0)", true},
        {unistring(u"RangeBeacons(") + kBeacon + u"; -1)", false},
        {unistring(u"RangeBeacons(") + kBeacon + u"; \"\")", false},
        {unistring(u"RangeBeacons(") + kBeacon + u"; \"soon\")", false},
        {unistring(u"RangeBeacons(") + kBeacon + u"; 3; 65535; 0)", true},
        {unistring(u"RangeBeacons(") + kBeacon + u"; 3; 65536)", false},
        {unistring(u"RangeBeacons(") + kBeacon + u"; 3; -1)", false},
        {unistring(u"RangeBeacons(") + kBeacon + u"; 3; 4; 1.5)", false},
    };
    for (const auto& [formula, accepted] : cases) {
        // Cleared for each row, so a count of 0 proves that a bad argument never reached the
        // callback.
        gCalls.beacons = 0;
        EXPECT_EQ(Evaluate(formula), accepted ? "beacons" : "?") << formula.ToUTF8();
        EXPECT_EQ(gCalls.beacons, accepted ? 1 : 0) << formula.ToUTF8();
    }
}

TEST_F(MobileFunctionsTest, RangeBeaconsPassesDefaultsAndTheHostsRefusal) {
    EXPECT_EQ(Evaluate(unistring(u"RangeBeacons(") + kBeacon + u")"), "beacons");
    EXPECT_EQ(gCalls.wait, 5);
    // -1 tells the host that no major was given. A formula cannot pass it itself, as the row with
    // a major of -1 is refused.
    EXPECT_EQ(gCalls.major, -1);
    EXPECT_EQ(gCalls.minor, -1);
    EXPECT_EQ(Evaluate(unistring(u"RangeBeacons(") + kBeacon + u"; 2; 100; 7)"), "beacons");
    EXPECT_EQ(gCalls.wait, 2);
    EXPECT_EQ(gCalls.major, 100);
    EXPECT_EQ(gCalls.minor, 7);
    gCalls.beaconAnswer = false;
    EXPECT_EQ(Evaluate(unistring(u"RangeBeacons(") + kBeacon + u")"), "?");
}

TEST_F(MobileFunctionsTest, InstallationsNestAndKeepTheFirstCallbacks) {
    InstallMobileFunction({OtherLocation, OtherLocation, nullptr});
    // "other" would mean that the second installation had replaced the first callbacks.
    EXPECT_EQ(Evaluate(u"Location(1)"), "here 0");
    UninstallMobileFunction();
    EXPECT_TRUE(Parses(u"Location(1)")) << "one installation is left";
    UninstallMobileFunction();
    EXPECT_FALSE(Parses(u"Location(1)"));
    InstallMobileFunction(kRecording);  // for TearDown
}

TEST(MobileFunctionNamesTest, ByIndex) {
    EXPECT_EQ(GetMobileFunctionName(0), u"Location");
    EXPECT_EQ(GetMobileFunctionName(2), u"RangeBeacons");
    EXPECT_EQ(GetMobileFunctionName(3), u"");
}

}  // namespace
}  // namespace Zelto::Test
