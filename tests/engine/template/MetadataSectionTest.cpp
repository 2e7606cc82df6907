#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "datacore/store/Keys.h"
#include "engine/script/options/PageFormatCommon.h"
#include "engine/template/TemplateFixture.h"
#include "support/basekit/Sandbox.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;
using Flag = DocumentPrefs::Flag;
using Options = DBUserAccountCatalog::LoginOption;

/// Bytes that read as a PNG picture to the library, enough for an icon that travels and comes back.
std::string Picture(char fill) { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, fill); }

/// A whole PNG picture of two by two pixels.
const std::string kRealPicture(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02\x00\x00"
    "\x00\xfd\xd4\x9a\x73\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x44\x60\xe2\x3f\x03\x00\x1d"
    "\xf0\x03\xfd\xa0\x33\x09\x89\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);

DBBinaryData PictureData(char fill) {
    DBBinaryData data;
    EXPECT_FALSE(data.LoadFromBytes({}, QuadChar::kType_PNG, BlobProxy(Picture(fill))));
    return data;
}

/// The picture of that size that the file shows as its icon; empty without one.
std::string Thumbnail(const DBFileUser& file, DBFileUser::ThumbnailSize size) {
    DBBinaryData data;
    if (file.GetDocumentThumbnail(size, data)) return {};
    const BlobProxy bytes = data.GetData(data.GetMasterType());
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct MetadataSectionTest : TemplateFixture {
    static constexpr Director::DatabaseComponentFlags kMetadata = Component::kMetadata;

    /// The "Metadata" section of the text; empty without one.
    static std::string Section(const std::string& text) {
        static const std::regex section("<Metadata membercount=\"\\d+\"><AddAction[\\s\\S]*</Metadata>");
        std::smatch match;
        return std::regex_search(text, match, section) ? match.str() : std::string();
    }
    /// A document of this version whose metadata holds the elements.
    static std::string MetadataDocument(const std::string& elements, const std::string& version = "2.3.0.0") {
        return "<TFSaveAsXML version=\"" + version + "\"><Metadata><AddAction>" + elements +
               "</AddAction></Metadata></TFSaveAsXML>";
    }
    Error ApplyMetadata(const std::string& elements, const std::string& version = "2.3.0.0") {
        return ApplyTo(destination.File(), MetadataDocument(elements, version), kMetadata);
    }
    uint32_t DestinationOptions() const { return destination->GetUserAccountCatalog().GetLoginOptions(); }

    /// Gives the source every setting that the section carries, none of them a new file's.
    void ChangeEverySetting() {
        TFFileUser& file = File();
        DocumentPrefs& prefs = file.GetPreferences();
        prefs.flags = Flag::kRomanLineBreaking | Flag::kSmartQuotes | Flag::kNoSpellingUnderline |
                      Flag::kSwitchToLayout | Flag::kHiddenFromClients | Flag::kAskForFormats |
                      Flag::kHiddenFromBrowser | Flag::kHideToolbars | Flag::kUseDefaultFields;
        prefs.defaultLayout = customers.layout;
        prefs.firstWindowOpenScript = script;
        prefs.windowTransactionScript = script;
        prefs.windowTransactionFieldName = u"Customers::name";
        prefs.iconKind = DocumentPrefs::kCustomIcon;
        prefs.iconScale = 2;
        ASSERT_FALSE(file.SavePreferences());

        HBPosition thumbnails = file.GetTempFilePos().At(KStatus + KThumbNails);
        ASSERT_FALSE(PictureData('L').SaveToPosition(thumbnails, KLargeIcon));
        ASSERT_FALSE(PictureData('S').SaveToPosition(thumbnails, KSmallIcon));
        ASSERT_FALSE(PictureData('M').SaveToPosition(thumbnails, KMiniIcon));
        ASSERT_FALSE(file.ApplyDocumentThumbnails());
        HBPosition originals = file.GetTempFilePos().At(KOrigThumbImg);
        ASSERT_FALSE(PictureData('O').SaveToPosition(originals, HBAbstractKey(QuadChar::kType_PNG.AsUInt32())));
        ASSERT_FALSE(file.Upload(KOrigThumbImg));

        DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
        ASSERT_FALSE(accounts.SetLoginOptions(Options::kRequireMobilePassword | Options::kShowSignInFields));
        ASSERT_FALSE(accounts.SetDefaultLogin({u"Clerk", u"s3cret"}));

        // The spelling options and the page setup are read through the reader, which alone knows their records.
        Document settings =
            Load(MetadataDocument("<Spelling whileTyping=\"Beep\"/><Minimum value=\"1900\" version=\"19.0\"/>"
                                  "<PageSetup><scale value=\"75\"/><size width=\"1100\" height=\"850\"/>"
                                  "<Orientation value=\"2\"/></PageSetup>"));
        director.SetProcessingMode(13);
        ASSERT_FALSE(director.DeserializeFileFromXML(file, settings, kMetadata, false));
    }
};

TEST_F(MetadataSectionTest, ANewFileWritesOnlyWhatDiffersFromTheDefaults) {
    const std::string section = Section(Render(Save(Component::kAllButRecords)));
    ASSERT_FALSE(section.empty());
    EXPECT_TRUE(IsWellFormed(section)) << section;
    // The login, the version, the encryption, the visibility and the page setup are always written, in the reverse
    // of the order of their writers.
    static const std::regex order(
        "^<Metadata membercount=\"1\"><AddAction membercount=\"8\"><PageSetup>.*</PageSetup>"
        "<HideWebCanvasSharing enable=\"False\"></HideWebCanvasSharing>"
        "<HideClientSharing enable=\"False\"></HideClientSharing><Encryption type=\"0\"></Encryption>"
        "<Minimum value=\"1200\" version=\"12.0\"></Minimum><Login type=\"1\"><AccountName>Admin</AccountName></Login>"
        "<ShowSignInFields enable=\"False\"></ShowSignInFields><UseDefaultFields enable=\"False\"></UseDefaultFields>"
        "</AddAction></Metadata>$");
    EXPECT_TRUE(std::regex_search(section, order)) << section;
    for (const char* absent :
         {"<Text", "<Spelling", "<IconData", "<HideToolbars", "<Defaults", "<SavePassword", "<ScriptTriggers"}) {
        EXPECT_EQ(section.find(absent), std::string::npos) << absent << " in " << section;
    }
    EXPECT_NE(section.find("width=\"850\""), std::string::npos) << section;
}

TEST_F(MetadataSectionTest, EverySettingComesBackInTheFileItIsReadInto) {
    ChangeEverySetting();
    const std::string saved = Render(Save(Component::kAllButRecords));
    const std::string section = Section(saved);
    EXPECT_TRUE(IsWellFormed(saved)) << saved;
    // The triggers and the layout shown at opening name members that the rest of the document brings.
    // As in a creation, the new file's built-in extended privileges give way to the document's.
    director.CreatingTFITemplates(true);
    ASSERT_FALSE(ApplyTo(destination.File(), saved, Component::kAllButRecords));
    director.CreatingTFITemplates(false);

    const TFFileUser& file = destination.File();
    const DocumentPrefs& prefs = file.GetPreferences();
    EXPECT_EQ(prefs.flags, File().GetPreferences().flags);
    EXPECT_EQ(prefs.firstWindowOpenScript, script);
    EXPECT_EQ(prefs.windowTransactionScript, script);
    EXPECT_EQ(prefs.windowTransactionFieldName, u"Customers::name");
    EXPECT_EQ(prefs.defaultLayout, customers.layout);
    EXPECT_EQ(prefs.iconKind, DocumentPrefs::kCustomIcon);
    EXPECT_EQ(prefs.iconScale, 2);
    EXPECT_EQ(Thumbnail(file, DBFileUser::ThumbnailSize::kLarge), Picture('L'));
    EXPECT_EQ(Thumbnail(file, DBFileUser::ThumbnailSize::kMini), Picture('M'));
    const DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
    EXPECT_EQ(accounts.GetLoginOptions(), Options::kRequireMobilePassword | Options::kShowSignInFields);
    EXPECT_EQ(accounts.GetDefaultLogin().GetUserName(), u"Clerk");
    EXPECT_EQ(accounts.GetDefaultLogin().GetPassword(), u"s3cret");
    const PageFormatCommon& format = file.GetPageFormatCommon();
    EXPECT_EQ(format.GetPageOrientation(), PageFormatCommon::kLandscape);
    EXPECT_EQ(format.GetUnadjustedPaperRect().width, 792);
    EXPECT_EQ(format.GetScaling(), Coord(0.75));

    // The destination's own save gives the same section: every element was read and written back.
    EXPECT_EQ(WithoutMemberIdentity(Section(SaveOf(destination.File(), Component::kAllButRecords))),
              WithoutMemberIdentity(section));
    for (const char* present : {"<Spelling underline=\"False\" whileTyping=\"Beep\">", "<Minimum value=\"1900\"",
                                "<HideToolbars enable=\"True\">", "<DataEntry type=\"512\" name=\"Ask\">",
                                "<ScriptTrigger id=\"201\"", "<Defaults><LayoutReference id=\"1\""}) {
        EXPECT_NE(section.find(present), std::string::npos) << present << " in " << section;
    }
}

TEST_F(MetadataSectionTest, AFileMadeFromTheDocumentOfEverySettingSavesTheSameDocument) {
    ChangeEverySetting();
    // The made file is opened with its default login, which must name an account that the document brings.
    ASSERT_FALSE(File().GetUserAccountCatalog().SetDefaultLogin({u"Admin", u""}));
    const std::string saved = Render(Save(Component::kAllButRecords));
    for (const char* present : {"<Mini>", "<Spelling", "<SavePassword", "<Defaults>", "<ScriptTriggers", "<Text>"}) {
        ASSERT_NE(Section(saved).find(present), std::string::npos) << present;
    }
    TempFolder work;
    const fs::path path = work / "settings.xml";
    std::ofstream(path, std::ios::binary) << saved;
    std::shared_ptr<DBFileUser> made;
    DBError error;
    director.SetProcessingMode(13);
    ASSERT_TRUE(director.CreateDatabaseFromDynamicTemplateXML(UniversalPath::FromPosixPath(path.string()),
                                                              UniversalPath::FromPosixPath((work / "made").string()),
                                                              Session(), made, error))
        << error;
    ASSERT_NE(made, nullptr);
    const std::string again = SaveOf(*made, Component::kAllButRecords);
    ASSERT_FALSE(Section(again).empty());
    EXPECT_EQ(WithoutMemberIdentity(Section(again)), WithoutMemberIdentity(Section(saved)));
    EXPECT_EQ(WithoutMemberIdentity(again), WithoutMemberIdentity(saved));
}

TEST_F(MetadataSectionTest, SavePasswordKeepsTheSignInFieldsOption) {
    ASSERT_FALSE(
        destination->GetUserAccountCatalog().SetLoginOptions(Options::kNoKeychain | Options::kShowSignInFields));
    ASSERT_FALSE(ApplyMetadata("<SavePassword keychain=\"True\" requireMobile=\"True\"/>"));
    EXPECT_EQ(DestinationOptions(), Options::kRequireMobilePassword | Options::kShowSignInFields);
    ASSERT_FALSE(ApplyMetadata("<SavePassword keychain=\"False\"/><ShowSignInFields enable=\"False\"/>"));
    EXPECT_EQ(DestinationOptions(), Options::kNoKeychain);
}

TEST_F(MetadataSectionTest, LoginTypesSetTheDefaultLogin) {
    DBUserAccountCatalog& accounts = destination->GetUserAccountCatalog();
    ASSERT_FALSE(accounts.SetRequiresLoginForFileList(true));
    ASSERT_FALSE(ApplyMetadata("<Login type=\"-1\"/>"));
    EXPECT_TRUE(accounts.GetDefaultLogin().IsEmpty());
    EXPECT_FALSE(accounts.GetRequiresLoginForFileList());

    // An account named as the guest, without a password, signs in as the guest.
    ASSERT_FALSE(ApplyMetadata("<Login type=\"1\"><AccountName>[Guest]</AccountName></Login>"));
    EXPECT_EQ(accounts.GetDefaultLogin().GetType(), DBAuthenticationInfo::Type::kGuest);
    ASSERT_FALSE(ApplyMetadata("<Login type=\"1\"><Password>pw</Password><AccountName>Clerk</AccountName></Login>"));
    EXPECT_EQ(accounts.GetDefaultLogin().GetUserName(), u"Clerk");
    EXPECT_EQ(accounts.GetDefaultLogin().GetPassword(), u"pw");
    ASSERT_FALSE(ApplyMetadata("<Login type=\"0\"/>"));
    EXPECT_EQ(accounts.GetDefaultLogin().GetType(), DBAuthenticationInfo::Type::kGuest);
    EXPECT_NE(Section(SaveOf(destination.File(), kMetadata)).find("<Login type=\"0\">"), std::string::npos);
}

TEST_F(MetadataSectionTest, AnIconWithoutAllItsPicturesLeavesTheDefaultIcon) {
    ChangeEverySetting();
    std::string saved = Render(Save(kMetadata));
    saved = std::regex_replace(saved, std::regex("<Mini>[\\s\\S]*?</Mini>"), "");
    ASSERT_FALSE(ApplyTo(destination.File(), saved, kMetadata));
    const TFFileUser& file = destination.File();
    EXPECT_EQ(file.GetPreferences().iconKind, DocumentPrefs::kDefaultIcon);
    EXPECT_EQ(file.GetPreferences().iconScale, 1);
    EXPECT_EQ(Thumbnail(file, DBFileUser::ThumbnailSize::kSmall), Picture('S'));
}

TEST_F(MetadataSectionTest, OlderDocumentsAndUnknownScriptsChangeOnlyWhatTheyMay) {
    const std::string elements =
        "<HideToolbars enable=\"True\"/><HideClientSharing enable=\"True\"/><Encryption type=\"2\"/>"
        "<Text><Handle asian=\"False\" roman=\"True\" smartQuotes=\"True\"/></Text><Unknown/>";
    ASSERT_FALSE(ApplyMetadata(elements, "1.0.0.0"));
    const DocumentPrefs& prefs = destination->GetPreferences();
    EXPECT_FALSE(prefs.Has(Flag::kHideToolbars));
    EXPECT_TRUE(prefs.Has(Flag::kHiddenFromClients));
    EXPECT_TRUE(prefs.Has(Flag::kAsianLineBreaking));
    ASSERT_FALSE(ApplyMetadata(elements));
    EXPECT_TRUE(prefs.Has(Flag::kHideToolbars));
    EXPECT_FALSE(prefs.Has(Flag::kAsianLineBreaking));
    EXPECT_TRUE(prefs.Has(Flag::kSmartQuotes));

    destination->GetPreferences().firstWindowOpenScript = HBAbstractKey::FromSerial(1);
    ASSERT_FALSE(
        ApplyMetadata("<ScriptTriggers><ScriptTrigger id=\"201\" browseMode=\"True\">"
                      "<ScriptReference id=\"77\" name=\"Nowhere\"/></ScriptTrigger></ScriptTriggers>"));
    EXPECT_EQ(destination->GetPreferences().firstWindowOpenScript, KNull);
}

TEST_F(MetadataSectionTest, TheIconPreviewIsTheFilesOwnPictureOrTheDefaultImage) {
    DBBinaryData preview;
    const Directory resources = Directory::GetDirectory(DirectoryType::kTemporary).GetChild(u"preview");
    ASSERT_FALSE(resources.GetChild(u"en.lproj").CreateAll());
    Directory::SetDirectory(DirectoryType::kLocalization, resources.GetChild(u"en.lproj"));
    EXPECT_FALSE(director.GetIconPreviewDataFromFile(&File(), true, preview));
    EXPECT_TRUE(preview.IsEmpty());

    ASSERT_FALSE(File::WriteAll(resources.MakeUniversalPath(u"addon.png"), kRealPicture));
    EXPECT_TRUE(director.GetIconPreviewDataFromFile(&File(), true, preview));
    EXPECT_TRUE(director.GetIconPreviewDataFromFile(&File(), false, preview));
    EXPECT_EQ(preview.GetMasterType(), QuadChar::kType_PNG);
    ChangeEverySetting();
    EXPECT_TRUE(director.GetIconPreviewDataFromFile(&File(), true, preview));
    const BlobProxy bytes = preview.GetData(preview.GetMasterType());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), Picture('L'));
    Directory::SetDirectory(DirectoryType::kLocalization, {});
}

}  // namespace
}  // namespace Zelto::Test
