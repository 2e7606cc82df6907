// Add-on and template packages: the archive is unpacked as its kind (from the first byte), and each folder that comes
// out is read as a package.

#include <filesystem>

#include "FuzzSupport.h"
#include "basekit/io/Directory.h"
#include "basekit/media/Image2D.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/addon/IXMLPackageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    Fuzz::Input input(data, size);
    const uint8_t kind =
        input.TakeByte() & 1 ? IXMLPackageCreator::kAddonPackage : IXMLPackageCreator::kDynamicTemplatePackage;
    const UniversalPath archive = Fuzz::WriteInput("package.tfaddon", input.Rest());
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
