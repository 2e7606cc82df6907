/*
 * Checks the state a director holds between and during sessions: its defaults, the record a
 * session starts from, the lock that keeps sessions apart, and the result handed back at the end.
 * A caller blanks a record, changes it, passes it to SETUP_State and must later call
 * RELEASE_State, on which other threads wait. The last tests cover the reset of the directives
 * data and the map of solution files, which is filled from file references whose paths exist on
 * disk.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "datacore/schema/sources/DBFileReference.h"
#include "engine/template/TemplateFixture.h"

namespace Zelto::Test {
namespace {

using Director = DynamicTemplateXML_Director;

TEST(DirectorSessionTest, ANewDirectorHasTheDocumentedDefaults) {
    const Director director;
    std::vector<unistring> supported(Director::kSupportedCatalogs.begin(), Director::kSupportedCatalogs.end());
    // Compares the whole list, so the order of the supported catalogs counts too.
    EXPECT_EQ(director.GetTargetCatalogList(), supported);
    EXPECT_EQ(supported.front(), u"PersistentStoreCatalog");
    EXPECT_EQ(supported.back(), u"AccountsCatalog");
    EXPECT_EQ(Director::GetSupportedXMLVersionsAsStringList(),
              (std::vector<unistring>{u"1.0.0.0", u"2.0.0.0", u"2.2.2.0", u"2.3.0.0"}));
    EXPECT_EQ(director.GetProcessingMode(), 0u);
    EXPECT_FALSE(director.IsDeletingAllDefaultCustomMenus());
    // As a blank session record has it: a run outside a session must not take the user's table for a new file's
    // default table.
    EXPECT_TRUE(director.IsDeletedDefaultTable());
    EXPECT_EQ(director.GetSucceededTally(), 0);
    EXPECT_EQ(director.GetFailedTally(), 0);
}

TEST(DirectorSessionTest, ASessionTakesOnItsRecordAndGivesTheLockBack) {
    Director director;
    Director::DTXMLDIR_STATE_INIT_t record;
    director.BlankSetupState(record);
    EXPECT_EQ(record.xmlVersion, kCurrentXMLVersion);
    EXPECT_TRUE(record.deletedDefaultTable);
    EXPECT_FALSE(record.templateTableMode);

    // Set to the opposite of the record's value, so that the true found after SETUP_State must
    // come from the record.
    director.SetDeletedDefaultTable(false);
    record.xmlVersion = kVelmarXMLVersion;
    record.processingInfo.processingMode = 9;
    record.processingInfo.deletedCounts[DynTempXML_ProcessingInfo::kScripts] = 3;
    record.ownerContext = u"owner";
    record.deleteAllDefaultCustomMenus = true;
    director.SETUP_State(record);
    EXPECT_EQ(director.GetXMLVersion(), kVelmarXMLVersion);
    // The record has one version, and the session takes it for the document's version as well.
    EXPECT_EQ(director.GetDocumentVersion(), kVelmarXMLVersion);
    EXPECT_EQ(director.GetProcessingMode(), 9u);
    EXPECT_EQ(director.GetOwnerContext(), u"owner");
    EXPECT_TRUE(director.IsDeletedDefaultTable());
    EXPECT_TRUE(director.IsDeletingAllDefaultCustomMenus());

    // Another thread's session waits until this one ends.
    std::atomic<bool> otherStarted = false;
    std::thread other([&] {
        Director::DTXMLDIR_STATE_INIT_t blank;
        director.BlankSetupState(blank);
        director.SETUP_State(blank);
        otherStarted = true;
        director.RELEASE_State(nullptr);
    });
    // A slow start of the other thread cannot make this fail, since the flag would still be false.
    // The wait just gives a broken lock time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherStarted);

    Director::DTXMLDIR_STATE_RESULT_t result;
    // Fills the result before the state is reset and lets the waiting thread in.
    director.RELEASE_State(&result);
    // The join must come before the checks below, as the other thread is using the same director
    // until then.
    other.join();
    EXPECT_TRUE(otherStarted);
    EXPECT_EQ(result.processingMode, 9u);
    EXPECT_EQ(result.deletedCounts[DynTempXML_ProcessingInfo::kScripts], 3u);
    // Mode 9 and the count of 3 live on in the result alone, and the next session starts from
    // zero.
    EXPECT_EQ(director.GetProcessingMode(), 0u);
    EXPECT_EQ(director.GetProcessingInfo()->deletedCounts[DynTempXML_ProcessingInfo::kScripts], 0u);
    EXPECT_EQ(director.GetPortalSetupInfo().placement, u"BR");
}

TEST(DirectorSessionTest, DirectivesDataResetsToItsDefaults) {
    Director director;
    // A reference to the director's own data, which is changed here so that each reset value
    // differs from what was set.
    DynTempXML_PortalSetupInfo& info = director.GetPortalSetupInfo();
    info.setupRequested = true;
    info.portalLayoutName = u"Portal";
    info.placement = u"TL";
    info.portalBounds = {1, 2, 3, 4};
    director.ResetDirectivesData(info);
    EXPECT_FALSE(info.setupRequested);
    EXPECT_EQ(info.portalLayoutName, u"");
    EXPECT_EQ(info.placement, u"BR");
    // The bounds go back to a preset rectangle and not to an empty one.
    EXPECT_EQ(info.portalBounds.Right(), 500);
    EXPECT_EQ(info.buttonBounds.left, 74);
    EXPECT_EQ(info.placementOffset.x, 0);
}

struct SolutionFileReferenceTest : TemplateFixture {
    // Stores a file reference with the given paths, separated by carriage returns, and returns its
    // key. The running number keeps the names apart when a test makes several.
    HBAbstractKey Reference(const unistring& paths) {
        DBFileReference reference(File(), KUnknown);
        Must(reference.Create());
        Must(reference.SetName(u"Other " + unistring::NumToString(++mReferences)));
        Must(reference.SetUniversalPathListFromString(paths));
        Must(reference.Commit());
        return reference.GetKey();
    }
    int mReferences = 0;
    // Gives a path in the same folder as the test's file, where these relative "file:" paths are
    // looked for.
    UniversalPath Beside(const unistring& name) const {
        UniversalPath path = Path();
        path.SetName(name);
        return path;
    }
};

TEST_F(SolutionFileReferenceTest, RecordsTheFirstPathThatExists) {
    UniversalPath present = Beside(u"present.tfp12");
    std::ofstream(present.GetPosixPath()) << "x";
    // The first path does not exist and is passed over. The second has no extension and must still
    // find "present.tfp12".
    const HBAbstractKey first = Reference(u"file:missing.tfp12\rfile:present");
    const HBAbstractKey second = Reference(u"file:present.tfp12");

    // Four calls leave one entry. The second reference leads to the same path and does not replace
    // the first, and an unknown key or a null file records nothing.
    director.SetSolutionFileReference(first, &File());
    director.SetSolutionFileReference(second, &File());
    director.SetSolutionFileReference(KUnknown, &File());
    director.SetSolutionFileReference(first, nullptr);
    ASSERT_EQ(director.GetSolutionFileReferences().size(), 1u);
    const auto& [path, entry] = *director.GetSolutionFileReferences().begin();
    EXPECT_EQ(path, present.GetCommandLineFormat());
    EXPECT_EQ(entry.first, first);
    // The entry holds the file weakly, so it has to be locked before it can be compared.
    EXPECT_EQ(entry.second.lock().get(), &File());

    director.ClearSolutionFileReferences();
    director.SetSolutionFileReference(Reference(u"file:missing.tfp12"), &File());
    EXPECT_TRUE(director.GetSolutionFileReferences().empty());
}

}  // namespace
}  // namespace Zelto::Test
