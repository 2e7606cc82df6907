/*
 * Follows an add-on package from the texts a user typed to the files on disk. The texts wait in
 * TempAddonStorage, one record per thread, which the fixture empties around each test because it
 * outlives them. Whole packages are made through IXMLPackageCreator with a director that has its
 * TF_XML; property values and placeholder files are asked of XMLPackageCreator_Addon directly.
 * What was written is then read back with DotStringsManager or the loader.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <future>
#include <thread>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/io/Directory.h"
#include "basekit/text/DotStringsManager.h"
#include "engine/addon/IXMLPackageLoader.h"
#include "engine/addon/IXMLTemplateMetadata.h"
#include "engine/addon/TempAddonStorage.h"
#include "engine/addon/XMLPackageCreator.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;

Directory FolderOf(const fs::path& path) { return Directory::FromPosixPath(path.string()); }

/// Empties the thread's add-on record around each test.
struct PackageWriterTest : testing::Test {
    void SetUp() override { storage->reset(); }
    void TearDown() override { storage->reset(); }
    // The record of the thread that builds the fixture. Code on another thread must call
    // getInstance itself to reach its own.
    TempAddonStorage* storage = TempAddonStorage::getInstance();
    TempFolder temp;
};

TEST_F(PackageWriterTest, AddonTextsAreSanitized) {
    storage->setTitle(u"  My add-on  ");
    EXPECT_EQ(storage->getFileSystemName(), u"My add-on");
    EXPECT_EQ(storage->getOrDefaultTitle(u"default"), u"My add-on");
    storage->setTitle(u"Two\nLines \"quoted\" <b>");
    // The line break ends up as the letter n, the quotation marks go, and the angle brackets turn
    // into lt; and gt;, so "<b>" comes out as "lt;bgt;".
    EXPECT_EQ(storage->getOrDefaultTitle(u"default"), u"TwonLines quoted lt;bgt;");
    EXPECT_EQ(storage->getOrDefaultDescription(u"none"), u"none");
    storage->setDesc(u"About");
    EXPECT_EQ(storage->getOrDefaultDescription(u"none"), u"About");
    EXPECT_EQ(storage->getOrDefaultFeatures(u"default"), u"default");
    storage->setFeatures({u"", u"", u""});
    EXPECT_EQ(storage->getOrDefaultFeatures(u"default"), u"") << "a list of empty items is no default";
    storage->reset();
    EXPECT_EQ(storage->getFileSystemName(), u"");
}

// Sessions on two threads that make packages at once each keep what their user typed.
TEST_F(PackageWriterTest, EachThreadKeepsTheRecordOfItsOwnPackage) {
    // The promises fix the order: the first thread sets its title, this thread sets another, and
    // only then does the first read back. With one shared record it would read "Second".
    std::promise<void> firstSet, secondSet;
    std::thread first([&] {
        TempAddonStorage::getInstance()->setTitle(u"First");
        firstSet.set_value();
        secondSet.get_future().wait();
        EXPECT_EQ(TempAddonStorage::getInstance()->getFileSystemName(), u"First");
        TempAddonStorage::getInstance()->reset();
    });
    firstSet.get_future().wait();
    storage->setTitle(u"Second");
    secondSet.set_value();
    // The thread uses both promises by reference, so it must have ended before they go out of
    // scope. A std::thread destroyed while joinable would also end the program.
    first.join();
    EXPECT_EQ(storage->getFileSystemName(), u"Second");
}

TEST_F(PackageWriterTest, ListsAreValidJSONWhateverItemIsEmpty) {
    // Items are trimmed, blank ones vanish together with their comma, and the slash and question
    // mark are removed: " A/B? " becomes "AB" in quotes.
    const std::pair<std::vector<unistring>, unistring> cases[] = {
        {{u"Desktop", u"Tablet"}, u"\"Desktop\", \"Tablet\""},
        {{u"", u"Desktop", u"Tablet"}, u"\"Desktop\", \"Tablet\""},
        {{u"Desktop", u" ", u"Mobile"}, u"\"Desktop\", \"Mobile\""},
        {{u" A/B? "}, u"\"AB\""},
    };
    for (const auto& [list, expected] : cases) {
        const unistring joined = stringVecToCommaSepWithQuotes(list);
        EXPECT_EQ(joined, expected);
        Json::Value parsed;
        // The function gives the items alone; the brackets make them an array that the JSON parser
        // can judge.
        const std::string text = "[" + joined.ToUTF8() + "]";
        std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &parsed, nullptr)) << text;
    }
}

TEST_F(PackageWriterTest, OnlyKnownKindsAndTheDirectorMakePackages) {
    const EngineDatabase database;
    UniversalPath path = FolderOf(temp.Path());
    // Kind 3 does not exist. The add-on kind does, but it cannot be made without a director.
    // Neither call may leave anything in the folder.
    EXPECT_EQ(IXMLPackageCreator().CreatePackage(3, database.File(), path, true, false), Error::kCommandUnknown);
    EXPECT_EQ(IXMLPackageCreator().CreatePackage(IXMLPackageCreator::kAddonPackage, database.File(), path, true, false),
              Error::kCommandUnavailable);
    EXPECT_TRUE(fs::is_empty(temp.Path()));
}

TEST_F(PackageWriterTest, APackageHoldsTheTextsOfItsTemplateInItsMainLanguage) {
    const EngineDatabase database;
    // The table name gives the package a text to carry, which is looked up again below.
    AddTable(database.File(), u"Kunden");
    TF_XML xml;
    DynamicTemplateXML_Director director;
    director.SetXMLSupport(&xml);
    UniversalPath path = FolderOf(temp.Path());
    ASSERT_FALSE(IXMLPackageCreator(&director).CreatePackage(IXMLPackageCreator::kDynamicTemplatePackage,
                                                             database.File(), path, false, false));
    // The director still holds the texts of the package it has just made, so en.xml can be
    // compared with them entry by entry.
    const std::shared_ptr<DotStringsManager> texts = director.GetDotStringsManager();
    ASSERT_NE(texts, nullptr);
    ASSERT_TRUE(texts->HasMapValue(u"Kunden"));

    // After the call, path is used as the package's own folder. Later calls start again from the
    // temporary folder, each with a variable of its own.
    DotStringsManager read(Directory(path).MakeUniversalPath(u"en.xml"));
    ASSERT_FALSE(read.ParseFile());
    EXPECT_EQ(read.GetEntries(), texts->GetEntries());
    const std::string templateText = ReadFile(fs::path(path.GetPosixPath()) / "template.xml");
    // The template must mention the key under which the text is stored, which ties it to the
    // language file.
    EXPECT_NE(templateText.find(texts->GetMapKey(u"Kunden").ToUTF8()), std::string::npos);
    EXPECT_NE(templateText.find("<Metadata"), std::string::npos) << "the template keeps the file's settings";

    // A language file that cannot be written fails the package.
    const fs::path language = fs::path(path.GetPosixPath()) / "en.xml";
    fs::remove(language);
    // A folder now stands where the file has to go, so writing en.xml cannot succeed.
    fs::create_directory(language);
    UniversalPath again = FolderOf(temp.Path());
    EXPECT_TRUE(IXMLPackageCreator(&director).CreatePackage(IXMLPackageCreator::kDynamicTemplatePackage,
                                                            database.File(), again, false, false));
    // So does a copy of them for a further language.
    fs::remove(language);
    // This time en.xml is free again and de.xml is blocked. The call below passes true for the
    // placeholders, without which no further language would be written.
    fs::create_directory(fs::path(path.GetPosixPath()) / "de.xml");
    UniversalPath placeholders = FolderOf(temp.Path());
    EXPECT_TRUE(IXMLPackageCreator(&director).CreatePackage(IXMLPackageCreator::kDynamicTemplatePackage,
                                                            database.File(), placeholders, true, false));
}

/// A metadata source with a fixed set of values.
struct FixedMetadata : IXMLTemplateMetadata {
    // Knows Attribution, in any letter case, and answers everything else with empty text.
    unistring GetValue(const unistring& property) override {
        return property.CaseInsensitiveEqual(u"Attribution") ? unistring(u"Maker") : unistring();
    }
};

TEST_F(PackageWriterTest, PropertyValuesAndTheirDefaults) {
    XMLPackageCreator_Addon withoutSource(nullptr, true, false);
    EXPECT_EQ(withoutSource.GetPropertyValue(u"GUID"), u"") << "no file UUID yet";
    EXPECT_EQ(withoutSource.GetPropertyValue(u"Attribution"), u"Vantor");
    EXPECT_EQ(withoutSource.GetPropertyValue(u"Version"), u"1.0");
    FixedMetadata metadata;
    XMLPackageCreator_Addon withSource(nullptr, true, false);
    withSource.SetMetadataSource(&metadata);
    // The source has no GUID to give, yet a valid one comes back, unlike URL below, which stays
    // empty.
    EXPECT_TRUE(UUniqueID::IsValid(withSource.GetPropertyValue(u"GUID")));
    EXPECT_EQ(withSource.GetPropertyValue(u"Attribution"), u"Maker");
    EXPECT_EQ(withSource.GetPropertyValue(u"URL"), u"") << "a source's empty value stays empty";
    // Comes with its quotation marks, ready to stand between the brackets of a JSON list.
    EXPECT_EQ(withSource.GetPropertyValue(u"Clients"), u"\"Plenum\"");
}

TEST_F(PackageWriterTest, PlaceholdersKeepWhatTheUserEdited) {
    storage->setTitle(u"My Title");
    storage->setFeatures({u"", u"Fast"});
    XMLPackageCreator_Addon creator(nullptr, true, false);
    const fs::path folder = temp / "pkg";
    // This title differs from the stored one, so overwriting the file would show.
    WriteFile(folder / "info_de.json", "\xEF\xBB\xBF{\"Title\" : \"Mein Titel\"}");
    // The file that the placeholders for the other languages are copied from.
    WriteFile(folder / "en.xml", "<strings/>");
    creator.CreateLocalizedInfoJSONPlaceholders(FolderOf(folder), true);
    EXPECT_FALSE(creator.CreateLocalizedXMLPlaceholders(FolderOf(folder)));
    EXPECT_EQ(ReadFile(folder / "info_de.json"), "\xEF\xBB\xBF{\"Title\" : \"Mein Titel\"}");
    EXPECT_EQ(ReadFile(folder / "info_fr.json"), ReadFile(folder / "info_en.json"));
    EXPECT_EQ(ReadFile(folder / "zh.xml"), "<strings/>");
    // The list of language codes contains an empty entry, which must not become a file without a
    // name.
    EXPECT_FALSE(fs::exists(folder / ".xml"));

    IAddonManager::LocalizedAddonMetadata_t read;
    ASSERT_TRUE(AddonXMLPackageLoader().LoadInfoXXJson_Common(
        UniversalPath::FromPosixPath((folder / "info_en.json").string()), read));
    EXPECT_EQ(read.title, u"My Title");
    // The empty first item is dropped on writing, and the loader puts "; " after the one that is
    // left.
    EXPECT_EQ(read.features, u"Fast; ");
    EXPECT_EQ(read.category, u"___...___");
    EXPECT_EQ(read.optimized, u"Desktop; Tablet; Mobile; ");
}

}  // namespace
}  // namespace Zelto::Test
