/*
 * Packs a small task file as an add-on, installs it into a second file and checks what arrives
 * there, what an uninstallation takes away and which errors stop either. The fixture makes the
 * package in its constructor and keeps the error, so tests that install it assert packageError
 * first. The add-on folders, the title storage and the managers are shared by the whole process,
 * so the fixture sets them up before each test and clears them afterwards. Tests of failures hold
 * a lock from another session, then release it and try again. The reading of persistent data is
 * tested without the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "basekit/io/Directory.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/addon/AddonManager.h"
#include "engine/addon/AddonTemplateMetadata.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/addon/IXMLPackageLoader.h"
#include "engine/addon/TempAddonStorage.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SessionFixture.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;
using Component = DynamicTemplateXML_DirectorInterface::Component;
using Installed = IAddonManager::InstalledAddonEntry_t;

// TaskSolution writes this identifier into its metadata table, and the tests ask for the add-on by
// it. Where the manager gives it back, it is compared without regard to case.
constexpr char16_t kTasksID[] = u"6F9619FF-8B86-D011-B42D-00C04FC964FF";

/// A file to make the add-on from: tasks with a layout, two scripts and two records, a group of layout objects, and
/// the metadata table that gives the package its identifier.
struct TaskSolution : EngineDatabase {
    // The first test expects this size again as the bounds of the installed payload, starting from
    // 0, 0.
    static constexpr CoordSize kGroupSize{200, 40};

    TaskSolution() {
        tasks = AddTable(File(), u"Tasks");
        title = AddField(File(), tasks, u"Title");
        AddLayout(File(), u"Tasks", tasks, {title});
        // The group that a user places from the add-on onto a layout of the file, in English.
        LayoutBuilder directives(File(), u"__TFAddonTemplateDirectives_en", tasks);
        // The field is made a child of the group, so placing the add-on on a layout adds two
        // objects, the group and its field.
        directives.AddField(title, &directives.Add<GroupLayoutObject>(kGroupSize));
        directives.Commit();
        // Two scripts are needed so that an uninstallation can fail halfway, with one script
        // deleted and the other locked.
        AddScript(File(), u"Clear Tasks");
        AddScript(File(), u"Count Tasks");
        AddRecord(File(), {{title, "Water the plants"}});
        AddRecord(File(), {{title, "Pay the rent"}});
        const HBAbstractKey metadata = AddTable(File(), u"__TFAddonTemplate_Metadata");
        AddRecord(File(), {{AddField(File(), metadata, u"__TFAddonTemplate_GUID"), unistring(kTasksID).ToUTF8()}});
    }
    HBAbstractKey tasks;
    DBFieldSpec title;
};

/// The add-on folders in temporary ones, a director, the package of a TaskSolution in the user's add-on folder, and
/// a SmallSolution with a window to install it into.
struct AddonInstallTest : testing::Test {
    // The folders are redirected before anything is made, so that the package lands in the
    // temporary user folder. The manager is fetched last, when the package is already there to be
    // found.
    AddonInstallTest() {
        Directory::SetDirectory(DirectoryType::kApplication, Directory::FromPosixPath(application.Path().string()));
        Directory::SetDirectory(DirectoryType::kUserData, Directory::FromPosixPath(user.Path().string()));
        IAddonManager::DISPOSE_ALL();
        director.SetXMLSupport(&xml);
        TempAddonStorage::getInstance()->setTitle(u"Task List");
        const std::unique_ptr<AddonTemplateMetadata> metadata =
            AddonTemplateMetadata::GET_ADDON_METADATA(&source.File());
        // ASSERT macros return from the function and cannot be used in a constructor, so a failure
        // is only recorded here and the package's error is left in packageError for the tests.
        EXPECT_TRUE(metadata);
        packageError = IXMLPackageCreator(&director, metadata.get())
                           .CreatePackage(IXMLPackageCreator::kAddonPackage, source.File(), package, true, false);
        manager = IAddonManager::GET(&target.Session(), &director, true, IAddonManager::kAddonsBesideResources);
    }
    // The body runs before the members are destroyed, so the managers go while the session and the
    // director that they were given still exist. The directories are reset as well, or later tests
    // would be pointed at temporary folders that are gone.
    ~AddonInstallTest() override {
        IAddonManager::DISPOSE_ALL();
        TempAddonStorage::getInstance()->reset();
        Directory::SetDirectory(DirectoryType::kApplication, Directory());
        Directory::SetDirectory(DirectoryType::kUserData, Directory());
    }

    // Without a name the installation takes the add-on's title, Task List; a given name takes its
    // place. The window is passed because an installation without one is refused.
    Error Install(const unistring* name = nullptr) {
        return manager->InstallAddon(unistring(kTasksID), target.File(), u"en", name, nullptr, &target.Window());
    }
    // With reload the manager is asked to read the list again. Tests set it where the answer must
    // not rest on entries that the manager already holds.
    std::vector<Installed> InstalledAddons(bool reload = false) {
        std::vector<Installed> entries;
        manager->GetInstalledAddons(target.File(), entries, reload);
        return entries;
    }
    /// The target as a whole-file document, without what changes from one save to the next and without the
    /// catalogs' bookkeeping of their changes: their UUIDs, which they get when first changed, and their counts.
    std::string SavedTarget() {
        // The director also makes the package and serves the manager, so its mode and owner
        // context are set anew before each save.
        auto document = MakeRefCounted<TF_XML_Results>();
        director.SetProcessingMode(12);
        director.SetOwnerContext({});
        EXPECT_FALSE(director.SerializeFileIntoXML(target.File(), document, Component::kAll & ~Component::kMetadata,
                                                   false, false));
        Text text;
        EXPECT_FALSE(xml.WriteBuffer(document, text));
        // An attribute goes together with the space before it: <Table modifications="7" id="1">
        // becomes <Table id="1">. That space also keeps longer names that merely end in one of
        // these words from matching. For a UUID only the content goes: <UUID>AB</UUID> becomes
        // <UUID></UUID>, so a missing element still shows as a difference.
        static const std::regex stamp(" (timestamp|File|modifications)=\"[^\"]*\"");
        static const std::regex uuid("(<UUID[^>]*>)[^<]*</UUID>");
        return std::regex_replace(std::regex_replace(text.GetString().ToUTF8(), stamp, ""), uuid, "$1</UUID>");
    }
    // Gives the first table of that name, or KUnknown if there is none, which the tests use to
    // show that a table has not arrived or has gone.
    HBAbstractKey FindTable(const unistring& name) const {
        const DBTableCatalog& tables = target->GetTableCatalog();
        for (const HBAbstractKey& key : tables.GetMemberKeys()) {
            if (tables.GetMemberName(key) == name) return key;
        }
        return KUnknown;
    }

    // Members are destroyed in the reverse of this order: the two files go first, then the
    // director, then the xml that the director points to, and the folders last. Moving xml below
    // the director would break that.
    TempFolder application;
    TempFolder user;
    TF_XML xml;
    DynamicTemplateXML_Director director;
    TaskSolution source;
    SessionFixture target;
    UniversalPath package;
    Error packageError;
    // Not owned by the fixture: DISPOSE_ALL ends it. The first test fetches it again after
    // reopening the file.
    IAddonManager* manager = nullptr;
};

TEST_F(AddonInstallTest, AnAddonBringsItsSchemaAndRecordsAndLeavesNothingWhenUninstalled) {
    ASSERT_EQ(packageError, Error::kNone);
    std::vector<IAddonManager::AvailableAddonEntry_t> available;
    manager->GetAvailableAddons(available, u"en", &target.File(), IAddonManager::kListEverything);
    // The add-on folders are temporary and hold this one package, so exactly one add-on may be
    // offered.
    ASSERT_EQ(available.size(), 1u);
    EXPECT_EQ(available[0].localized.title, u"Task List");
    EXPECT_TRUE(AddonXMLPackageLoader().PackageLooksValid(available[0].packageFolder));
    // Saved before the installation, to be compared with the file after the uninstallation at the
    // end.
    const std::string before = SavedTarget();

    ASSERT_EQ(Install(), Error::kNone);
    const std::vector<Installed> installed = InstalledAddons();
    ASSERT_EQ(installed.size(), 1u);
    const Installed& entry = installed[0];
    EXPECT_EQ(entry.installedName, u"Task List");
    EXPECT_TRUE(entry.addonIdentifier.CaseInsensitiveEqual(kTasksID));
    // The installation remembers the occurrence of the layout in the window that it was installed
    // from, here that of the customers.
    EXPECT_EQ(entry.occurrence, target.customers.occurrence);
    EXPECT_EQ(entry.payloadBounds, (CoordRect{{0, 0}, TaskSolution::kGroupSize}));
    // The file has two layouts of its own, and only Tasks joins them; the layout with the
    // directives is not counted.
    EXPECT_EQ(target->GetLayoutCatalog().GetMemberCount(), 3u) << "the group's layout stays behind";
    EXPECT_TRUE(manager->HasBeenInstalled(unistring(kTasksID), target.File()));
    manager->GetAvailableAddons(available, u"en", &target.File(), IAddonManager::kListEverything);
    EXPECT_TRUE(available.empty()) << "an installed add-on is not offered again";

    const HBAbstractKey tasks = FindTable(u"Tasks");
    ASSERT_NE(tasks, KUnknown);
    EXPECT_EQ(DBTable(target->GetTableCatalog(), tasks).GetOwnerID(), entry.instanceId);
    EXPECT_EQ(FindTable(u"__TFAddonTemplate_Metadata"), KUnknown) << "the metadata table stays behind";
    EXPECT_EQ(target->GetLayoutCatalog().GetMemberCount(), 3u);
    EXPECT_EQ(target->GetScriptCatalog().GetMemberCount(), 3u);
    // The table has a key of its own in the target, but its field keeps the key that it had in the
    // source, so the two are combined to read the column.
    EXPECT_EQ(GetColumn(target.File(), DBFieldSpec(tasks, source.title.GetFieldKey())),
              (Texts{"Water the plants", "Pay the rent"}));
    EXPECT_EQ(Install(), Error::kFileExists);

    // After this the manager no longer holds the list for the file. The entry that is found once
    // the file is reopened must therefore have been read from the file.
    manager->OnFileClose(target.File());
    EXPECT_FALSE(manager->HasBeenInstalled(unistring(kTasksID), target.File())) << "only the cache is asked";
    target.Reopen();
    manager = IAddonManager::GET(&target.Session(), &director, false, IAddonManager::kAddonsBesideResources);
    ASSERT_EQ(InstalledAddons().size(), 1u) << "the installation is kept in the file";
    // entry refers into the local vector, which is a copy, so its identifier is still valid after
    // the file was reopened and the manager fetched again.
    EXPECT_EQ(manager->UninstallAddon(target.File(), entry.instanceId, Component::kAll, nullptr), Error::kNone);
    EXPECT_TRUE(InstalledAddons(true).empty());
    EXPECT_EQ(SavedTarget(), before);
}

TEST_F(AddonInstallTest, APackageFailsWhenACopyOfItsRecordsCannotBeMade) {
    ASSERT_EQ(packageError, Error::kNone);
    const fs::path folder = package.GetPosixPath();
    // Asserted first, so that the test cannot pass for nothing if the package has no German copy
    // of the records.
    ASSERT_TRUE(fs::is_regular_file(folder / "records_de.xml"));
    fs::remove(folder / "records_de.xml");
    // A folder under the file's name cannot be written as a file, which makes just this copy fail
    // while the rest of the package can still be made.
    fs::create_directory(folder / "records_de.xml");
    // The same package again, made over the first.
    TempAddonStorage::getInstance()->setTitle(u"Task List");
    const std::unique_ptr<AddonTemplateMetadata> metadata = AddonTemplateMetadata::GET_ADDON_METADATA(&source.File());
    UniversalPath again;
    EXPECT_TRUE(IXMLPackageCreator(&director, metadata.get())
                    .CreatePackage(IXMLPackageCreator::kAddonPackage, source.File(), again, true, false));
}

TEST_F(AddonInstallTest, InstallationsAreRenamedToNamesOfTheirOwn) {
    ASSERT_EQ(packageError, Error::kNone);
    const unistring name = u"Chores";
    ASSERT_EQ(Install(&name), Error::kNone);
    const Installed entry = InstalledAddons().front();
    EXPECT_EQ(entry.installedName, u"Chores");
    // A second entry is needed for a clash of names. It is put straight into the manager's list,
    // since the same add-on cannot be installed twice.
    Installed other = entry;
    other.instanceId = u"OTHER";
    other.installedName = u"Errands";
    static_cast<AddonManager*>(manager)->AddInstalledAddonToList(target.File(), nullptr, other);

    // Names are compared without regard to case, so errands clashes with Errands and gets the
    // number 2. The next call changes only the case of the entry's own name, which is no clash, so
    // ERRANDS 2 is kept and not numbered again.
    EXPECT_EQ(manager->RenameInstalledAddon(target.File(), entry.instanceId, u"errands"), Error::kNone);
    EXPECT_EQ(InstalledAddons().front().installedName, u"errands 2");
    EXPECT_EQ(manager->RenameInstalledAddon(target.File(), entry.instanceId, u"ERRANDS 2"), Error::kNone)
        << "its own name, in any case";
    EXPECT_EQ(InstalledAddons(true).front().installedName, u"ERRANDS 2");
    // Three kinds of bad input give three errors: an empty name, an empty identifier, and an
    // identifier that no installation has.
    EXPECT_EQ(manager->RenameInstalledAddon(target.File(), entry.instanceId, u""), Error::kInvalidName);
    EXPECT_EQ(manager->RenameInstalledAddon(target.File(), u"", u"X"), Error::kAPIInvalidValue);
    EXPECT_EQ(manager->RenameInstalledAddon(target.File(), u"NONE", u"X"), Error::kFileMissing);
}

TEST_F(AddonInstallTest, AFailedDeletionKeepsTheInstallationForAnotherTry) {
    ASSERT_EQ(packageError, Error::kNone);
    ASSERT_EQ(Install(), Error::kNone);
    const Installed entry = InstalledAddons().front();
    // Another user edits the second script of the add-on, so that the first one goes and the second stays.
    TFFileUser& other = target.OpenInNewSession();
    TFScriptCatalog& scripts = other.GetScriptCatalog();
    const std::vector<HBAbstractKey> keys = scripts.GetMemberKeys();
    // The script stays open in the other session until Abort, and that lock is what makes the
    // first uninstallation fail.
    TFScript edited(scripts, keys.back());
    ASSERT_EQ(edited.Open(), Error::kNone);
    EXPECT_NE(manager->UninstallAddon(target.File(), entry.instanceId, Component::kScripts, nullptr), Error::kNone);
    ASSERT_EQ(InstalledAddons(true).size(), 1u) << "the rest can be uninstalled later";
    edited.Abort();
    // The second try has to cope with the first script being gone already. It leaves the file's
    // one script of its own and takes the entry from the list.
    EXPECT_EQ(manager->UninstallAddon(target.File(), entry.instanceId, Component::kScripts, nullptr), Error::kNone);
    EXPECT_EQ(target->GetScriptCatalog().GetMemberCount(), 1u);
    EXPECT_TRUE(InstalledAddons(true).empty());
}

TEST_F(AddonInstallTest, AFailedLayoutDeletionKeepsTheInstallationForAnotherTry) {
    ASSERT_EQ(packageError, Error::kNone);
    ASSERT_EQ(Install(), Error::kNone);
    const Installed entry = InstalledAddons().front();
    // An object of the installation on the file's first layout goes first; then another user edits the add-on's
    // layout, the last one of the file.
    LayoutBuilder form(target.File(), target.customers.layout);
    const HBAbstractKey placed = form.AddText(u"From the add-on").GetKey();
    // The owner identifier is all that ties this text to the installation, and it must be set
    // before the commit to be stored.
    form->GetObjectStore().SetOwnerID(placed, entry.instanceId);
    form.Commit();
    TFFileUser& other = target.OpenInNewSession();
    TFLayoutCatalog& layouts = other.GetLayoutCatalog();
    TFLayout edited(layouts, layouts.GetMemberKeys().back());
    // Confirms that the last layout is the add-on's, as the test would otherwise lock a layout
    // that the uninstallation never touches.
    ASSERT_EQ(edited.GetOwnerID(), entry.instanceId);
    ASSERT_EQ(edited.Open(), Error::kNone);
    EXPECT_NE(manager->UninstallAddon(target.File(), entry.instanceId, Component::kLayouts, nullptr), Error::kNone);
    ASSERT_EQ(InstalledAddons(true).size(), 1u) << "the rest can be uninstalled later";
    edited.Abort();
    EXPECT_EQ(manager->UninstallAddon(target.File(), entry.instanceId, Component::kLayouts, nullptr), Error::kNone);
    EXPECT_EQ(target->GetLayoutCatalog().GetMemberCount(), 2u);
    // A new TFLayout is made to read the stored state, because form was filled before the
    // uninstallation.
    EXPECT_FALSE(TFLayout(target->GetLayoutCatalog(), target.customers.layout).GetObjectStore().Get(placed));
    EXPECT_TRUE(InstalledAddons(true).empty());
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

TEST_F(AddonInstallTest, AnUninstallationStartsOnlyOnUnlockedCatalogs) {
    ASSERT_EQ(packageError, Error::kNone);
    ASSERT_EQ(Install(), Error::kNone);
    const Installed entry = InstalledAddons().front();
    TFFileUser& other = target.OpenInNewSession();
    // TaskSolution adds no value list, yet a lock on this catalog stops the whole uninstallation.
    // The locks are thus tested before the first deletion, not when a catalog's turn comes.
    ASSERT_EQ(other.GetValueListCatalog().Open(), Error::kNone);
    EXPECT_EQ(manager->UninstallAddon(target.File(), entry.instanceId, Component::kAll, nullptr), Error::kFileLocked);
    EXPECT_NE(FindTable(u"Tasks"), KUnknown) << "nothing was deleted";
    EXPECT_EQ(InstalledAddons(true).size(), 1u);
    other.GetValueListCatalog().Abort();

    EXPECT_EQ(manager->UninstallAddon(target.File(), entry.instanceId, 0, nullptr), Error::kNone);
    EXPECT_NE(FindTable(u"Tasks"), KUnknown) << "a mask of nothing removes no member";
    EXPECT_TRUE(InstalledAddons(true).empty()) << "but the installation goes";
    // The call with an empty mask has already removed the entry, so the tables that it left can no
    // longer be uninstalled through the manager.
    EXPECT_EQ(manager->UninstallAddon(target.File(), entry.instanceId, Component::kAll, nullptr), Error::kFileMissing);
}

TEST_F(AddonInstallTest, TheFileReportsAnInstalledAddonAsJSON) {
    ASSERT_EQ(packageError, Error::kNone);
    ASSERT_EQ(Install(), Error::kNone);
    const Installed entry = InstalledAddons().front();
    DBData result;
    ASSERT_EQ(target->GetAddonInfo(entry.instanceId, result), Error::kNone);
    // The text is compared exactly, with carriage returns and tabs. The UUID under Installed is
    // that of this installation, the one under Package that of the add-on.
    EXPECT_EQ(result.GetAsUTF8(),
              "{\r\t\"APIVers\" : 2,\r\t\"Installed\" : \r\t{\r\t\t\"Name\" : \"Task List\",\r\t\t\"UUID\" : \"" +
                  entry.instanceId.ToUTF8() +
                  "\",\r\t\t\"UsesLayoutPayload\" : 1\r\t},\r\t\"Package\" : \r\t{\r\t\t\"Name\" : \"Task "
                  "List\",\r\t\t\"UUID\" : \"" +
                  entry.addonIdentifier.ToUTF8() + "\"\r\t}\r}");
    // An unknown identifier is no error: it comes back with an empty name and without a Package
    // part. Only an empty identifier is refused.
    ASSERT_EQ(target->GetAddonInfo(u"unknown", result), Error::kNone);
    EXPECT_EQ(
        result.GetAsUTF8(),
        "{\r\t\"APIVers\" : 2,\r\t\"Installed\" : \r\t{\r\t\t\"Name\" : \"\",\r\t\t\"UUID\" : \"unknown\"\r\t}\r}");
    EXPECT_EQ(target->GetAddonInfo(u"", result), Error::kCommandUnavailable);
}

TEST(AddonPersistentDataTest, FilesAreReadFromInsideThePackageOnly) {
    TempFolder temp;
    const fs::path folder = temp / "package";
    WriteFile(folder / "data" / "inner.txt", "inner");
    WriteFile(temp / "outside" / "secret.txt", "secret");
    // The link lies inside the package but leads out of it, so its path looks harmless until the
    // link is followed.
    fs::create_directory_symlink(temp / "outside", folder / "link");
    TF_XML xml;
    DynamicTemplateXML_Director director;
    DynamicTemplateXML_Director::Document document;
    // Each entry tries one way to name a file. Around starts inside: data/.. is the package again,
    // the next .. is its parent, and outside/secret.txt is then found beside the package. Skipped
    // has another element name, and the second Plain repeats a key.
    const std::string text =
        "<TFAdd_on><persistent_data_list>"
        "<persistent_data key=\"Plain\" unique=\"True\">value</persistent_data>"
        "<other key=\"Skipped\">x</other>"
        "<persistent_data key=\"Inner\" unique=\"true\" File=\"data/inner.txt\"/>"
        "<persistent_data key=\"Up\" File=\"../outside/secret.txt\"/>"
        "<persistent_data key=\"Around\" File=\"data/../../outside/secret.txt\"/>"
        "<persistent_data key=\"Absolute\" File=\"" +
        (temp / "outside" / "secret.txt").string() +
        "\"/>"
        "<persistent_data key=\"Linked\" File=\"link/secret.txt\"/>"
        "<persistent_data key=\"Plain\">second</persistent_data>"
        "</persistent_data_list></TFAdd_on>";
    ASSERT_TRUE(director.GetXMLFromString(unistring::FromUTF8(text), document, &xml));
    std::map<unistring, unistring> values;
    std::map<unistring, unistring> unique;
    AddonManager::InstallAddon_pVars_buildLists(document, Directory::FromPosixPath(folder.string()), values, unique);
    // Only the plain value and the file within the package are read; the four paths that lead
    // outside leave no entry, not even an empty one. For the repeated key the first value stays.
    // The written true is stored as True.
    EXPECT_EQ(values, (std::map<unistring, unistring>{{u"Plain", u"value"}, {u"Inner", u"inner"}}));
    EXPECT_EQ(unique, (std::map<unistring, unistring>{{u"Plain", u"True"}, {u"Inner", u"True"}}));
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

TEST_F(AddonInstallTest, ObjectsKnowTheirInstallationAndGoWithIt) {
    ASSERT_EQ(packageError, Error::kNone);
    ASSERT_EQ(Install(), Error::kNone);
    const Installed entry = InstalledAddons().front();
    TFLayoutCatalog& layouts = target->GetLayoutCatalog();
    HBAbstractKey tasksLayout = KUnknown;
    for (const HBAbstractKey& key : layouts.GetMemberKeys()) {
        if (layouts.GetMemberName(key) == u"Tasks") tasksLayout = key;
    }
    ASSERT_NE(tasksLayout, KUnknown);
    {
        const TFLayout installed(layouts, tasksLayout);
        // The block ends the life of these layouts and of the pointers to their objects before the
        // layouts are changed below.
        const ILayoutObjectList::Objects objects = installed.GetObjectStore().GetRoot().GetPreorderList();
        ASSERT_FALSE(objects.empty());
        EXPECT_EQ(manager->BelongsToWhichInstalledAddon(installed, *objects.front()), entry.instanceId);
        EXPECT_TRUE(manager->BelongsToWhichAvailableAddon(installed, *objects.front()).CaseInsensitiveEqual(kTasksID));
        const TFLayout customers(layouts, target.customers.layout);
        const LayoutObject& own = *customers.GetObjectStore().GetRoot().GetPreorderList().front();
        // An object of the file's own belongs to no add-on, which both methods report with an
        // empty string.
        EXPECT_EQ(manager->BelongsToWhichInstalledAddon(customers, own), u"");
        EXPECT_EQ(manager->BelongsToWhichAvailableAddon(customers, own), u"");
    }
    // The add-on's group, placed on the layout of the window.
    DBError error;
    TFLayout& shown = target.Window().GetLayout();
    ASSERT_EQ(shown.GetKey(), target.customers.layout);
    // Counted before either the group or the text is added, so that the same count after the
    // uninstallation shows that both have gone.
    const size_t before = TFLayout(layouts, target.customers.layout).GetObjectStore().GetObjectCount();
    EXPECT_TRUE(manager->GenerateLayoutObjects(entry.instanceId, &target.Window(), {300, 20}, u"en", &error, nullptr));
    EXPECT_EQ(error, Error::kNone);
    // The group is generated on the window's layout only. Without this commit the layout read from
    // the catalog below would not have it.
    ASSERT_EQ(shown.Commit(), Error::kNone);
    const size_t objects = TFLayout(layouts, target.customers.layout).GetObjectStore().GetObjectCount();
    EXPECT_EQ(objects, before + 2) << "the group and its field";
    // An object of the installation on a layout of the file's own.
    LayoutBuilder form(target.File(), target.customers.layout);
    const HBAbstractKey placed = form.AddText(u"From the add-on").GetKey();
    form->GetObjectStore().SetOwnerID(placed, entry.instanceId);
    form.Commit();

    EXPECT_EQ(manager->UninstallAddon(target.File(), entry.instanceId, Component::kAll, nullptr), Error::kNone);
    EXPECT_FALSE(layouts.MemberExists(tasksLayout));
    const TFLayout customers(layouts, target.customers.layout);
    EXPECT_EQ(customers.GetObjectStore().GetObjectCount(), before) << "the placed group went with its installation";
    EXPECT_FALSE(customers.GetObjectStore().Get(placed));
}

TEST_F(AddonInstallTest, ATemplateTableIsMergedWithoutAnInstallation) {
    ASSERT_EQ(packageError, Error::kNone);
    const unistring name = u"Contacts";
    // The setting stays with the manager until it is turned off, so the test does that at its end.
    manager->SetTemplateTable(true, &name);
    ASSERT_EQ(Install(&name), Error::kNone);
    EXPECT_TRUE(InstalledAddons(true).empty());
    const HBAbstractKey tasks = FindTable(u"Tasks");
    ASSERT_NE(tasks, KUnknown);
    // Without an owner no later uninstallation could find the table; it belongs to the file like
    // any other.
    EXPECT_EQ(DBTable(target->GetTableCatalog(), tasks).GetOwnerID(), u"") << "nothing is owned by an installation";
    manager->SetTemplateTable(false, nullptr);
}

TEST_F(AddonInstallTest, WithoutAWindowTheInstallationHasNowhereToBeKept) {
    ASSERT_EQ(packageError, Error::kNone);
    const std::string before = SavedTarget();
    EXPECT_EQ(manager->InstallAddon(unistring(kTasksID), target.File(), u"en", nullptr, nullptr, nullptr),
              Error::kCommandInvalid);
    EXPECT_EQ(FindTable(u"Tasks"), KUnknown) << "nothing is merged that no installation could take back";
    EXPECT_TRUE(InstalledAddons(true).empty());
    EXPECT_EQ(SavedTarget(), before);
    // These two calls have no window either, yet they report other errors, so the language and the
    // identifier are checked before the window.
    EXPECT_EQ(manager->InstallAddon(unistring(kTasksID), target.File(), u"NO_ISO639_CODE", nullptr, nullptr, nullptr),
              Error::kAPIInvalidValue);
    EXPECT_EQ(manager->InstallAddon(u"unknown", target.File(), u"en", nullptr, nullptr, nullptr), Error::kFileMissing);
}

TEST_F(AddonInstallTest, LayoutObjectsNeedAWindowAndAKnownInstallation) {
    DBError error;
    // Neither the window nor the identifier is valid here, and the error is the one for the
    // window, so that is checked first. The next call has a window and reaches the check of the
    // identifier.
    EXPECT_EQ(manager->GenerateLayoutObjects(u"NONE", nullptr, {10, 10}, {}, &error, nullptr), nullptr);
    EXPECT_EQ(error, Error::kCommandInvalid);
    EXPECT_EQ(manager->GenerateLayoutObjects(u"NONE", &target.Window(), {10, 10}, {}, &error, nullptr), nullptr);
    EXPECT_EQ(error, Error::kFileMissing);
}

TEST_F(AddonInstallTest, TheSummaryNamesWhatTheAddonAdds) {
    ASSERT_EQ(packageError, Error::kNone);
    manager->LoadSummaryInfo(u"de");
    // Test is a table that TaskSolution does not add itself but has from EngineDatabase. The
    // metadata table and the layout with the directives are not named in the summary.
    EXPECT_EQ(manager->GetSummaryInfoFor(unistring(kTasksID), u"SummaryTables"), u"Test, Tasks");
    EXPECT_EQ(manager->GetSummaryInfoFor(unistring(kTasksID), u"SummaryLayouts"), u"Tasks");
    EXPECT_EQ(manager->GetSummaryInfoFor(unistring(kTasksID), u"SummaryScripts"), u"Clear Tasks, Count Tasks");
    EXPECT_EQ(manager->GetSummaryInfoFor(unistring(kTasksID), u"SummaryRequireRelationships"), u"");
    EXPECT_EQ(manager->GetSummaryInfoFor(u"unknown", u"SummaryTables"), u"");
}

}  // namespace
}  // namespace Zelto::Test
