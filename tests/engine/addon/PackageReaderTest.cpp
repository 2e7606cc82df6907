/*
 * Writes add-on packages with the creator's functions and reads them back with the loader, which
 * holds both sides to one format. WritePackageFolder makes a complete folder; the tests then read
 * it, damage one file of it, or compress it and unpack the archive. Unpacking goes below the user
 * data folder, which UserFolder points at a temporary folder meanwhile. Other tests fix the exact
 * JSON text, the byte order marks and the conversion of JSON values.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <locale>

#include "basekit/io/Directory.h"
#include "basekit/media/Image2D.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/addon/IXMLPackageLoader.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;
using P = IXMLPackageCreator;

UniversalPath PathOf(const fs::path& path) { return UniversalPath::FromPosixPath(path.string()); }
Directory FolderOf(const fs::path& path) { return Directory::FromPosixPath(path.string()); }

/// A PNG picture of 3 by 2 pixels.
const std::string kPicture(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02\x00\x00"
    "\x00\x12\x16\xf1\x4d\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x41\x30\xfa\x3f\x03\x00\x3e\xd5"
    "\x05\xfb\xa8\x2e\x2f\x4d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);

/// Redirects the user data folder for one test.
struct UserFolder {
    // The directory is a setting of the whole process, hence the reset in the destructor. The
    // tests declare this after their TempFolder, so the redirection is undone first.
    explicit UserFolder(const fs::path& path) { Directory::SetDirectory(DirectoryType::kUserData, FolderOf(path)); }
    ~UserFolder() { Directory::SetDirectory(DirectoryType::kUserData, Directory()); }
};

/// Writes the describing files of an add-on package, with values that need escaping, as the package writer does.
void WritePackageFolder(const fs::path& folder, const unistring& guid, const unistring& title) {
    fs::create_directories(folder);
    P::InfoValues info;
    info.guid = guid;
    // The quotation marks, the backslash and the tab would each make the JSON invalid if they were
    // written as they stand.
    info.attribution = u"The \"Quoted\" Co. \\ Ltd\tTabbed";
    // A failing ASSERT returns from this helper alone; the calling test goes on with an incomplete
    // folder.
    ASSERT_EQ(P::CreateUTFFile(PathOf(folder / "info.json"), P::CreateInfoJSONContent(info), true), Error::kNone);
    P::LocalizedInfoValues localized;
    localized.title = title;
    localized.category = u"Line\nBreak";
    // Unlike title and category, this is a ready list of quoted items that goes between the JSON
    // brackets unescaped. The loader reads it back as two items.
    localized.features = u"\"Fast\", \"Small\"";
    for (const char* code : {"en", "fr"}) {
        ASSERT_EQ(P::CreateUTFFile(PathOf(folder / (std::string("info_") + code + ".json")),
                                   P::CreateLocalizedInfoJSONContent(localized), true),
                  Error::kNone);
    }
    WriteFile(folder / "en.xml", "\xEF\xBB\xBF<strings/>");
    WriteFile(folder / "template.xml", "\xEF\xBB\xBF<TFTemplate/>");
    WriteFile(folder / "icon.png", kPicture);
}

// Sets the GUID and nothing else, so every other value is a default. The comparison covers each
// tab, line break and space before a colon.
TEST(PackageInfoFilesTest, DefaultsAreWrittenLineByLine) {
    P::InfoValues info;
    info.guid = u"6F9619FF-8B86-D011-B42D-00C04FC964FF";
    EXPECT_EQ(P::CreateInfoJSONContent(info).ToUTF8(),
              "{\n"
              "\t\"GUID\" : \"6F9619FF-8B86-D011-B42D-00C04FC964FF\",\n"
              "\t\"Clients\" :\n\t\t[\n\t\t\t\"Plenum\"\n\t\t],\n"
              "\t\"Attribution\" : \"Vantor\",\n"
              "\t\"URL\" : \"https://www.tessaform.com\",\n"
              "\t\"Icon_Color\" : \"#7F7F7F\",\n"
              "\t\"Version\" : \"1.0\",\n"
              "\t\"Creation_BuildID\" : \"260030309\"\n"
              "}\n");
    // With title and category alone, the description becomes a marker text, the feature list stays
    // empty and all three device kinds are listed.
    P::LocalizedInfoValues localized;
    localized.title = u"My Add-on";
    localized.category = u"Basic";
    EXPECT_EQ(P::CreateLocalizedInfoJSONContent(localized).ToUTF8(),
              "{\n"
              "\t\"Title\" : \"My Add-on\",\n\n"
              "\t\"Description\" : \"*** DESCRIPTION MISSING *** - DNL\",\n\n"
              "\t\"Category\" : \"Basic\",\n\n"
              "\t\"Features\" :\n\t\t[\n\t\t\t\n\t\t],\n\n"
              "\t\"Optimized\" :\n\t\t[\n\t\t\t\"Desktop\", \"Tablet\", \"Mobile\"\n\n\t\t]\n"
              "}\n");
}

TEST(PackageInfoFilesTest, UTFFilesCarryTheirMarkAndAreNotReplaced) {
    TempFolder temp;
    EXPECT_EQ(P::CreateUTFFile(PathOf(temp / "a.json"), u"{}", true), Error::kNone);
    EXPECT_EQ(ReadFile(temp / "a.json"), "\xEF\xBB\xBF{}");
    // Returns kNone without writing, so success does not mean that this content is on disk.
    EXPECT_EQ(P::CreateUTFFile(PathOf(temp / "a.json"), u"[1]", true), Error::kNone);
    EXPECT_EQ(ReadFile(temp / "a.json"), "\xEF\xBB\xBF{}") << "a file that the user edited stays";
    EXPECT_EQ(P::CreateUTFFile(PathOf(temp / "b.json"), u"{}", false), Error::kNone);
    // With false the file is UTF-16 little-endian: two bytes of mark and two for each of the two
    // characters, six in all.
    EXPECT_EQ(ReadFile(temp / "b.json"), std::string("\xFF\xFE{\0}\0", 6));
    // Empty text is reported as an error, yet a file holding the bare mark is left behind.
    EXPECT_EQ(P::CreateUTFFile(PathOf(temp / "c.json"), u"", true), Error::kCommandInvalid);
    EXPECT_EQ(ReadFile(temp / "c.json"), "\xEF\xBB\xBF");
}

TEST(PackageReaderTest, APackageWrittenAndReadBackKeepsEveryValue) {
    TempFolder temp;
    const unistring guid = u"Add\"on\\GUID";  // a metadata value may hold anything
    WritePackageFolder(temp / "My_Addon", guid, u"My Addon");
    AddonXMLPackageLoader loader;
    ASSERT_TRUE(loader.PackageLooksValid(PathOf(temp / "My_Addon/")));
    IAddonManager::LocalizedMap localized;
    const auto entry = loader.CreateEntryFrom(FolderOf(temp / "My_Addon"), localized);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->identifier, guid);
    EXPECT_EQ(entry->properties.at(u"Attribution"), u"The \"Quoted\" Co. \\ Ltd\tTabbed");
    // A list is read as text with "; " after each item, so even a single item ends in it.
    EXPECT_EQ(entry->properties.at(u"Clients"), u"Plenum; ");
    EXPECT_EQ(entry->creationBuildId, u"260030309");
    // One entry for each info_ file, keyed by the language code in its name.
    ASSERT_EQ(localized.size(), 2u);
    EXPECT_EQ(localized.at(u"fr").title, u"My Addon");
    EXPECT_EQ(localized.at(u"en").category, u"Line\nBreak");
    EXPECT_EQ(localized.at(u"en").features, u"Fast; Small; ");
    EXPECT_EQ(localized.at(u"en").optimized, u"Desktop; Tablet; Mobile; ");

    CoordSize size;
    const std::unique_ptr<Image2D> icon = IXMLPackageLoader::LoadIconFile(FolderOf(temp / "My_Addon"), size);
    ASSERT_NE(icon, nullptr);
    // The loader hands back the picture's size through its second parameter.
    EXPECT_EQ(size.width, 3);
    EXPECT_EQ(size.height, 2);
}

TEST(PackageReaderTest, ValidityNeedsEachFileWithItsMark) {
    TempFolder temp;
    AddonXMLPackageLoader loader;
    // Makes a fresh complete folder named after the case, applies one damage to it and asks the
    // loader, so each answer depends on that one change.
    const auto check = [&](const char* what, const std::function<void(const fs::path&)>& damage, bool valid) {
        const fs::path folder = temp / what;
        WritePackageFolder(folder, u"id", u"t");
        damage(folder);
        EXPECT_EQ(loader.PackageLooksValid(FolderOf(folder)), valid) << what;
    };
    check(
        "sound", [](const fs::path&) {}, true);
    // The template may be absent. One that is present must still have an accepted encoding, which
    // the big-endian case below lacks.
    check(
        "no template", [](const fs::path& f) { fs::remove(f / "template.xml"); }, true);
    check(
        "UTF-16 big-endian template",
        [](const fs::path& f) { WriteFile(f / "template.xml", std::string("\xFE\xFF\0<", 4)); }, false);
    check(
        "no en.xml", [](const fs::path& f) { fs::remove(f / "en.xml"); }, false);
    // The JSON is well formed and has a GUID; only the byte order mark is lacking.
    check(
        "info.json without a mark", [](const fs::path& f) { WriteFile(f / "info.json", "{\"GUID\" : \"x\"}"); }, false);
    check(
        "no info_en.json", [](const fs::path& f) { fs::remove(f / "info_en.json"); }, false);
    check(
        "no icon", [](const fs::path& f) { fs::remove(f / "icon.png"); }, false);
    EXPECT_FALSE(loader.PackageLooksValid(FolderOf(temp / "missing")));
}

TEST(PackageReaderTest, InformationFilesReadAlikeUnderAHostsLocale) {
    TempFolder temp;
    WritePackageFolder(temp / "My_Addon", u"id", u"t");
    // Written by hand: a comment, a fraction, an exponent and an integer beyond 64 bits.
    WriteFile(temp / "My_Addon/info.json",
              "\xEF\xBB\xBF{\n"
              "\t// \"Version\" : 1,5 was a typing slip\n"
              "\t\"GUID\" : \"GUID-2\",\n"
              "\t\"Version\" : 1.5, \"Scale\" : 2e3, \"Serial\" : 123456789012345678901,\n"
              "\t/* \"GUID\" : \"old\" */ \"URL\" : \"https://example.com/1.5\"\n"
              "}\n");
    // German writes a decimal comma, so a number parser that followed the global locale would
    // stumble over 1.5. The std::locale constructor throws when the system has no de_DE.UTF-8.
    struct HostLocale {
        HostLocale() { std::locale::global(std::locale("de_DE.UTF-8")); }
        // Runs even when an ASSERT leaves the test early, so later tests get the classic locale
        // back.
        ~HostLocale() { std::locale::global(std::locale::classic()); }
    } host;
    AddonXMLPackageLoader loader;
    IAddonManager::LocalizedMap localized;
    const auto entry = loader.CreateEntryFrom(FolderOf(temp / "My_Addon"), localized);
    ASSERT_NE(entry, nullptr);
    // The second GUID stands inside a block comment and must not win.
    EXPECT_EQ(entry->identifier, u"GUID-2");
    // The two slashes inside the string must not be taken for the start of a comment.
    EXPECT_EQ(entry->properties.at(u"URL"), u"https://example.com/1.5");
    EXPECT_EQ(loader.CheckInformationFiles(PathOf(temp / "My_Addon/")), Error::kNone);
}

