// Classic clipboard documents: when the first byte is odd, a snippet of schema items pasted into the file as the
// command line pastes it; else a layout clipboard document pasted into the customers' layout.

#include <memory>

#include "FuzzSupport.h"
#include "Solutions.h"
#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostLayoutObjects.h"
#include "host/HostSession.h"
#include "host/commands/TransferCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    static const auto environment = std::make_unique<HostEnvironment>();
    static Fuzz::ScratchSolution solutions(500);
    const Test::SmallSolution& solution = solutions.Next();
    Fuzz::Input input(data, size);
    const bool schema = input.TakeByte() & 1;
    const std::string document(input.Rest());

    HostSession session;
    if (schema) {
        PasteDocument(session, solution.Path(), unistring::FromUTF8(document), u"input");
        return 0;
    }
    std::shared_ptr<TFFileUser> file;
    if (!session.Open(solution.Path(), file) && file) {
        HostLayoutObjects::Paste(*file, solution.customers.layout, document, nullptr);
    }
    return 0;
}
