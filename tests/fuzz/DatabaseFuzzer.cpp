// Database files: opened, with a window on their default layout, the list of their scripts and the records of their
// first table as an import from the file reads them, and then recovered into a new file.

#include <filesystem>
#include <memory>

#include "FuzzSupport.h"
#include "Readers.h"
#include "engine/impexp/import/TFImportTranslatorService.h"
#include "engine/impexp/spec/TFDatabaseProfile.h"
#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/Commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    static const auto environment = std::make_unique<HostEnvironment>();
    const UniversalPath damaged =
        Fuzz::WriteInput("damaged.tfp12", std::string_view(reinterpret_cast<const char*>(data), size));
    {
        HostSession session;
        std::shared_ptr<TFFileUser> file;
        if (!session.Open(damaged, file) && file) {
            TFWindowModel* window = nullptr;
            session.OpenLayout(*file, {}, window);
            unistring names;
            (void)ListScripts(*file, names);
            TFDatabaseProfile profile;
            TFImportTranslatorService service(&session);
            if (const auto reader = service.Create(profile)) Fuzz::ReadAll(*reader, damaged);
        }
    }
    std::filesystem::remove(Fuzz::Folder() / "recovered.tfp12");
    HostSession session;
    RecoverDatabase(session, damaged, UniversalPath::FromPosixPath(Fuzz::Folder() / "recovered.tfp12"));
    return 0;
}