TEST(PackageReaderTest, JSONValues) {
    Json::Value root;
    root["Version"] = 2;
    root["Name"] = "Text";
    root["List"].append("Desktop");
    root["List"].append(3);
    root["List"].append("Tablet");
    // The number between the two strings is left out, without a gap in the result.
    EXPECT_EQ(IXMLPackageLoader::GetJSONValueAsUnistring("List", root), u"Desktop; Tablet; ");
    // A number gives the same empty text as a missing key, so a caller cannot tell the two apart.
    EXPECT_EQ(IXMLPackageLoader::GetJSONValueAsUnistring("Version", root), u"");
    EXPECT_EQ(IXMLPackageLoader::GetJSONValueAsUnistring("Name", root), u"Text");
    EXPECT_EQ(IXMLPackageLoader::GetJSONValueAsUnistring("Missing", root), u"");
}

TEST(PackageReaderTest, TextFilesWhateverTheirMark) {
    TempFolder temp;
    // The mark is dropped and the rest converted: E9 00 in little-endian and 00 E9 in big-endian
    // both become C3 A9. Unmarked text is taken as it stands, and a UTF-32 file gives empty text.
    const std::pair<std::string, std::string> cases[] = {
        {"\xEF\xBB\xBFh\xC3\xA9", "h\xC3\xA9"},
        {std::string("\xFF\xFEh\0\xE9\0", 6), "h\xC3\xA9"},
        {std::string("\xFE\xFF\0h\0\xE9", 6), "h\xC3\xA9"},
        {"plain", "plain"},
        {std::string("\xFF\xFE\0\0h\0\0\0", 8), ""},
        {"", ""},
    };
    for (const auto& [bytes, text] : cases) {
        WriteFile(temp / "t.txt", bytes);
        EXPECT_EQ(IXMLPackageLoader::GetUnicodeFileAsString(PathOf(temp / "t.txt")).ToUTF8(), text)
            << testing::PrintToString(bytes);
    }
    // The size limit is exclusive: 10,241,024 bytes give empty text, and one byte less is read
    // whole.
    WriteFile(temp / "big.txt", std::string(10'241'024, 'a'));
    EXPECT_EQ(IXMLPackageLoader::GetUnicodeFileAsString(PathOf(temp / "big.txt")), u"");
    fs::resize_file(temp / "big.txt", 10'241'023);
    EXPECT_EQ(IXMLPackageLoader::GetUnicodeFileAsString(PathOf(temp / "big.txt")).size(), 10'241'023u);
}

