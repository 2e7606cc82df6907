/*
 * Runs the theme manager against theme folders that each test writes itself, to check importing,
 * updating and overlaying by language. A test writes a manifest and CSS below a temporary root,
 * imports the theme by its id, changes the folder and then looks at what the database holds.
 * Folders are found through the localization directory, which therefore has to be set before the
 * manager is used. Broken folders get particular attention: an import or update that fails must
 * leave neither half a theme nor stray pictures behind.
 */
#include <gmock/gmock.h>

#include "datacore/library/DBLibrary.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/theme/ThemeFileMgr.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

// The manifests written below spell out the same id; an import by this constant finds nothing if
// the two differ.
constexpr char16_t kId[] = u"com.tessaform.theme.own";

/// An application without themes, to which a test adds the folder "own".
class ThemeFoldersTest : public testing::Test {
protected:
    ThemeFoldersTest() { SetLanguage("en.lproj"); }
    ~ThemeFoldersTest() override { Directory::SetDirectory(DirectoryType::kLocalization, {}); }

    void SetLanguage(const char* folder) {
        // The themes lie beside the language folder, in Resources/Themes, so this one directory
        // settles both the language and where themes are looked for.
        Directory::SetDirectory(DirectoryType::kLocalization, Directory::FromPosixPath(root / "Resources" / folder));
    }
    Directory Folder() const { return Directory::FromPosixPath(root / "Resources/Themes/own"); }
    void Write(const std::string& file, const std::string& text) {
        WriteFile(root / "Resources/Themes/own" / file, text);
    }
    /// A manifest that names "a.css", in the theme's folder or in `subfolder`.
    void WriteManifest(int version, const std::string& more = {}, const std::string& subfolder = {}) {
        // The additional markup goes in as it stands, after the first CSS file, so further cssfile
        // elements follow "a.css" in order. A subfolder needs its closing slash, because the file
        // name is simply appended.
        Write(subfolder + "manifest.xml", "<theme><id>com.tessaform.theme.own</id><version>" + std::to_string(version) +
                                              "</version><cssfile>a.css</cssfile>" + more + "</theme>");
    }
    TFThemeCatalog& Catalog() { return db.value()->GetThemeCatalog(); }
    Error Import() {
        // The database is made at the first import and not with the fixture, so that a test can
        // write its folder beforehand. Tests that only read manifests or paths do without one.
        if (!db) db.emplace();
        return manager.GetThemeKeyByID(kId, db->File(), key);
    }
    // Builds a new handle from the key of the last import, so the answer comes from the catalog
    // and not from a handle the test holds.
    bool Styles(const TFStyle::ObjectType& type) { return TFTheme(Catalog(), key).GetStyles()->HasStyle(type); }

    TempFolder root;
    std::optional<EngineDatabase> db;
    // One instance is shared by all tests, unlike the folder and the database.
    ThemeFileMgr& manager = ThemeFileMgr::Instance();
    HBAbstractKey key;
    TF_XML xml;
};

TEST_F(ThemeFoldersTest, AFileWithoutItsDefaultThemeGetsItOnceTheFolderIsBack) {
    // A missing theme is not an error: the import succeeds and leaves the key unknown.
    EXPECT_FALSE(Import());
    EXPECT_EQ(key, KUnknown);
    EXPECT_EQ(Catalog().GetDefaultThemeKey(), KUnknown);
    // Nothing is written below the root in this test, so the default theme can only arrive during
    // the reopening that follows this reset. The second reopening, without themes again, shows
    // that it has been stored in the file.
    Directory::SetDirectory(DirectoryType::kLocalization, {});
    db->Reopen();
    SetLanguage("en.lproj");
    db->Reopen();
    EXPECT_TRUE(Catalog().MemberExists(Catalog().GetDefaultThemeKey()));
}

