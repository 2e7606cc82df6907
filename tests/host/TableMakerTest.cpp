/*
 * Checks that, with no built-in theme to be found, a database rebuilt from its saved XML document
 * exports the same bytes as the database it came from. The fixture points the application
 * directory at a nearly empty folder. The test imports a CSV, exports it sorted, saves the file as
 * XML, creates a second file from that document and repeats the export. One session serves both
 * files, and the first is closed before the second is made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "basekit/io/Directory.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostError.h"
#include "host/HostSession.h"
#include "host/commands/ExportCommand.h"
#include "host/commands/ImportCommand.h"
#include "host/commands/TransferCommands.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, so two missing files would compare
    // equal.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// A program that finds no built-in theme, as one whose resources are missing beside its library.
class WithoutThemesTest : public testing::Test {
protected:
    WithoutThemesTest() {
        fs::create_directories(mFolder / "program" / "lib");
        Directory::SetDirectory(DirectoryType::kApplication, Directory::FromPosixPath((mFolder / "program").string()));
    }
    // The directory is set through a static call, so it would outlast the fixture without this
    // reset.
    ~WithoutThemesTest() override { Directory::SetDirectory(DirectoryType::kApplication, Directory()); }

    UniversalPath Path(const std::string& name) const {
        return UniversalPath::FromPosixPath((mFolder / name).string());
    }

    /// Fails the test with the error's text.
    static void Expect(const Error& error) { EXPECT_FALSE(error) << HostError::Describe(error).ToUTF8(); }

    /// The number of parts of the layout.
    static int PartsOf(TFFileUser& file, const unistring& name) {
        HBAbstractKey key;
        // -1 tells a missing layout from one without parts.
        if (!file.GetLayoutCatalog().GetKeyByName(name, key)) return -1;
        const TFLayout layout(file.GetLayoutCatalog(), key);
        return layout.GetPartList().GetCount();
    }

    // Members are destroyed in reverse order, so the session goes while the folder and the
    // environment still exist.
    const HostEnvironment mEnvironment;
    TempFolder mFolder;
    HostSession mSession;
};

TEST_F(WithoutThemesTest, AFileMadeFromTheSavedDocumentOfAFileWithoutAThemeExportsAsThatFileDoes) {
    // The names are out of order, so only a working sort gives Abe, Liv, Mara.
    std::ofstream(mFolder / "people.csv") << "Name,City\nMara,Oslo\nAbe,Rome\nLiv,Bern\n";
    std::shared_ptr<TFFileUser> file;
    ASSERT_FALSE(mSession.Create(Path("shop.tfp12")));
    ASSERT_FALSE(mSession.Open(Path("shop.tfp12"), file));
    Expect(ImportCommand{.source = Path("people.csv"), .table = u"People"}.Run(mSession, *file));
    // The layouts that the program makes have a body for their fields, whether or not a theme gives them more parts.
    EXPECT_EQ(PartsOf(*file, u"shop"), 1);
    EXPECT_EQ(PartsOf(*file, u"People"), 1);
    const ExportCommand sorted{.target = Path("shop.csv"), .layout = u"People", .sort = {{.field = u"Name"}}};
    Expect(sorted.Run(mSession, *file));
    Expect(SaveFileAsXML(mSession, *file, Path("shop.xml"), {.records = true}));
    Expect(mSession.CloseFileUser(file));

    Expect(CreateFromDocument(mSession, Path("copy.tfp12"), Path("shop.xml"), {}));
    std::shared_ptr<TFFileUser> copy;
    ASSERT_FALSE(mSession.Open(Path("copy.tfp12"), copy));
    Expect(ExportCommand{.target = Path("copy.csv"), .layout = u"People", .sort = sorted.sort}.Run(mSession, *copy));
    Expect(mSession.CloseFileUser(copy));
    // Literal bytes here keep the comparison below from passing on two empty or equally wrong
    // exports.
    EXPECT_EQ(ReadBytes(mFolder / "shop.csv"), "Name,City\r\"Abe\",\"Rome\"\r\"Liv\",\"Bern\"\r\"Mara\",\"Oslo\"\r");
    EXPECT_EQ(ReadBytes(mFolder / "copy.csv"), ReadBytes(mFolder / "shop.csv"));
}

}  // namespace
}  // namespace Zelto::Test
