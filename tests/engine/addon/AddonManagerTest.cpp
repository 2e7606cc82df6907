#include <gtest/gtest.h>

#include <filesystem>

#include "basekit/io/Directory.h"
#include "engine/addon/AddonManager.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "support/basekit/Sandbox.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;
using P = IXMLPackageCreator;
using Available = IAddonManager::AvailableAddonEntry_t;

UniversalPath PathOf(const fs::path& path) { return UniversalPath::FromPosixPath(path.string()); }

constexpr char16_t kTasksID[] = u"11111111-2222-3333-4444-555555555555";
constexpr char16_t kNotesID[] = u"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";

/// Writes what a package folder needs to be listed: information files for the languages, a strings file, a template
/// and an icon.
void WritePackage(const fs::path& folder, const unistring& guid, const unistring& title,
                  const unistring& build = unistring(P::kCreationBuildID),
                  std::initializer_list<const char*> languages = {"en"}) {
    fs::create_directories(folder);
    P::InfoValues info;
    info.guid = guid;
    info.creationBuildId = build;
    ASSERT_FALSE(P::CreateUTFFile(PathOf(folder / "info.json"), P::CreateInfoJSONContent(info), true));
    for (const char* code : languages) {
        P::LocalizedInfoValues localized;
        localized.title = title + u" (" + unistring::FromUTF8(code) + u")";
        localized.category = u"Basic";
        ASSERT_FALSE(P::CreateUTFFile(PathOf(folder / (std::string("info_") + code + ".json")),
                                      P::CreateLocalizedInfoJSONContent(localized), true));
    }
    WriteFile(folder / "en.xml", "\xEF\xBB\xBF<strings/>");
    WriteFile(folder / "template.xml", "\xEF\xBB\xBF<TFAdd_on/>");
    WriteFile(folder / "icon.png", "");
}

/// The program's and the user's add-on folders in temporary ones, and no managers before or after.
struct AddonManagerTest : testing::Test {
    AddonManagerTest() {
        Directory::SetDirectory(DirectoryType::kApplication, Directory::FromPosixPath(application.Path().string()));
        Directory::SetDirectory(DirectoryType::kUserData, Directory::FromPosixPath(user.Path().string()));
        IAddonManager::DISPOSE_ALL();
    }
    ~AddonManagerTest() override {
        IAddonManager::DISPOSE_ALL();
        Directory::SetDirectory(DirectoryType::kApplication, Directory());
        Directory::SetDirectory(DirectoryType::kUserData, Directory());
    }
    fs::path Standard() const {
        return Directory::GetDirectory(DirectoryType::kLocalization)
            .GetParent()
            .GetChild(u"AddonModules")
            .GetPosixPath();
    }
    fs::path Override() const { return XMLPackage_GetAddonUserOverrideLocation().GetPosixPath(); }
    IAddonManager& Manager(uint64_t kind = IAddonManager::kAddonsBesideResources) {
        return *IAddonManager::GET(&database.Session(), nullptr, true, kind);
    }
    std::vector<std::string> Listed(const unistring& language, uint16_t filter, const DBFileUser* file = nullptr) {
        std::vector<Available> entries;
        Manager().GetAvailableAddons(entries, language, file, filter);
        std::vector<std::string> titles;
        for (const Available& entry : entries) titles.push_back(entry.localized.title.ToUTF8());
        return titles;
    }
    using Titles = std::vector<std::string>;

    TempFolder application;
    TempFolder user;
    EngineDatabase database;
};

TEST_F(AddonManagerTest, EachSessionHasOneManagerInEachRegistry) {
    IAddonManager* manager = IAddonManager::GET(&database.Session(), nullptr, false, 1);
    ASSERT_TRUE(manager);
    EXPECT_EQ(IAddonManager::GET(&database.Session(), nullptr, false, 2), manager);
    IAddonManager* templates = IAddonManager::GET(&database.Session(), nullptr, false, 3);
    EXPECT_NE(templates, manager);
    EXPECT_EQ(IAddonManager::GET(&database.Session(), nullptr, false, 4), templates);
    EXPECT_EQ(manager->GetOwningDBSession(), &database.Session());
    EXPECT_EQ(IAddonManager::GET(nullptr, nullptr, false, 1), nullptr);
    IAddonManager::DISPOSE(&database.Session());
    EXPECT_EQ(IAddonManager::GET(&database.Session(), nullptr, false, 1)->GetOwningDBSession(), &database.Session());
}

