// Template packages: a folder on the desktop for each packaged file.

#include <filesystem>
#include <set>

#include "basekit/io/Directory.h"
#include "basekit/text/DotStringsManager.h"
#include "datacore/file/DBSession.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/store/Keys.h"
#include "engine/template/TemplateFixture.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;

/// Bytes that read as a PNG picture to the library.
std::string Picture(char fill) { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, fill); }

// Packages are written to the desktop directory, so the fixture points it at a temporary folder
// and the tests read the results back from disk.
struct TemplatePackageTest : TemplateFixture {
    TemplatePackageTest() {
        Directory::SetDirectory(DirectoryType::kDesktop, Directory::FromPosixPath(desktop.Path().string()));
        packager.SetXMLSupport(&xml);
        packager.SetProcessingMode(4);
        // One table with one record is enough: the table's name has to turn up in the strings file
        // and the record's text in record.xml. The accent in the text also shows that it comes
        // through as UTF-8.
        const HBAbstractKey table = AddTable(File(), u"Notes");
        AddRecord(File(), {{AddField(File(), table, u"Text"), "première"}});
    }
    ~TemplatePackageTest() override {
        // The directories are set through static calls and would outlast the fixture, so both are
        // reset here, even though just one test sets the localization directory. The body runs
        // before the members are destroyed, so the desktop has stopped pointing at the folder by
        // then.
        Directory::SetDirectory(DirectoryType::kDesktop, Directory());
        Directory::SetDirectory(DirectoryType::kLocalization, Directory());
    }

    /// Gives the file a custom icon whose large and mini pictures are those of the fills.
    void SetCustomIcon(char large, char mini) {
        DocumentPrefs& prefs = File().GetPreferences();
        prefs.iconKind = DocumentPrefs::kCustomIcon;
        // The ASSERT macros return without a value, so this helper has to stay void.
        ASSERT_FALSE(File().SavePreferences());
        HBPosition thumbnails = File().GetTempFilePos().At(KStatus + KThumbNails);
        // The small and the mini picture share one fill, so a test can tell the large picture from
        // the other two but not those two from each other.
        for (const auto& [key, fill] : {std::pair{KLargeIcon, large}, {KSmallIcon, mini}, {KMiniIcon, mini}}) {
            DBBinaryData data;
            ASSERT_FALSE(data.LoadFromBytes({}, QuadChar::kType_PNG, BlobProxy(Picture(fill))));
            ASSERT_FALSE(data.SaveToPosition(thumbnails, key));
        }
        // Comes last because it works on the pictures that the loop has just stored at the
        // temporary position.
        ASSERT_FALSE(File().ApplyDocumentThumbnails());
    }

    std::set<std::string> Folders() const {
        std::set<std::string> names;
        // Plain files are listed as well as folders. The set makes the comparison independent of
        // the order in which the directory is walked, which is unspecified.
        for (const auto& entry : fs::directory_iterator(desktop.Path())) names.insert(entry.path().filename().string());
        return names;
    }
    std::set<std::string> FilesIn(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }
    // This name serves as the folder's name, as the title in the information file and as the name
    // by which another file refers to this one.
    std::string Base() const { return File().GetPath().GetBasename().ToUTF8(); }

    TempFolder desktop;
    DynamicTemplateXML_Director packager;
};

TEST_F(TemplatePackageTest, AFolderHoldsTheTemplateItsRecordsItsStringsAndItsImages) {
    SetCustomIcon('L', 'M');
    const UniversalPath result = packager.CreateTemplatePackage(&File(), nullptr);
    const fs::path folder = desktop / Base();
    // The answer is the path of the template itself, not of its folder.
    EXPECT_EQ(result.GetPosixPath(), (folder / "template.xml").string());
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"template.xml", "record.xml", "en.strings", "info_en.strings",
                                                      "icon.png", "preview.png"}));

    const std::string document = ReadFile(folder / "template.xml");
    EXPECT_TRUE(IsWellFormed(document));
    EXPECT_NE(document.find("<TFDynamicTemplate"), std::string::npos);
    EXPECT_EQ(document.find("première"), std::string::npos) << "records stay out of the template";
    EXPECT_NE(ReadFile(folder / "record.xml").find("première"), std::string::npos);

    // The template names the table by an id, which the strings file gives its text.
    DotStringsManager strings(UniversalPath::FromPosixPath((folder / "en.strings").string()));
    // An error converts to true when something failed, so ASSERT_FALSE means that the call
    // succeeded.
    ASSERT_FALSE(strings.ParseFile());
    // This lookup runs backwards, from the text to the id that stands for it.
    const unistring id = strings.GetMapKey(u"Notes");
    // An empty id has to stop the test, because searching for an empty string succeeds at once and
    // the next check would prove nothing.
    ASSERT_FALSE(id.empty());
    EXPECT_NE(document.find(id.ToUTF8()), std::string::npos);
    EXPECT_EQ(ReadFile(folder / ("info_en.strings")),
              "\"Title\" = \"" + Base() + "\";\n\"Description\" = \"*** DESC GOES HERE ***\";\n");
    EXPECT_NE(document.find("<IconData"), std::string::npos) << "the template keeps the file's settings";
    // The file's own icon gives the small picture and the preview.
    EXPECT_EQ(ReadFile(folder / "icon.png"), Picture('M'));
    EXPECT_EQ(ReadFile(folder / "preview.png"), Picture('L'));
}

