// Template documents: a new file is made from the document, with the records document that follows the separator.

#include <filesystem>
#include <memory>

#include "FuzzSupport.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/TransferCommands.h"

/// Between the template document and its records in an input.
constexpr std::string_view kRecordsSeparator = "--records--";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    static const auto environment = std::make_unique<HostEnvironment>();
    const Fuzz::Input input(data, size);
    const std::vector<std::string_view> parts = input.Parts(kRecordsSeparator, 2);
    const UniversalPath document = Fuzz::WriteInput("document.xml", parts[0]);
    const UniversalPath records = parts.size() > 1 ? Fuzz::WriteInput("records.xml", parts[1]) : UniversalPath();
    std::filesystem::remove(Fuzz::Folder() / "created.tfp12");
    HostSession session;
    CreateFromDocument(session, UniversalPath::FromPosixPath(Fuzz::Folder() / "created.tfp12"), document, records);
    return 0;
}
