/*
 * Saves layouts, scripts and themes as a template document, reads them into a file and compares
 * the outcome by names, counts and the text of a second save. Further tests add layout objects
 * through hand-made documents, which are pieced together from parts cut out of a real save. The
 * last test saves with deferred members, which are made while the document is being written, and
 * expects the same text as from an ordinary save. Results are mostly read after reopening the
 * file, so that they show what was stored.
 */
#include "basekit/thread/Task.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/script/ScriptStepListIter.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/template/TemplateFixture.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "support/datacore/SchemaBuilder.h"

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
        // Opens each member to count its steps; the order follows the catalog's keys, so comparing
        // two results compares the order as well.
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
    // The first group keeps the hidden attribute and the second the flags as a decimal number. It
    // is static so that the expression is compiled once.
    static const std::regex layoutOptions(R"re(<Options hidden="(True|False)">(\d+)</Options>)re");
    std::string result;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), layoutOptions), end; it != end; ++it) {
        // Copies the text between the previous match and this one unchanged.
        result.append(last, (*it)[0].first);
        // Clears one bit and keeps the rest: 67108865, which is 0x4000001, becomes 1, and a number
        // without that bit stays as it is.
        const uint64_t flags = std::stoull((*it)[2].str()) & ~uint64_t{0x4000000};
        result += "<Options hidden=\"" + (*it)[1].str() + "\">" + std::to_string(flags) + "</Options>";
        last = (*it)[0].second;
    }
    // Adds what follows the last match. Without any match, this is the whole text.
    return result.append(last, text.cend());
}

struct LayoutAndScriptSectionsTest : TemplateFixture {
    // Includes tables, occurrences and relationships because the layouts and scripts refer to them
    // and the destination has to be able to resolve them.
    static constexpr Director::DatabaseComponentFlags kMembers =
        Component::kTablesAndFields | Component::kTableOccurrences | Component::kRelationships | Component::kLayouts |
        Component::kScripts | Component::kThemes;
};

TEST_F(LayoutAndScriptSectionsTest, LayoutsScriptsAndThemesReadIntoANewFileGiveTheSameDocument) {
    const std::string saved = Render(Save(kMembers));
    EXPECT_TRUE(IsWellFormed(saved));
    ASSERT_FALSE(ApplyTo(destination.File(), saved, kMembers));
    // The tally counts members that failed, which is checked apart from the error of the whole
    // run.
    EXPECT_EQ(director.GetFailedTally(), 0);

    TFFileUser& reopened = destination.Reopen();
    EXPECT_EQ(Scripts(reopened), Scripts(File()));
    EXPECT_EQ(LayoutSummary(reopened), LayoutSummary(File()));
    EXPECT_EQ(Names(reopened.GetThemeCatalog()), Names(File().GetThemeCatalog()));
    // Both texts lose their member identity and the column flag before they are compared, since
    // these may differ between files with the same content.
    const std::string again = SaveOf(reopened, kMembers);
    EXPECT_EQ(WithoutColumnsArranged(WithoutMemberIdentity(again)),
              WithoutColumnsArranged(WithoutMemberIdentity(saved)));
}

/// Documents that put a copy of the "id" edit box of "Customers" onto the layouts the file has.
struct LayoutObjectAdditionsTest : LayoutAndScriptSectionsTest {
    LayoutObjectAdditionsTest() {
        const std::string saved = Render(Save(Component::kLayouts));
        std::smatch match;
        // The lazy ".*?" stops at the first closing tag, so the match is this one object and does
        // not run on into the next.
        EXPECT_TRUE(std::regex_search(
            saved, match, std::regex(R"re(<LayoutObject [^>]*type="Edit Box" name="id".*?</LayoutObject>)re")));
        // The match refers to positions in the saved text, a local string, so the object is copied
        // out of it here.
        object = match.str();
        // Keeps the opening tag with all its attributes, so that the hand-made documents claim the
        // same version as a real save.
        header = saved.substr(0, saved.find('>') + 1);
        // Takes the name between "<" and the first space. In "<TFDynamicTemplate version=..." the
        // space is at index 18, so 17 characters are taken from index 1.
        root = saved.substr(1, saved.find(' ') - 1);
        TFLayout layout(Layouts(), customers.layout);
        uuid = UUIDToTransferText(layout.GetUUID(true)).ToUTF8();
    }
    // Reopens the file for each count, so objects that were added but not stored do not show.
    size_t ObjectCount() {
        TFLayout layout(Reopen().GetLayoutCatalog(), customers.layout);
        return layout.GetObjectStore().GetObjectCount();
    }
    std::string Wrap(const std::string& structure) const {
        return header + "<Structure>" + structure + "</Structure></" + root + ">";
    }