TEST_F(ThemeFoldersTest, AThemeIsImportedOnceAndUpdatedOnlyFromANewerFolder) {
    WriteManifest(1, "<cssfile>b.css</cssfile>");
    // The byte order mark and the line break inside the word must both vanish on loading, or the
    // selector would not read as "line".
    Write("a.css", "\xEF\xBB\xBFli\nne { color: #ff0000 }");
    Write("b.css", "oval { color: #ff0000 }\n");
    Must(Import());
    const HBAbstractKey imported = key;
    EXPECT_TRUE(Styles(TFStyle::kLine) && Styles(TFStyle::kShapeOval));

    Write("a.css", "chart { color: #ff0000 }");
    Must(Import());
    // The folder still says version 1, so importing again does not look at the changed CSS.
    EXPECT_FALSE(Styles(TFStyle::kChart));
    TFTheme theme(Catalog(), key);
    bool updated = false;
    // A local reload takes the folder whatever its version and replaces the styles: the chart
    // comes in and the line goes.
    Must(manager.LocalReloadTheme(theme, updated));
    EXPECT_TRUE(updated && Styles(TFStyle::kChart) && !Styles(TFStyle::kLine));

    WriteManifest(2);
    Must(manager.ScanThemes(false));
    ThemeFileMgr::ItemList current, missing, newer;
    Must(manager.AnalyzeThemes(db->File(), current, missing, newer));
    EXPECT_TRUE(current.empty() && missing.empty() && newer.size() == 1);
    Must(manager.AnalyzeThemeKeys(db->File()));
    EXPECT_EQ(manager.GetThemeFileItemByID(kId, u"en")->mKey, imported);
    // Asking for a language the theme does not have gives null instead of another language's item.
    EXPECT_EQ(manager.GetThemeFileItemByID(kId, u"de"), nullptr);
    Must(Import());
    // The theme is updated in place, so whatever refers to it by its key keeps working. The oval
    // disappears because the new manifest no longer names "b.css".
    EXPECT_EQ(key, imported);
    EXPECT_FALSE(Styles(TFStyle::kShapeOval));
}

TEST_F(ThemeFoldersTest, ABrokenFolderLeavesTheFileAsItWas) {
    // The first CSS file and its picture are fine and only the second file is missing, so the
    // failure comes when there is already something to undo.
    WriteManifest(1, "<cssfile>missing.css</cssfile>");
    Write("dot.svg", "<svg width='8' height='8'></svg>");
    Write("a.css", "line { background-image: url(dot.svg) }");
    EXPECT_EQ(Import(), Error::kFileMissing);
    EXPECT_EQ(Catalog().GetMemberCount(), 0u);
    EXPECT_EQ(DBLibrary(db->File(), KUnknown).GetMemberCount(), 0u);

    WriteManifest(1);
    Must(Import());
    Write("a.css", "oval { color: #ff0000 }");
    WriteManifest(2, "<cssfile>missing.css</cssfile>");
    EXPECT_EQ(Import(), Error::kFileMissing);
    Write("manifest.xml", "<theme><id>");
    EXPECT_EQ(manager.ReloadTheme(key, Folder(), db->File()), Error::kXMLParseFailed);
    EXPECT_EQ(manager.ReloadTheme(key, Folder().GetParent(), db->File()), Error::kFileMissing);

    // Reopening shows what was really stored: version 1 with its line style and its single
    // picture, after three failed attempts.
    EXPECT_EQ(TFTheme(db->Reopen().GetThemeCatalog(), key).GetOriginalVersion(), 1);
    EXPECT_TRUE(Styles(TFStyle::kLine) && !Styles(TFStyle::kShapeOval));
    EXPECT_EQ(DBLibrary(db->File(), KUnknown).GetMemberCount(), 1u);
}

TEST_F(ThemeFoldersTest, ACustomThemeTakesThePartialUpdatesInOrderOrNone) {
    WriteManifest(3);
    Write("a.css", "line { color: #ff0000 }");
    Must(Import());
    TFTheme theme(Catalog(), key);
    Must(theme.MakeCustom());
    Must(theme.Commit());
    const auto update = [&] { return manager.ReloadTheme(theme, Folder(), false); };

    WriteManifest(4, "<name>Four</name>", "partials/4/");
    WriteManifest(5, {}, "partials/5/");
    Write("partials/5/a.css", "oval { color: #ff0000 }");
    // Step 5 is complete, but step 4 lacks its CSS file, and no step may be skipped.
    EXPECT_EQ(update(), Error::kFileMissing);
    Write("partials/4/a.css", "chart { color: #ff0000 }");
    Write("partials/6/manifest.xml", "<theme>");
    EXPECT_EQ(update(), Error::kXMLParseFailed);
    // Steps 4 and 5 could be read by now, yet the damaged step 6 keeps them from being applied
    // too.
    EXPECT_EQ(theme.GetBaseThemeVersion(), 3);
    EXPECT_FALSE(Styles(TFStyle::kShapeOval));

    // An empty manifest is a valid step that only raises the version. Its number comes from the
    // folder's name.
    Write("partials/6/manifest.xml", "<theme/>");
    WriteManifest(8, {}, "partials/8/");
    Must(update());
    // Step 7 does not exist, so the chain ends at 6. Step 8 is not touched, or its missing CSS
    // file would have caused an error.
    EXPECT_EQ(theme.GetBaseThemeVersion(), 6);
    EXPECT_EQ(theme.GetOriginalVersion(), 6);
    EXPECT_EQ(theme.GetDisplayName(), u"Four");
    EXPECT_TRUE(theme.IsCustom() && Styles(TFStyle::kLine) && Styles(TFStyle::kChart) && Styles(TFStyle::kShapeOval));
}