TEST(PackageArchiveTest, AnAddonArchiveIsUnpackedIntoTheUserFolder) {
    TempFolder temp;
    const UserFolder user(temp / "user");
    WritePackageFolder(temp / "build/My_Addon", u"GUID-1", u"My Addon");
    // The archive lands beside the folder and takes its name: build/My_Addon becomes
    // build/My_Addon.tfaddon.
    ASSERT_EQ(P::CompressFolderAsPackage(FolderOf(temp / "build/My_Addon"), u".tfaddon"), Error::kNone);
    ASSERT_TRUE(fs::exists(temp / "build/My_Addon.tfaddon"));

    // No target is passed; the archive's name and the redirected user data folder decide where the
    // files go.
    ASSERT_EQ(IXMLPackageLoader::DecompressFolderPackage(PathOf(temp / "build/My_Addon.tfaddon")), Error::kNone);
    const fs::path unpacked = temp / "user/Tessaform/Extensions/AddonModules/My_Addon";
    EXPECT_EQ(ReadFile(unpacked / "info.json"), ReadFile(temp / "build/My_Addon/info.json"));
    IAddonManager::LocalizedMap localized;
    const auto entry = AddonXMLPackageLoader().CreateEntryFrom(FolderOf(unpacked), localized);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->identifier, u"GUID-1");

    // A second unpacking replaces the first.
    WriteFile(unpacked / "stale.txt", "old");
    // The empty last path selects the same user folder as before. The old folder is cleared and
    // not merged, which is why stale.txt must be gone.
    ASSERT_EQ(IXMLPackageLoader::UncompressPackageAsFolder(P::kAddonPackage, PathOf(temp / "build/My_Addon.tfaddon"),
                                                           UniversalPath()),
              Error::kNone);
    EXPECT_FALSE(fs::exists(unpacked / "stale.txt"));
    EXPECT_TRUE(fs::exists(unpacked / "icon.png"));
    // An unknown kind and a missing archive are told apart by their error codes.
    EXPECT_EQ(IXMLPackageLoader::UncompressPackageAsFolder(3, PathOf(temp / "build/My_Addon.tfaddon"), UniversalPath()),
              Error::kCommandUnknown);
    EXPECT_EQ(IXMLPackageLoader::DecompressFolderPackage(PathOf(temp / "missing.tfaddon")), Error::kAPIInvalidValue);
}