    std::string object;
    std::string header;
    std::string root;
    std::string uuid;
};

TEST_F(LayoutObjectAdditionsTest, AModifyDocumentAddsTheObjectsOfTheFirstPartToTheBody) {
    const size_t before = ObjectCount();
    // The first part has one copy of the object and the second has two. A rise of 1 shows that the
    // second part is left out; reading both would give 3.
    const std::string parts = "<PartsList><Part type=\"Header\" kind=\"1\"><ObjectList>" + object +
                              "</ObjectList></Part><Part><ObjectList>" + object + object +
                              "</ObjectList></Part></PartsList>";
    // The tag list has to be passed over, and the layout with id 99, which the file does not have,
    // must be skipped without an error.
    const std::string layouts = "<LayoutCatalog><TagList/><Layout><LayoutReference id=\"" +
                                std::to_string(customers.layout.GetSerialKeyValue()) + "\" name=\"Customers\"/>" +
                                parts +
                                "</Layout><Layout><LayoutReference id=\"99\" "
                                "name=\"Nowhere\"/>" +
                                parts + "</Layout></LayoutCatalog>";
    // The component mask is 0, yet the action is still carried out.
    ASSERT_FALSE(ApplyTo(File(), Wrap("<ModifyAction>" + layouts + "</ModifyAction>"), 0));
    EXPECT_EQ(ObjectCount(), before + 1);
    // The new object keeps the document's object as its source, as upgrades that match objects need.
    std::smatch match;
    // The first UUID in the object's text is the object's own, and group 1 of the match holds it
    // without the tags.
    ASSERT_TRUE(std::regex_search(object, match, std::regex("<UUID[^>]*>([^<]+)</UUID>")));
    const TFLayout layout(Reopen().GetLayoutCatalog(), customers.layout);
    const LayoutObjectStore& store = layout.GetObjectStore();
    size_t sources = 0;
    for (const LayoutObject* added : store.GetRoot().GetPreorderList()) {
        // Counts the matches instead of stopping at the first, so that a second object with the
        // same UUID would be noticed.
        if (UUIDToTransferText(store.GetUUID(added->GetKey(), false)).ToUTF8() == match.str(1)) ++sources;
    }
    EXPECT_EQ(sources, 1u);
}

TEST_F(LayoutObjectAdditionsTest, ALayoutUnderAddActionTakesObjectsIntoTheLayoutItsUUIDNames) {
    const size_t before = ObjectCount();
    const std::string parts = "<PartsList><Part kind=\"4\"><ObjectList>" + object + "</ObjectList></Part></PartsList>";
    // Without a UUID, or with one that names no layout, nothing changes.
    ASSERT_FALSE(ApplyTo(File(), Wrap("<AddAction><Layout>" + parts + "</Layout></AddAction>"), Component::kLayouts));
    ASSERT_FALSE(ApplyTo(
        File(),
        Wrap("<AddAction><Layout><UUID>00000000-0000-0000-0000-000000000000</UUID>" + parts + "</Layout></AddAction>"),
        Component::kLayouts));
    // Both documents above ran without an error, so a layout that cannot be found is skipped and
    // does not fail the run.
    EXPECT_EQ(ObjectCount(), before);
    // The same parts with the layout's real UUID now add one object, which shows that the UUID
    // alone decided the outcome before.
    ASSERT_FALSE(ApplyTo(File(), Wrap("<AddAction><Layout><UUID>" + uuid + "</UUID>" + parts + "</Layout></AddAction>"),
                         Component::kLayouts));
    EXPECT_EQ(ObjectCount(), before + 1);
}

