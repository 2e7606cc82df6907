// Imports into a file, as `import` makes them. The first byte chooses: its low three bits the kind of the source that
// the rest is (comma-separated, tab-separated, workbook, legacy workbook, dBase table, XML results); bit 8 the table,
// a new one made from the source's columns when it is clear, else the customers' table of the small solution; bit
// 16, there, to update the records that agree in the name; and bit 32 that the first row holds data, not names. Each
// input imports into a fresh copy of the small solution.

#include <filesystem>
#include <memory>

#include "FuzzSupport.h"
#include "Solutions.h"
#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/ImportCommand.h"

namespace {

/// The name of the source for each kind, by which the import chooses its reader.
constexpr const char* kSourceNames[] = {"source.csv", "source.tab", "source.xlsx",
                                        "source.xls", "source.dbf", "source.xml"};

constexpr uint8_t kKindMask = 0x07;
constexpr uint8_t kIntoCustomers = 0x08;
constexpr uint8_t kMatchName = 0x10;
constexpr uint8_t kNoHeader = 0x20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    static const auto environment = std::make_unique<HostEnvironment>();
    static Fuzz::ScratchSolution solutions(500);
    Fuzz::Input input(data, size);
    const uint8_t choice = input.TakeByte();
    const UniversalPath source =
        Fuzz::WriteInput(kSourceNames[(choice & kKindMask) % std::size(kSourceNames)], input.Rest());
    const std::filesystem::path copy = Fuzz::Folder() / "imported.tfp12";
    std::filesystem::copy_file(solutions.Next().Path().GetPosixPath(), copy,
                               std::filesystem::copy_options::overwrite_existing);

    ImportCommand import;
    import.source = source;
    import.hasHeader = (choice & kNoHeader) == 0;
    if (choice & kIntoCustomers) {
        import.table = u"Customers";
        if (choice & kMatchName) import.matchFields = {u"Name"};
    } else {
        import.table = u"Imported";
    }
    HostSession session;
    std::shared_ptr<TFFileUser> file;
    if (!session.Open(UniversalPath::FromPosixPath(copy), file) && file) (void)import.Run(session, *file);
    return 0;
}
