/*
 * Registers script steps and updates plug-ins through DBPlugIn's static functions, so
 * registrations and the loader outlast a single call and each test undoes what it sets. A step is
 * found by plug-in name and number, and an update either replaces the installed folder or leaves
 * it as it was.
 */
#include "datacore/plugin/DBPlugIn.h"

#include <gtest/gtest.h>

#include "basekit/io/Directory.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBExpressionEnv.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

TEST(DBPlugInTest, AStepIsKnownUntilItUnregistersEvenFromInside) {
    const auto step = [](int16_t id, const DBExpressionEnv&, const DBDataVect& parameters, DBData& result) -> Error {
        // The step removes its own registration while it runs, so the call must not depend on the
        // registry entry afterwards.
        DBPlugIn::UnRegisterScriptStep("Demo", id);
        result = parameters.back();
        return Error::kFirstPluginError;
    };
    ASSERT_FALSE(DBPlugIn::RegisterScriptStep("Demo", 7, {.name = u"Greet"}, step));
    EXPECT_EQ(DBPlugIn::RegisterScriptStep("Demo", 7, {.name = u"Other"}, step), Error::kNameExists);
    DBPlugIn::ScriptStepInfo info;
    ASSERT_FALSE(DBPlugIn::GetRegisterScriptStep("Demo", 7, info));
    EXPECT_EQ(info.name, u"Greet");

    DBData result;
    EXPECT_EQ(DBPlugIn::CallRegisterScriptStep("Demo", 7, {}, {DBData::FromText(u"why")}, result),
              Error::kFirstPluginError);
    EXPECT_EQ(result.GetAsUTF8(), "why");
    EXPECT_EQ(DBPlugIn::GetRegisterScriptStep("Demo", 7, info), Error::kCommandUnknown);
    EXPECT_EQ(info.name, u"");
}

TEST(DBPlugInTest, AnUpdateThatDoesNotLoadKeepsTheInstalledPlugIn) {
    const TempFolder folder;
    WriteFile(folder / "a.tfplugin/version", "1");
    WriteFile(folder / "a.tfplugin.new/version", "2");
    const Directory target = Directory::FromPosixPath(folder / "a.tfplugin");

    DBPlugIn::SetLoader([](const UniversalPath&, uint32_t) { return Error::kPluginLoadFailed; });
    EXPECT_EQ(DBPlugIn::UpdatePlugIn(target, u"a.tfplugin.new", 0), Error::kPluginLoadFailed);
    EXPECT_EQ(ReadFile(folder / "a.tfplugin/version"), "1");

    // The failed update must have left the new folder in place, since the second attempt installs
    // from it. The final count of one entry then shows that neither that folder nor a backup
    // remains.
    DBPlugIn::SetLoader({});
    ASSERT_FALSE(DBPlugIn::UpdatePlugIn(target, u"a.tfplugin.new", 0));
    EXPECT_EQ(ReadFile(folder / "a.tfplugin/version"), "2");
    EXPECT_EQ(std::ranges::distance(std::filesystem::directory_iterator(folder.Path())), 1);
}

}  // namespace
}  // namespace Zelto::Test