TEST_F(LayoutAndScriptSectionsTest, FoldersAndSeparatorsHaveNoSteps) {
    TFScriptCatalog& scripts = File().GetScriptCatalog();
    for (const char16_t* name : {u"-", u"Reports"}) {
        TFScript member(scripts);
        Must(member.Create());
        Must(member.SetName(name));
        // Only "Reports" gets the folder flag. The separator has no flag and is known by its name
        // "-".
        if (name[0] == u'R') member.SetMemberFlags(DBCatalogMember::kFolderStart);
        Must(member.Commit());
    }
    const std::string saved = Render(Save(Component::kScripts));
    // The three members are "Greet", the separator and the folder.
    EXPECT_NE(saved.find(R"(<ScriptCatalog membercount="3">)"), std::string::npos) << saved;
    // Only "Greet" has steps; the scripts' own elements hold none.
    EXPECT_NE(saved.find(R"(<StepsForScripts membercount="1"><Script><ScriptReference)"), std::string::npos) << saved;
    const size_t steps = saved.find("<StepsForScripts");
    // The space after "<Step" keeps the search from matching longer names such as
    // "<StepsForScripts".
    EXPECT_EQ(saved.substr(0, steps).find("<Step "), std::string::npos);
}

TEST_F(LayoutAndScriptSectionsTest, ASaveWhoseMembersAreMadeAsItIsWrittenIsTheSameDocument) {
    TFScriptCatalog& scripts = File().GetScriptCatalog();
    // Adds a folder, a separator and two scripts without steps of their own, so the deferred save
    // meets each kind of member.
    for (const char16_t* name : {u"Reports", u"-", u"Tally", u"Omit"}) {
        TFScript member(scripts);
        Must(member.Create());
        Must(member.SetName(name));
        if (name[0] == u'R') member.SetMemberFlags(DBCatalogMember::kFolderStart);
        Must(member.Commit());
    }
    const Document whole = Save(Component::kAllButRecords);
    const std::string text = Render(whole);
    // Only "Greet", "Tally" and "Omit" have steps, which the steps section counts.
    ASSERT_NE(text.find(R"(<StepsForScripts membercount="3">)"), std::string::npos);
    // Makes sure that the saved text has layouts in it, as the comparison would otherwise say
    // nothing about them.
    ASSERT_NE(text.find("<Layout "), std::string::npos);
    const TempFolder folder;
    // The ordinary document is written before deferring is switched on, so it can serve as the
    // standard for the second.
    ASSERT_FALSE(xml.WriteFile_UTF8(whole, UniversalPath::FromPosixPath(folder / "whole.xml"), {}, false));

    director.SetDeferMembers(true);
    Task task;
    task.Begin();
    director.SetTask(&task);
    const Document deferred = Save(Component::kAllButRecords);
    // The scripts are made, and stepped, twice each as the document is written: once for themselves and once for
    // their steps.
    const int64_t before = task.GetCurrent();
    // The tree has no script elements yet, which proves that the members really were put off until
    // writing.
    EXPECT_EQ(deferred->GetNextByName(u"Script"), nullptr);
    ASSERT_FALSE(xml.WriteFile_UTF8(deferred, UniversalPath::FromPosixPath(folder / "deferred.xml"), {}, false));
    // This is a lower bound, since other catalogs' members may move the task on too. If five
    // scripts are counted, it has to advance by at least 10.
    EXPECT_GE(task.GetCurrent() - before, 2 * static_cast<int64_t>(scripts.GetMemberCount(false)));
    EXPECT_EQ(ReadFile(folder / "deferred.xml"), ReadFile(folder / "whole.xml"));
    // The deferred document is written a second time here, so making its members must not use them
    // up.
    EXPECT_EQ(Render(deferred), text);
    // The task is local to this test while the director belongs to the fixture and outlives it, so
    // the pointer is cleared before the task is destroyed.
    director.SetTask(nullptr);
}

}  // namespace
}  // namespace Zelto::Test
