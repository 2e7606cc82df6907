// Xar archives: every entry is listed and extracted on its own, and the whole archive is unpacked as a plug-in is.

#include <filesystem>

#include "FuzzSupport.h"
#include "engine/addon/PluginHelper.h"
#include "engine/addon/XarArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    const UniversalPath archive =
        Fuzz::WriteInput("archive.xar", std::string_view(reinterpret_cast<const char*>(data), size));
    if (const xar_t opened = xar_open(archive, false)) {
        Fuzz::EmptyFolder("entries");
        // Each entry is extracted to this same path, so the name stored in the archive does not
        // choose where it lands.
        const UniversalPath target = UniversalPath::FromPosixPath(Fuzz::Folder() / "entries" / "entry");
        const xar_iter_t iterator = xar_iter_new();
        for (xar_file_t file = xar_file_first(opened, iterator); file; file = xar_file_next(iterator)) {
            xar_get_path(file);
            xar_get_type(opened, file);
            xar_extract_tofile(opened, file, target);
            // An entry may be a folder as well as a file, hence remove_all; the next entry then
            // finds the path free.
            std::filesystem::remove_all(target.GetPosixPath());
        }
        // The iterator and its files belong to the open archive, so it is freed before the archive
        // is closed.
        xar_iter_free(iterator);
        xar_close(opened);
    }
    // Runs even when xar_open gave nothing, so the unpacking also meets files that do not open as
    // archives.
    UniversalPath destination = Fuzz::EmptyFolder("unpacked");
    PluginHelper::ExtractXarFile(archive, destination);
    return 0;
}
