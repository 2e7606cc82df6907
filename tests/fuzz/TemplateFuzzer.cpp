// Template documents: a new file is made from the document, with the records document that follows the separator.
// Documents cut at the document separator are the documents of a folder of a split save, which the new file is made
// from, with the records in the folder.

#include <cstdio>
#include <filesystem>
#include <memory>

#include "FuzzSupport.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/TransferCommands.h"

/// Between the template document and its records in an input.
constexpr std::string_view kRecordsSeparator = "--records--";
/// Between the documents of a split save in an input.
constexpr std::string_view kDocumentSeparator = "--document--";
/// A split save of more documents is cut short.
constexpr size_t kMostDocuments = 32;

namespace {

/// A folder that holds the documents, named in their order, and the records under the name that a save gives them.
Zelto::UniversalPath WriteSplitSave(const std::vector<std::string_view>& documents, const std::string_view* records) {
    using namespace Zelto;
    const Directory folder = Fuzz::EmptyFolder("split");
    for (size_t at = 0; at < documents.size(); ++at) {
        char name[32];
        std::snprintf(name, sizeof(name), "split/part-%02zu.xml", at);
        Fuzz::WriteInput(name, documents[at]);
    }
    if (records) Fuzz::WriteInput("split/records_en.xml", *records);
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    static const auto environment = std::make_unique<HostEnvironment>();
    const Fuzz::Input input(data, size);
    const std::vector<std::string_view> parts = input.Parts(kRecordsSeparator, 2);
    const std::vector<std::string_view> documents = Fuzz::Input(parts[0]).Parts(kDocumentSeparator, kMostDocuments);
    std::filesystem::remove(Fuzz::Folder() / "created.tfp12");
    HostSession session;
    const UniversalPath created = UniversalPath::FromPosixPath(Fuzz::Folder() / "created.tfp12");
    if (documents.size() > 1) {
        CreateFromDocument(session, created, WriteSplitSave(documents, parts.size() > 1 ? &parts[1] : nullptr), {});
        return 0;
    }
    const UniversalPath document = Fuzz::WriteInput("document.xml", parts[0]);
    const UniversalPath records = parts.size() > 1 ? Fuzz::WriteInput("records.xml", parts[1]) : UniversalPath();
    CreateFromDocument(session, created, document, records);
    return 0;
}
