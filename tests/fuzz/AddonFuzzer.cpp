// Add-on and template packages. When the first byte is 2 or 3 more than a multiple of 4, the rest is an add-on archive
// that is installed into a copy of the small solution as `addon install` installs it; else the archive is unpacked as
// its kind (an add-on when the byte is odd), and each folder that comes out is read as a package.

#include <filesystem>
#include <memory>

#include "FuzzSupport.h"
#include "Solutions.h"
#include "basekit/io/Directory.h"
#include "basekit/media/Image2D.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/addon/IXMLPackageLoader.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/AddonCommands.h"

namespace {

/// The bit of the first byte that installs the archive.
constexpr uint8_t kInstallBit = 2;

/// Installs the archive into a fresh copy of the small solution; the package that the installation adds to the user's
/// add-on folder goes again, so that each input finds the folder as the first did.
void Install(const Zelto::UniversalPath& archive) {
    using namespace Zelto;
    static const auto environment = std::make_unique<HostEnvironment>();
    static Fuzz::ScratchSolution solutions(500);
    const std::filesystem::path file = Fuzz::Folder() / "installed.tfp12";
    std::filesystem::copy_file(solutions.Next().Path().GetPosixPath(), file,
                               std::filesystem::copy_options::overwrite_existing);
    {
        HostSession session;
        unistring output;
        const AddonCommand install{.action = AddonAction::kInstall, .subject = archive.GetCommandLineFormat()};
        (void)install.Run(session, UniversalPath::FromPosixPath(file), output);
    }
    std::error_code ignored;
    std::filesystem::remove_all(XMLPackage_GetAddonUserOverrideLocation().GetPosixPath(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    Fuzz::Input input(data, size);
    const uint8_t choice = input.TakeByte();
    const UniversalPath archive = Fuzz::WriteInput("package.tfaddon", input.Rest());
    if (choice & kInstallBit) {
        Install(archive);
        return 0;
    }
    const uint8_t kind = choice & 1 ? IXMLPackageCreator::kAddonPackage : IXMLPackageCreator::kDynamicTemplatePackage;
    const UniversalPath destination = Fuzz::EmptyFolder("packages");
    if (IXMLPackageLoader::UncompressPackageAsFolder(kind, archive, destination)) return 0;

    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(Fuzz::Folder() / "packages", failure)) {
        if (!entry.is_directory()) continue;
        const Directory folder = Directory::FromPosixPath(entry.path());
        AddonXMLPackageLoader loader;
        loader.PackageLooksValid(folder);
        IAddonManager::LocalizedMap localized;
        loader.CreateEntryFrom(folder, localized);
        CoordSize iconSize;
        IXMLPackageLoader::LoadIconFile(folder, iconSize);
    }
    return 0;
}