TEST_F(AddonManagerTest, ListingsPassOverLaterBuildsHiddenAddonsAndRepeatedIdentifiers) {
    const unistring hidden(IAddonManager::kAM_WVJSAddonUUIDs[4]);
    WritePackage(Standard() / "Tasks", kTasksID, u"Tasks");
    WritePackage(Standard() / "Later", u"99999999-2222-3333-4444-555555555555", u"Later", u"260030310");
    WritePackage(Standard() / "Viewer", hidden, u"Viewer");
    WritePackage(Standard() / "Broken", u"", u"Broken");
    WritePackage(Override() / "Mine", u"11111111-2222-3333-4444-555555555555", u"Mine");
    WritePackage(Override() / "Notes", unistring(kNotesID).Lowercased(), u"Notes");
    fs::create_directories(Standard() / "Empty");

    EXPECT_EQ(Listed(u"en", IAddonManager::kListEverything), (Titles{"Tasks (en)", "Viewer (en)", "Notes (en)"}));
    EXPECT_EQ(Listed(u"en", IAddonManager::kListWithoutWebViewerAddons), (Titles{"Tasks (en)", "Notes (en)"}));
    EXPECT_EQ(Listed(u"de", IAddonManager::kListEverythingInEnglish), (Titles{"Tasks (en)", "Notes (en)"}));
    EXPECT_EQ(Listed(u"EN", IAddonManager::kListEverythingInEnglish, &database.File()),
              (Titles{"Tasks (en)", "Viewer (en)", "Notes (en)"}));

    Available entry;
    EXPECT_TRUE(Manager().GetAvailableAddonInfo(unistring(kNotesID), entry, u"en")) << "identifiers ignore case";
    EXPECT_FALSE(Manager().GetAvailableAddonInfo(u"", entry, u"en"));
    EXPECT_TRUE(Manager().GetAvailableAddonInfo(u"99999999-2222-3333-4444-555555555555", entry, u"en"))
        << "a later build is known, though not offered";
    EXPECT_FALSE(Manager().GetAvailableAddonInfo(u"99999999-0000-3333-4444-555555555555", entry, u"en"));
    EXPECT_EQ(entry.identifier, u"") << "a failed look-up leaves no entry behind";
}

TEST_F(AddonManagerTest, TextsComeInTheAskedLanguageOrElseInEnglish) {
    WritePackage(Standard() / "Tasks", kTasksID, u"Tasks", unistring(P::kCreationBuildID), {"en", "fr"});
    Available entry;
    ASSERT_TRUE(Manager().GetAvailableAddonInfo(unistring(kTasksID), entry, u"fr"));
    EXPECT_EQ(entry.localized.title, u"Tasks (fr)");
    EXPECT_EQ(entry.properties[u"Attribution"], u"Vantor");
    EXPECT_EQ(Directory::FromPosixPath((Standard() / "Tasks").string()), Directory(entry.packageFolder));
    ASSERT_TRUE(Manager().GetAvailableAddonInfo(unistring(kTasksID), entry, u"de"));
    EXPECT_EQ(entry.localized.title, u"Tasks (en)");
    ASSERT_TRUE(Manager().GetAvailableAddonInfo(unistring(kTasksID), entry, u"NO_ISO639_CODE"));
    EXPECT_EQ(entry.localized.title, u"");
    EXPECT_EQ(entry.localized.category, u"");
}

TEST_F(AddonManagerTest, TemplateTableManagersLookInTheirOwnFolderOnly) {
    WritePackage(Standard() / "Tasks", kTasksID, u"Tasks");
    WritePackage(Override() / "Notes", kNotesID, u"Notes");
    const fs::path tables =
        Directory::GetDirectory(DirectoryType::kLocalization).GetParent().GetChild(u"TTModules").GetPosixPath();
    WritePackage(tables / "Contacts", u"CCCCCCCC-BBBB-CCCC-DDDD-EEEEEEEEEEEE", u"Contacts");
    std::vector<Available> entries;
    Manager(IAddonManager::kTemplateTablesBesideResources).GetAvailableAddons(entries, u"en", nullptr, 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].localized.title, u"Contacts (en)");
}

TEST(AddonSummaryTest, NamesAreJoinedAsTheSummariesAlwaysWere) {
    const std::pair<std::vector<unistring>, unistring> cases[] = {
        {{}, u""},
        {{u"", u"B"}, u", B"},
        {{u"A", u"", u"B"}, u"A, B"},
        {{u"A", u"B", u""}, u"A, B"},
    };
    for (const auto& [items, joined] : cases) EXPECT_EQ(AddonManager::Util_StringVectorToCommaSep(items), joined);
}

TEST(AddonFilterTest, BuildsAndIdentifiersDecide) {
    Available entry;
    EXPECT_FALSE(IAddonManager::ShouldIncludeAddon(1, 0, u"en", &entry, nullptr, u"X")) << "no identifier";
    entry.identifier = kTasksID;
    entry.creationBuildId = u"260030309";
    EXPECT_TRUE(IAddonManager::ShouldIncludeAddon(1, 0, u"en", &entry, nullptr, {}));
    entry.creationBuildId = u"260030310";
    EXPECT_FALSE(IAddonManager::ShouldIncludeAddon(1, 0, u"en", &entry, nullptr, {}));
    const unistring hidden = unistring(IAddonManager::kAM_WVJSAddonUUIDs[0]).Lowercased();
    EXPECT_FALSE(IAddonManager::ShouldIncludeAddon(1, 1, u"en", nullptr, nullptr, hidden));
    EXPECT_TRUE(IAddonManager::ShouldIncludeAddon(1, 0, u"en", nullptr, nullptr, hidden));
    EXPECT_TRUE(IAddonManager::ShouldIncludeAddon(2, 2, u"de", nullptr, nullptr, hidden)) << "kind 2 lists all";
    EXPECT_FALSE(IAddonManager::ShouldIncludeAddon(1, 2, u"de", nullptr, nullptr, hidden));
}

}  // namespace
}  // namespace Zelto::Test