TEST_F(ThemeFoldersTest, TheManifestOfTheApplicationsLanguageOverlaysTheMainOne) {
    WriteManifest(1, "<name>Own</name><group>Plain</group><metadata><charting><a>1</a><b>2</b></charting></metadata>");
    // Element names are case-sensitive, so "Name" is passed over and the main name stays. The
    // empty "a" does not replace the main manifest's value either.
    Write("manifest_se.xml",
          "<theme><!-- svenska --><group>Enkla</group><Name>Egen</Name><cssfile>se.css</cssfile>"
          "<metadata><charting><a/><b>två &amp; tre</b></charting></metadata></theme>");
    ThemeManifestModel english, swedish;
    Must(english.ParseDirectory(&xml, Folder(), {}));
    // The folder's name is matched without regard to case, and sv leads to the manifest with the
    // ending "se".
    SetLanguage("SV.lproj");
    Must(swedish.ParseDirectory(&xml, Folder(), {}));
    EXPECT_EQ(swedish.mLocale, u"se");
    EXPECT_EQ(swedish.mName, u"Own");
    EXPECT_EQ(swedish.mFirstGroup, u"Plain");
    EXPECT_EQ(swedish.mMetadata.GetValue(u"charting", u"a"), u"1");

    ThemeManifestModel expected;
    expected.mGroup = u"Enkla";
    expected.mCSSFiles = {u"se.css"};
    expected.mMetadata.SetValue(u"charting", u"b", u"två & tre");
    // The difference holds just the values that the overlay changes; the locale is not part of it.
    EXPECT_EQ(english.Diff(swedish), expected);

    Must(english.Diff(swedish).Write(xml, ThemeManifestModel::MakePath(Folder(), u"de")));
    ThemeManifestModel german;
    Must(german.ParseDirectory(&xml, Folder(), u"de"));
    // The locale is the one thing that differs, as the same overlay was written and read back
    // under "de".
    german.mLocale = u"se";
    EXPECT_EQ(german, swedish);
}

TEST_F(ThemeFoldersTest, RetiredThemesCanBeLeftOutOfAScan) {
    Write("manifest.xml", "<theme><id>com.tessaform.theme.classic</id></theme>");
    for (const bool excludeRetired : {false, true}) {
        Must(manager.ScanThemes(excludeRetired));
        // The list is empty exactly when retired themes are excluded, because this folder holds
        // the only theme.
        EXPECT_EQ(manager.GetThemeFiles().empty(), excludeRetired);
    }
}

TEST_F(ThemeFoldersTest, APreviewPathStaysInItsFolder) {
    // Slashes and backslashes both separate folders, and the empty part between two slashes is
    // dropped.
    EXPECT_EQ(TFTheme::MakePicturePreviewPath(Folder(), u"a//b\\c.png"),
              Folder().GetChild(u"a").GetChild(u"b").MakeUniversalPath(u"c.png"));
    EXPECT_TRUE(TFTheme::MakePicturePreviewPath(Folder(), u"../c.png").IsEmpty());
}

TEST_F(ThemeFoldersTest, TheCSSFilesOfAManifestStayInTheirFolder) {
    const std::string rule = "field { color: red }";
    Write("a.css", rule);
    // The outside file exists, so the error below means that the path was refused. Had it been
    // loaded, the rule would appear twice in the result.
    WriteFile(root / "Resources/Themes/outside.css", rule);
    const std::string absolute = (root / "Resources/Themes/outside.css").string();
    for (const unistring& name : {unistring(u"../outside.css"), unistring(u".."), unistring::FromUTF8(absolute)}) {
        std::string css;
        EXPECT_EQ(TFTheme::LoadCSSFiles(Folder(), {name, u"a.css"}, css), Error::kFileMissing) << name.ToUTF8();
        // A refused name does not stop the loading: the error is reported, but the file after it
        // is still read.
        EXPECT_EQ(css, rule) << name.ToUTF8();
    }
}

}  // namespace
}  // namespace Zelto::Test