TEST(PackageArchiveTest, AnAddonFolderThatIsNoPackageIsReported) {
    TempFolder temp;
    WritePackageFolder(temp / "Broken", u"id", u"t");
    // The icon is one of the files that validity needs, so the folder no longer counts as a
    // package.
    fs::remove(temp / "Broken/icon.png");
    // The error comes although the archive was made, so it does not mean that nothing was written.
    EXPECT_EQ(P::CompressFolderAsPackage(FolderOf(temp / "Broken"), u".tfaddon"), Error::kPackageExtractionFailed);
    EXPECT_TRUE(fs::exists(temp / "Broken.tfaddon")) << "the archive stays";
    // An empty extension and a missing folder are refused as bad arguments.
    EXPECT_EQ(P::CompressFolderAsPackage(FolderOf(temp / "Broken"), u""), Error::kAPIInvalidValue);
    EXPECT_EQ(P::CompressFolderAsPackage(FolderOf(temp / "none"), u".tfaddon"), Error::kAPIInvalidValue);

    fs::create_directories(temp / "user");
    const UserFolder user(temp / "user");
    // Has the four-byte signature of a xar archive and nothing after it.
    WriteFile(temp / "damaged.tfaddon", "xar!");
    EXPECT_EQ(IXMLPackageLoader::UncompressPackageAsFolder(P::kAddonPackage, PathOf(temp / "damaged.tfaddon"),
                                                           UniversalPath()),
              Error::kPackageExtractionFailed);
}

}  // namespace
}  // namespace Zelto::Test
