/*
 * Checks how package files are recognised and where package folders go. Small files with chosen
 * first bytes are written to a temporary folder and their encoding is asked for, and a closed
 * database file must be told from another program's. The user folder test redirects the user data
 * directory, a setting that outlives the test and so has to be put back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "basekit/io/Directory.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "support/basekit/Sandbox.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;

UniversalPath PathOf(const fs::path& path) { return UniversalPath::FromPosixPath(path.string()); }

TEST(PackageFormatTest, EncodingFromTheFirstBytes) {
    using P = IXMLPackageCreator;
    // FF FE begins two marks: followed by 3C 00 it means UTF-16, followed by 00 00 UTF-32, so two
    // bytes are not enough to decide. The lengths are given because a literal would otherwise end
    // at its first zero byte.
    const std::pair<std::string, P::TextEncoding> cases[] = {
        {"\xEF\xBB\xBF", P::kEncodingUnknown},  // shorter than 4 bytes
        {"\xEF\xBB\xBF<", P::kEncodingUTF8},
        {std::string("\xFF\xFE<\0", 4), P::kEncodingUTF16LE},
        {std::string("\xFF\xFE\0\0", 4), P::kEncodingUTF32LE},
        {std::string("\xFE\xFF\0<", 4), P::kEncodingUTF16BE},
        {std::string("\0\0\xFE\xFF", 4), P::kEncodingUTF32BE},
        {"<?xml version", P::kEncodingUnknown},
        {std::string("SQLite format 3\0", 16) + std::string(80, '\0'), P::kEncodingUnknown},  // another program's
    };
    TempFolder temp;
    for (const auto& [bytes, expected] : cases) {
        WriteFile(temp / "f", bytes);
        EXPECT_EQ(P::GetEncodingBasedOnBOM(PathOf(temp / "f")), expected) << testing::PrintToString(bytes);
    }
    // A missing file and a folder both give the unknown encoding instead of an error.
    EXPECT_EQ(P::GetEncodingBasedOnBOM(PathOf(temp / "missing")), P::kEncodingUnknown);
    fs::create_directory(temp / "folder");
    EXPECT_EQ(P::GetEncodingBasedOnBOM(PathOf(temp / "folder")), P::kEncodingUnknown);
}

TEST(PackageFormatTest, RecognisesOurDatabaseFiles) {
    EngineDatabase database;
    const UniversalPath path = database.Path();
    database.Close();  // a clean close leaves the header in the file itself
    ASSERT_TRUE(path.Exists());
    EXPECT_EQ(IXMLPackageCreator::GetEncodingBasedOnBOM(path), IXMLPackageCreator::kEncodingDatabaseFile);
}

TEST(PackageFormatTest, UserFoldersAreMadeBelowTheUserDataFolder) {
    TempFolder temp;
    Directory::SetDirectory(DirectoryType::kUserData, Directory::FromPosixPath((temp / "user").string()));
    const Directory templates = XMLPackage_GetDynamicTemplateUserOverrideLocation();
    const Directory addons = XMLPackage_GetAddonUserOverrideLocation();
    // Put back at once, so that the redirection does not reach later tests.
    Directory::SetDirectory(DirectoryType::kUserData, Directory());
    // Nothing else in this test creates these folders, so asking for the locations must have done
    // it.
    EXPECT_TRUE(fs::is_directory(temp / "user/Tessaform/Extensions/DynamicTemplates"));
    EXPECT_TRUE(fs::is_directory(temp / "user/Tessaform/Extensions/AddonModules"));
    EXPECT_EQ(templates.GetPosixPath(), (temp / "user/Tessaform/Extensions/DynamicTemplates/").string());
    EXPECT_EQ(addons.GetPosixPath(), (temp / "user/Tessaform/Extensions/AddonModules/").string());
}

TEST(PackageFormatTest, LanguageWalkVisitsElevenCodesEnglishFirst) {
    std::vector<std::u16string_view> codes;
    for (std::u16string_view code : IXMLPackageCreator::kXMLPC_language_codes_for_filenames) {
        // An empty code ends the list, and whatever follows it is not counted.
        if (code.empty()) break;
        codes.push_back(code);
    }
    ASSERT_EQ(codes.size(), 11u);
    EXPECT_EQ(codes.front(), u"en");
}

}  // namespace
}  // namespace Zelto::Test
