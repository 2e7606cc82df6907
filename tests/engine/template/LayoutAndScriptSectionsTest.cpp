#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/script/ScriptStepListIter.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/template/TemplateFixture.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"

#include <regex>

namespace Zelto::Test {
namespace {

std::vector<unistring> Names(const DBCatalog& catalog) {
    std::vector<unistring> names;
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) names.push_back(catalog.GetMemberName(key));
    return names;
}

/// Each script's name with its number of steps.
std::vector<std::pair<unistring, int>> Scripts(TFFileUser& file) {
    std::vector<std::pair<unistring, int>> result;
    TFScriptCatalog& catalog = file.GetScriptCatalog();
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        TFScript script(catalog, key);
        result.emplace_back(script.GetName(), script.GetStepList().GetCount());
    }
    return result;
}

/// Each layout's name with its number of objects.
std::vector<std::pair<unistring, size_t>> LayoutSummary(TFFileUser& file) {
    std::vector<std::pair<unistring, size_t>> result;
    TFLayoutCatalog& catalog = file.GetLayoutCatalog();
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        TFLayout layout(catalog, key);
        result.emplace_back(layout.GetName(), layout.GetObjectStore().GetObjectCount());
    }
    return result;
}

/// Reading a layout's table view marks its columns as arranged by the user; the layout's other flags are the same.
std::string WithoutColumnsArranged(const std::string& text) {
    static const std::regex layoutOptions(R"re(<Options hidden="(True|False)">(\d+)</Options>)re");
    std::string result;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), layoutOptions), end; it != end; ++it) {
        result.append(last, (*it)[0].first);
        const uint64_t flags = std::stoull((*it)[2].str()) & ~uint64_t{0x4000000};
        result += "<Options hidden=\"" + (*it)[1].str() + "\">" + std::to_string(flags) + "</Options>";
        last = (*it)[0].second;
    }
    return result.append(last, text.cend());
}

struct LayoutAndScriptSectionsTest : TemplateFixture {
    static constexpr Director::DatabaseComponentFlags kMembers =
        Component::kTablesAndFields | Component::kTableOccurrences | Component::kRelationships | Component::kLayouts |
        Component::kScripts | Component::kThemes;
};

TEST_F(LayoutAndScriptSectionsTest, LayoutsScriptsAndThemesReadIntoANewFileGiveTheSameDocument) {
    const std::string saved = Render(Save(kMembers));
    EXPECT_TRUE(IsWellFormed(saved));
    ASSERT_FALSE(ApplyTo(destination.File(), saved, kMembers));
    EXPECT_EQ(director.GetFailedTally(), 0);

    TFFileUser& reopened = destination.Reopen();
    EXPECT_EQ(Scripts(reopened), Scripts(File()));
    EXPECT_EQ(LayoutSummary(reopened), LayoutSummary(File()));
    EXPECT_EQ(Names(reopened.GetThemeCatalog()), Names(File().GetThemeCatalog()));
    const std::string again = SaveOf(reopened, kMembers);
    EXPECT_EQ(WithoutColumnsArranged(WithoutIdentity(again)), WithoutColumnsArranged(WithoutIdentity(saved)));
}

}  // namespace
}  // namespace Zelto::Test
