// Upgrade patches, as `apply` and `patch` take them; the first byte chooses. Even (the seeds' "0"): the rest is a
// document applied to a file made from the saved document bases/shop.xml, which the patches of the corpus were made
// for. Odd ("1"): the rest is two saved documents, the older and the newer, cut at the separator, from which a patch
// is made.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/TemplateCommands.h"
#include "host/commands/TransferCommands.h"

/// Between the older and the newer saved document in an input.
constexpr std::string_view kNewerSeparator = "--newer--";

namespace {

/// The file that the patches are applied to, made once; each input gets a copy of it.
const std::filesystem::path& BaseFile() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = Zelto::Fuzz::Folder() / "base.tfp12";
        Zelto::HostSession session;
        if (Zelto::CreateFromDocument(session, Zelto::UniversalPath::FromPosixPath(file),
                                      Zelto::UniversalPath::FromPosixPath(TF_FUZZ_PATCH_BASE), {})) {
            std::fprintf(stderr, "No file could be made from %s\n", TF_FUZZ_PATCH_BASE);
            std::abort();
        }
        return file;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    static const auto environment = std::make_unique<HostEnvironment>();
    Fuzz::Input input(data, size);
    const bool apply = (input.TakeByte() & 1) == 0;
    HostSession session;
    if (apply) {
        const std::filesystem::path file = Fuzz::Folder() / "patched.tfp12";
        std::filesystem::copy_file(BaseFile(), file, std::filesystem::copy_options::overwrite_existing);
        const UniversalPath path = Fuzz::WriteInput("patch.xml", input.Rest());
        unistring document;
        if (DecodeDocument(input.Rest(), u"input", document)) return 0;
        ApplyDocument(session, UniversalPath::FromPosixPath(file), document, u"input", path);
        return 0;
    }
    const std::vector<std::string_view> parts = input.Parts(kNewerSeparator, 2);
    const UniversalPath older = Fuzz::WriteInput("older.xml", parts[0]);
    const UniversalPath newer = Fuzz::WriteInput("newer.xml", parts.size() > 1 ? parts[1] : std::string_view());
    std::filesystem::remove(Fuzz::Folder() / "made.xml");
    MakePatch(session, older, newer, UniversalPath::FromPosixPath(Fuzz::Folder() / "made.xml"));
    return 0;
}