TEST_F(TemplatePackageTest, EachPackageGetsAFolderOfItsOwn) {
    // The directory lies below the temporary desktop and is never created, so no default image can
    // be found through it.
    Directory::SetDirectory(DirectoryType::kLocalization,
                            Directory::FromPosixPath((desktop / "Resources" / "en.lproj").string()));
    fs::create_directories(desktop / Base());
    // With the plain name and the one ending in 2 both taken, the package has to move on to 3. The
    // folders are empty, which shows that a folder counts as taken whatever it holds.
    fs::create_directories(desktop / (Base() + " 2"));
    const UniversalPath result = packager.CreateTemplatePackage(&File(), nullptr);
    EXPECT_EQ(result.GetPosixPath(), (desktop / (Base() + " 3") / "template.xml").string());
    // The existing folder must not be filled in passing.
    EXPECT_TRUE(fs::is_empty(desktop / Base()));
    // A file with the default icon and no default image to show gets empty images.
    const fs::path images = fs::path(result.GetPosixPath()).parent_path();
    EXPECT_EQ(ReadFile(images / "icon.png"), "");
    EXPECT_EQ(ReadFile(images / "preview.png"), "");

    // Without a strings manager there are neither strings nor their information file; the images still come.
    packager.SuppressLocalization(true);
    // The packager keeps its settings between calls, and each call makes another folder, so the
    // folder is taken from the returned path instead of being worked out from the name.
    const UniversalPath plain = packager.CreateTemplatePackage(&File(), nullptr);
    EXPECT_EQ(FilesIn(fs::path(plain.GetPosixPath()).parent_path()),
              (std::set<std::string>{"template.xml", "record.xml", "icon.png", "preview.png"}));

    // Older grammars carry their records in the template itself.
    packager.SuppressLocalization(false);
    packager.SetXMLVersion(kTamrinXMLVersion);
    const UniversalPath older = packager.CreateTemplatePackage(&File(), nullptr);
    EXPECT_FALSE(fs::exists(fs::path(older.GetPosixPath()).parent_path() / "record.xml"));

    // Without a file there is nothing to package, and the answer is an empty path.
    EXPECT_TRUE(packager.CreateTemplatePackage(nullptr, nullptr).IsEmpty());
}

TEST_F(TemplatePackageTest, FilesThatUseEachOtherArePackagedOnce) {
    // The second file lies beside the first, and each names the other as a data source.
    UniversalPath ordersPath = File().GetPath();
    ordersPath.SetName(u"Orders.tfp12");
    std::shared_ptr<DBFileUser> orders;
    ASSERT_FALSE(Session().CreateFileUser(ordersPath, Locale(), orders));
    // Stores in the first file a reference to a file of the given name. The path is relative and
    // has no extension: "Orders" becomes "file:Orders", which has to lead to Orders.tfp12.
    const auto refer = [](DBFileUser& from, const unistring& name) {
        DBFileReference reference(from.GetFileRefCatalog());
        Must(reference.Create());
        Must(reference.SetName(name));
        Must(reference.SetUniversalPathListFromString(u"file:" + name));
        Must(reference.Commit());
    };
    refer(File(), u"Orders");
    // This closes the circle. A packager that did not remember which files it had dealt with would
    // come back to the first one.
    refer(*orders, File().GetPath().GetBasename());

    // Makes the packager follow the references and package the files they lead to as well.
    packager.SetIncludeSolutionFiles(true);
    const UniversalPath result = packager.CreateTemplatePackage(&File(), nullptr);
    EXPECT_FALSE(result.IsEmpty());
    // Packaging a file twice would show up here as an additional folder with a number after its
    // name.
    EXPECT_EQ(Folders(), (std::set<std::string>{Base(), "Orders"}));
    EXPECT_TRUE(fs::exists(desktop / "Orders" / "template.xml"));
    // The list that the packager fills while it follows references must be empty again when the
    // call returns.
    EXPECT_TRUE(packager.GetSolutionFileReferences().empty());
}

}  // namespace
}  // namespace Zelto::Test
